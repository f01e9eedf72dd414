#include "platform/host/SystemInfo.h"

#include <sys/sysctl.h>

namespace hub::platform::host
{
std::optional<juce::String> sysctlText (const juce::String& entryName)
{
    if (entryName.isEmpty())
        return std::nullopt;

    // One byte more than the 63 the caller may get, so the text always ends in a zero.
    char buffer[64] = {};
    size_t size = sizeof (buffer) - 1;
    if (sysctlbyname (entryName.toRawUTF8(), buffer, &size, nullptr, 0) != 0)
        return std::nullopt;

    return juce::String::fromUTF8 (buffer, (int) juce::jmin (size, sizeof (buffer) - 1)).upToFirstOccurrenceOf (juce::String::charToString (0), false, false).trim();
}

// An app started from the Finder or at login has no LANG: the framework reads the user's
// language preferences instead.
juce::String userLanguage()
{
    const auto language = juce::SystemStats::getUserLanguage().toLowerCase();
    return language.isEmpty() ? juce::String ("en") : language;
}

juce::String displayLanguage()
{
    const auto language = juce::SystemStats::getDisplayLanguage();
    return language.isEmpty() ? userLanguage() : language;
}
} // namespace hub::platform::host
