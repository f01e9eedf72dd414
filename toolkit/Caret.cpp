#include "toolkit/Caret.h"

namespace vandrell::ui
{
// The blink follows the field, not the caret itself: the caret is hidden every other tick.
Caret::Caret (juce::Component& f)
    : juce::CaretComponent (&f), field (f), blinking (f, [this] { blink(); })
{
}

bool Caret::wanted() const
{
    return field.hasKeyboardFocus (false) && ! field.isCurrentlyBlockedByAnotherModalComponent();
}

void Caret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    setBounds (characterArea.withWidth (2));

    if (wanted())
    {
        setVisible (true);
        blinking.start (blinkMs); // steady for a moment after each move
    }
    else
    {
        setVisible (false);
        blinking.stop();
    }
}

void Caret::blink()
{
    if (! wanted())
    {
        setVisible (false);
        blinking.stop();
        return;
    }

    setVisible (! isVisible());
}
} // namespace vandrell::ui
