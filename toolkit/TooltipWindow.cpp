#include "toolkit/TooltipWindow.h"

namespace vandrell::ui
{
TooltipWindow::TooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (parent, millisecondsBeforeTipAppears)
{
    setOpaque (false);
}
} // namespace vandrell::ui
