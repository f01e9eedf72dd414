#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hub::platform::host
{
/** A random identifier made once and kept in file, for a computer whose system gives none:
    unlike the computer's name it neither changes when the computer is renamed nor is shared
    by two computers of one name. Nothing when it can be neither read nor kept. */
std::optional<juce::String> storedIdentity (const juce::File& file);
} // namespace hub::platform::host
