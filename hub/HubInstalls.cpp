#include "hub/Hub.h"
#include "platform/Platform.h"
#include "platform/Security.h"

namespace hub
{
namespace
{
juce::File hubInstallsFile()
{
    return platform::dataFolder().getChildFile ("installed-by-hub.json");
}
} // namespace

void Hub::loadHubInstalls()
{
    const auto json = security::parseJson (hubInstallsFile().loadFileAsString());
    if (auto* record = json.getDynamicObject())
        for (const auto& member : record->getProperties())
            hubInstalls[member.name.toString()] = member.value.toString();
}

void Hub::saveHubInstalls()
{
    // The map is ordered by code, so the members come out in ascending order.
    auto* record = new juce::DynamicObject();
    for (const auto& [code, sha256] : hubInstalls)
        record->setProperty (code, sha256);

    platform::replaceFileText (hubInstallsFile(), security::writeJson (juce::var (record), false));
}
} // namespace hub
