#pragma once

#include <juce_core/juce_core.h>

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
};

/** The volume of a folder, or of its nearest existing parent when it does not exist yet. */
Volume volumeOf (const juce::File& folder);
} // namespace hub::platform
