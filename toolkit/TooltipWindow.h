#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::ui
{
/** The framework's tooltip window, see-through outside the look-and-feel's rounded box: the
    framework's own is opaque, which shows its corners as black squares. */
class TooltipWindow final : public juce::TooltipWindow
{
public:
    /** As juce::TooltipWindow: a tip window for parent (the desktop when null). */
    explicit TooltipWindow (juce::Component* parent = nullptr, int millisecondsBeforeTipAppears = 700);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipWindow)
};
} // namespace vandrell::ui
