#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hub::platform
{
/** The volume a folder lies on, as the user knows it, and the room left on it. */
struct Volume
{
    /** The volume's name ("Macintosh HD", "Samples"), or its mount point when it has none. */
    juce::String name;
    /** Bytes an ordinary user may still write there; -1 when that cannot be told. */
    int64_t freeBytes = -1;
    /** The volume's mount point, which tells two volumes of the same name apart; empty when
        it cannot be told. */
    juce::String mountPoint;
    /** The device the volume is, which tells it apart wherever it is reached from: on the Mac
        "/Applications", "/Library", "/Users" and "/private/var" lead into one data volume
        although each looks like the top of its own. Empty when it cannot be told. */
    std::optional<uint64_t> device;
};

/** The volume of a folder, or of its nearest existing parent when it does not exist yet. */
Volume volumeOf (const juce::File& folder);
} // namespace hub::platform
