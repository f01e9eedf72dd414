#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hub::platform::host
{
/** The system's own permanent identifier of this computer or, when it has none, a random one
    made once and kept in the manager's data folder; nothing only when neither is to be had.
    It is never shown or sent as it is; callers derive their own identifier from it. */
std::optional<juce::String> machineIdentity();
} // namespace hub::platform::host
