#include "platform/Volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace hub::platform
{
namespace
{
juce::File existingAncestor (juce::File folder)
{
    while (! folder.exists() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return folder;
}

bool deviceOf (const juce::File& f, dev_t& device)
{
    struct stat info
    {
    };
    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    device = info.st_dev;
    return true;
}
} // namespace

Volume volumeOf (const juce::File& folder)
{
    const auto start = existingAncestor (folder);
    Volume volume;

    struct statvfs space
    {
    };
    if (::statvfs (start.getFullPathName().toRawUTF8(), &space) == 0)
        volume.freeBytes = (int64_t) space.f_bavail * (int64_t) space.f_frsize;

    // The mount point: the highest folder on the same device.
    auto top = start;
    dev_t device {};
    if (deviceOf (start, device))
    {
        volume.device = (uint64_t) device;

        for (auto parent = top.getParentDirectory(); parent != top; parent = top.getParentDirectory())
        {
            dev_t above {};
            if (! deviceOf (parent, above) || above != device)
                break;
            top = parent;
        }

        volume.mountPoint = top.getFullPathName();
    }

    const auto label = top.getVolumeLabel();
    volume.name = label.isNotEmpty() ? label : (top.getFileName().isNotEmpty() ? top.getFileName() : top.getFullPathName());
    return volume;
}
} // namespace hub::platform
