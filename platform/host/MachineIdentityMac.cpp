#include "platform/host/MachineIdentity.h"

#include "platform/Platform.h"
#include "platform/host/AppleObject.h"
#include "platform/host/StoredIdentity.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

namespace hub::platform::host
{
namespace
{
// The hardware's own identifier, which survives reinstalls and renames.
std::optional<juce::String> platformUuid()
{
    const auto expert = IOServiceGetMatchingService (MACH_PORT_NULL, IOServiceMatching ("IOPlatformExpertDevice"));
    if (expert == MACH_PORT_NULL)
        return std::nullopt;

    const AppleObject<CFTypeRef> value (IORegistryEntryCreateCFProperty (expert, CFSTR (kIOPlatformUUIDKey), kCFAllocatorDefault, 0));
    IOObjectRelease (expert);
    if (! value || CFGetTypeID (value.get()) != CFStringGetTypeID())
        return std::nullopt;

    char buffer[128] = {};
    if (! CFStringGetCString (static_cast<CFStringRef> (value.get()), buffer, (CFIndex) sizeof (buffer), kCFStringEncodingUTF8))
        return std::nullopt;

    const auto uuid = juce::String::fromUTF8 (buffer).trim();
    return uuid.isEmpty() ? std::nullopt : std::optional<juce::String> (uuid);
}
} // namespace

std::optional<juce::String> machineIdentity()
{
    if (auto uuid = platformUuid())
        return uuid;
    return storedIdentity (dataFolder().getChildFile ("machine-id"));
}
} // namespace hub::platform::host
