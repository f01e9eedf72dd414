#pragma once

#include "toolkit/AnimationTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::ui
{
/** The text fields' caret. It blinks as the framework's does, but only while its field has
    the keyboard focus and can be seen: the framework's caret runs its blink timer for every
    field from its first layout on, focused or not, so each text field of a window hidden in
    the menu bar would wake the manager three times a second. */
class Caret final : public juce::CaretComponent
{
public:
    /** The caret of field, which owns it. */
    explicit Caret (juce::Component& field);

    /** Moves the caret; shown steadily at first while its field has the focus, else hidden. */
    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    /** How long it stays on, and off, in a blink. */
    static constexpr int blinkMs = 380;

private:
    bool wanted() const;
    void blink();

    juce::Component& field;
    AnimationTimer blinking;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Caret)
};
} // namespace vandrell::ui
