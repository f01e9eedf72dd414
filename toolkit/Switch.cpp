#include "toolkit/Switch.h"

#include "toolkit/ButtonAccessibility.h"
#include "toolkit/Theme.h"

namespace vandrell::ui
{
Switch::Switch()
    : FocusRingButton ({})
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

std::unique_ptr<juce::AccessibilityHandler> Switch::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibility> (*this, juce::AccessibilityRole::toggleButton, [this]
                                                  { return juce::String (getToggleState() ? "On" : "Off"); });
}

void Switch::paintButton (juce::Graphics& g, bool hover, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto left = ringMargin + 0.5f;
    const juce::Rectangle<float> track (left, bounds.getY() + bounds.getHeight() / 2.0f - 11.5f, 40.0f, 23.0f);
    const auto on = getToggleState();
    const auto enabled = isEnabled();

    if (! enabled)
        g.beginTransparencyLayer (0.35f);

    g.setColour (on ? colour::copper : (hover ? colour::lineHi.brighter (0.2f) : colour::lineHi));
    g.fillRoundedRectangle (track, 11.5f);

    const juce::Rectangle<float> knob (left + (on ? 19.5f : 2.5f), track.getCentreY() - 9.0f, 18.0f, 18.0f);
    g.setColour (on ? colour::onCopper.withAlpha (0.25f) : juce::Colours::black.withAlpha (0.3f));
    g.fillEllipse (knob.translated (0.0f, 1.0f));
    g.setColour (on ? juce::Colours::white : colour::text2);
    g.fillEllipse (knob);

    if (! enabled)
        g.endTransparencyLayer();

    if (showsFocusRing())
        drawFocusRing (g, track, 11.5f);
}
} // namespace vandrell::ui
