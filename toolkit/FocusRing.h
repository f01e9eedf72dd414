#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::ui
{
/** Room a focusable control keeps free on every side of its shape, so that its focus ring
    and its halos are drawn inside its bounds and never cut off. */
inline constexpr float ringMargin = 2.0f;

/** The keyboard-focus ring around shape (a rounded rectangle with this corner); it fills the
    ringMargin around the shape. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> shape, float corner);

/** Whether a control shows its focus ring: once focus came from the keyboard, or a key was
    used while the control had it, until it loses focus. A click never shows it, so mouse
    users do not see rings appear on the buttons they press. */
class FocusRing final
{
public:
    /** Call from the control's focusGained. */
    void focusGained (juce::Component& owner, juce::Component::FocusChangeType cause);

    /** Call from the control's focusLost. */
    void focusLost (juce::Component& owner);

    /** Call from the control's keyPressed: a key shows that the keyboard is in use. */
    void keyUsed (juce::Component& owner);

    /** True while the ring is to be drawn. */
    bool isShown() const noexcept { return shown; }

private:
    void set (juce::Component& owner, bool b);

    bool shown = false;
};

/** A button that keeps a FocusRing up to date; the toolkit's buttons derive from it and draw
    the ring while showsFocusRing() is true. */
class FocusRingButton : public juce::Button
{
public:
    using juce::Button::Button;

    /** @internal */
    void focusGained (FocusChangeType cause) override;
    /** @internal */
    void focusLost (FocusChangeType cause) override;

protected:
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;

    /** True while the keyboard-focus ring is to be drawn. */
    bool showsFocusRing() const noexcept { return focusRing.isShown(); }

private:
    FocusRing focusRing;
};
} // namespace vandrell::ui
