#include "toolkit/IconButton.h"

#include "toolkit/Animation.h"
#include "toolkit/ButtonAccessibility.h"
#include "toolkit/Theme.h"

#include <cmath>

namespace vandrell::ui
{
IconButton::IconButton (Icon i, const juce::String& tooltip)
    : FocusRingButton (tooltip)
    , icon (i)
{
    setTooltip (tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void IconButton::setSpinning (bool b)
{
    if (b == spinning)
        return;

    spinning = b;
    if (spinning)
        spin.start();
    else
        spin.stop();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibility> (*this, juce::AccessibilityRole::button);
}

void IconButton::paintButton (juce::Graphics& g, bool hover, bool down)
{
    // The icon keeps its size; only the fill makes room for the focus ring.
    const auto r = halfPixelInset (getLocalBounds().toFloat());
    const auto shape = halfPixelInset (getLocalBounds().toFloat().reduced (ringMargin));
    const auto corner = juce::jmin (shape.getHeight() / 2.0f, 10.0f);
    const auto on = getToggleState();

    if (hover || down || on)
    {
        g.setColour (juce::Colours::white.withAlpha ((down || on) ? 0.09f : 0.06f));
        g.fillRoundedRectangle (shape, corner);
    }

    const auto iconColour = ! isEnabled() ? colour::text4 : ((hover || on) ? colour::text : colour::text2);
    const auto side = juce::jmin (r.getWidth(), r.getHeight()) * 0.52f;
    const auto box = juce::Rectangle<float> (side, side).withCentre (r.getCentre());

    if (spinning)
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto angle = std::fmod (animationTime() * 0.006, juce::MathConstants<double>::twoPi);
        g.addTransform (juce::AffineTransform::rotation ((float) angle, box.getCentreX(), box.getCentreY()));
        drawIcon (g, icon, box, colour::copper, 1.7f);
    }
    else
    {
        drawIcon (g, icon, box, iconColour, 1.7f);
    }

    if (showsFocusRing())
        drawFocusRing (g, shape, corner);
}
} // namespace vandrell::ui
