#include "platform/host/MachineIdentity.h"

#include "platform/Platform.h"
#include "platform/host/StoredIdentity.h"

namespace hub::platform::host
{
std::optional<juce::String> machineIdentity()
{
    // systemd's identifier, with the D-Bus copy for systems without systemd.
    for (const auto* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" })
    {
        const juce::File file (path);
        if (file.getSize() > 4096)
            continue;
        if (const auto id = file.loadFileAsString().trim(); id.isNotEmpty())
            return id;
    }
    return storedIdentity (dataFolder().getChildFile ("machine-id"));
}
} // namespace hub::platform::host
