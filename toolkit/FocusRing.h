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

/** True for the keys that press a focused control: Space and Return. */
bool isPressKey (const juce::KeyPress& key);

/** -1 for the keys that move backwards inside a group (left, up), 1 for those that move
    forwards (right, down), 0 for every other key. */
int arrowStep (const juce::KeyPress& key);

/** Whether a control shows its focus ring: once focus came from the keyboard, or a key was
    used while the control had it, until it loses focus. A click never shows it, so mouse
    users do not see rings appear on the buttons they press. Focus that the program moves
    (a dialog opening on its Cancel, focus given back when it closes) shows the ring while the
    keyboard is in use: from a Tab or a key on a control until the next click on one. */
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

    /** True from a Tab or a key on a control until the next click that gives one the focus. */
    static bool keyboardInUse() noexcept;

    /** Tells the rings whether the keyboard is in use (tests and programmatic focus). */
    static void setKeyboardInUse (bool inUse) noexcept;

private:
    void set (juce::Component& owner, bool b);

    bool shown = false;
};

/** A button that keeps a FocusRing up to date; the toolkit's buttons derive from it and draw
    the ring while showsFocusRing() is true. Space and Return press it. */
class FocusRingButton : public juce::Button
{
public:
    using juce::Button::Button;

    /** True while the keyboard-focus ring is to be drawn. */
    bool showsFocusRing() const noexcept { return focusRing.isShown(); }

    /** @internal */
    void focusGained (FocusChangeType cause) override;
    /** @internal */
    void focusLost (FocusChangeType cause) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    FocusRing focusRing;
};
} // namespace vandrell::ui
