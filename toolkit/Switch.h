#pragma once

#include "toolkit/FocusRing.h"

namespace vandrell::ui
{
/** An on/off switch: a fixed 40 x 23 track, vertically centred in its bounds and ringMargin
    in from their left edge (room for the keyboard-focus ring), whose state is the button's
    toggle state; clicking toggles it. Screen readers read it as a toggle named after the
    component's title, so owners set one (setTitle) from the label beside it. */
class Switch final : public FocusRingButton
{
public:
    /** An off switch without text. */
    Switch();

    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** @internal */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};
} // namespace vandrell::ui
