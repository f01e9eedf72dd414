#include "toolkit/FocusRing.h"

#include "toolkit/Theme.h"

namespace vandrell::ui
{
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> shape, float corner)
{
    // Centred 1.5 px out from the outline, 2 px wide: half a pixel clear of the shape, and on
    // a shape inset by ringMargin plus the usual half pixel it ends exactly on the bounds.
    g.setColour (colour::copper.withAlpha (0.9f));
    g.drawRoundedRectangle (shape.expanded (1.5f), corner + 1.5f, 2.0f);
}

void FocusRing::focusGained (juce::Component& owner, juce::Component::FocusChangeType cause)
{
    set (owner, cause == juce::Component::focusChangedByTabKey);
}

void FocusRing::focusLost (juce::Component& owner)
{
    set (owner, false);
}

void FocusRing::keyUsed (juce::Component& owner)
{
    set (owner, true);
}

void FocusRingButton::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (*this, cause);
    juce::Button::focusGained (cause);
}

void FocusRingButton::focusLost (FocusChangeType cause)
{
    focusRing.focusLost (*this);
    juce::Button::focusLost (cause);
}

bool FocusRingButton::keyPressed (const juce::KeyPress& key)
{
    focusRing.keyUsed (*this);
    return juce::Button::keyPressed (key);
}

void FocusRing::set (juce::Component& owner, bool b)
{
    if (b == shown)
        return;
    shown = b;
    owner.repaint();
}
} // namespace vandrell::ui
