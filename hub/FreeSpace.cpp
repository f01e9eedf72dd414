#include "hub/Format.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"

#include <algorithm>
#include <set>

namespace hub
{
namespace
{
/** One volume as a batch fills it: what it had free and what the batch has taken so far. */
struct Room
{
    platform::Volume volume;
    int64_t taken = 0;

    bool holds (int64_t more) const { return volume.freeBytes < 0 || taken + more <= volume.freeBytes; }
};

/** Which volume a folder is on; two folders on one volume give the same answer. */
juce::String keyOf (const platform::Volume& volume)
{
    if (volume.device.has_value())
        return "device " + juce::String (*volume.device);

    return volume.mountPoint.isNotEmpty() ? volume.mountPoint : volume.name;
}

/** What a task's download still has to write: the rest of a running transfer, or of one that
    broke and waits to go on. */
int64_t bytesToCome (const Task& task)
{
    const auto underWay = task.state == Task::downloading || (task.state == Task::failed && task.retryAt > 0.0);

    if (! underWay || task.uninstall || task.file == juce::File() || task.size <= 0)
        return 0;

    return juce::jmax ((int64_t) 0, task.size - task.received);
}

juce::String notEnoughRoom (const platform::Volume& volume, int64_t needed)
{
    return tr ("There is not enough free space on {0}: {1} is needed and {2} is free. Free some space and try again.",
               { volume.name, formatSize (needed), formatSize (volume.freeBytes) });
}
} // namespace

juce::String Hub::lackOfSpace (const juce::File& folder, int64_t needed) const
{
    const auto volume = volumeOf (folder);

    // A volume that cannot tell its free space is not refused on a guess.
    if (volume.freeBytes < 0 || volume.freeBytes >= needed)
        return {};

    return notEnoughRoom (volume, needed);
}

int64_t Hub::downloadsToComeOn (const juce::File& folder, const juce::String& except) const
{
    const auto here = keyOf (volumeOf (folder));
    int64_t bytes = 0;

    for (const auto& [code, task] : tasks)
        if (const auto left = bytesToCome (task); code != except && left > 0 && keyOf (volumeOf (task.file.getParentDirectory())) == here)
            bytes += left;

    return bytes;
}

std::map<juce::String, juce::String> Hub::installsThatDoNotFit (const juce::StringArray& codes) const
{
    std::map<juce::String, Room> rooms;
    const auto roomOf = [this, &rooms] (const juce::File& folder)
    {
        const auto volume = volumeOf (folder);
        const auto key = keyOf (volume);
        rooms.try_emplace (key, Room { volume });
        return key;
    };

    // Downloads still on their way will need their room too.
    for (const auto& [code, task] : tasks)
        if (const auto left = bytesToCome (task); left > 0 && ! codes.contains (code))
            rooms[roomOf (task.file.getParentDirectory())].taken += left;

    // The package's size is the estimate of what it puts on each volume it installs to.
    std::set<juce::String> destinations;

    for (const auto& folder : { platform::programsFolder(), settings.vst3FolderOrDefault(), settings.vandrellFolderOrDefault() })
        destinations.insert (roomOf (folder));

    // Root copies one package at a time, each removed before the next.
    const auto copies = roomOf (juce::File (platform::rootTemporaryFolder));
    int64_t largestCopy = 0;
    std::map<juce::String, juce::String> refused;

    for (const auto& code : codes)
    {
        const auto it = tasks.find (code);

        if (it == tasks.end() || it->second.uninstall)
            continue;

        const auto& task = it->second;
        std::map<juce::String, int64_t> needs;

        for (const auto& key : destinations)
            needs[key] += task.size;

        needs[copies] += juce::jmax ((int64_t) 0, task.size - largestCopy);

        const auto tooFull = std::find_if (needs.begin(), needs.end(), [&rooms] (const auto& need)
                                           { return ! rooms.at (need.first).holds (need.second); });

        if (tooFull == needs.end())
        {
            for (const auto& [key, bytes] : needs)
                rooms.at (key).taken += bytes;

            largestCopy = juce::jmax (largestCopy, task.size);
            continue;
        }

        const auto& room = rooms.at (tooFull->first);
        const auto p = product (code);

        // One that would not fit even alone is told so; one that fits alone waits for a
        // batch with room for it.
        refused[code] = tooFull->second > room.volume.freeBytes
                            ? notEnoughRoom (room.volume, tooFull->second)
                            : tr ("There is not enough free space on {0} to install {1} along with the rest: {2} is needed in all and {3} is free. Free some space and try again.",
                                  { room.volume.name, p.has_value() ? p->name : code, formatSize (room.taken + tooFull->second), formatSize (room.volume.freeBytes) });
    }

    return refused;
}
} // namespace hub
