#include "hub/Format.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"

namespace hub
{
juce::String Hub::lackOfSpace (const juce::File& folder, int64_t needed) const
{
    const auto volume = volumeOf (folder);

    // A volume that cannot tell its free space is not refused on a guess.
    if (volume.freeBytes < 0 || volume.freeBytes >= needed)
        return {};

    return tr ("There is not enough free space on {0}: {1} is needed and {2} is free. Free some space and try again.",
               { volume.name, formatSize (needed), formatSize (volume.freeBytes) });
}

juce::String Hub::lackOfSpaceToInstall (const Task& task) const
{
    // The package's size is the estimate of what it puts in each place.
    for (const auto& folder : juce::Array<juce::File> { platform::programsFolder(), settings.vst3FolderOrDefault(), settings.vandrellFolderOrDefault() })
        if (const auto problem = lackOfSpace (folder, task.size); problem.isNotEmpty())
            return problem;

    return {};
}
} // namespace hub
