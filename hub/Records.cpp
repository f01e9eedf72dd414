#include "hub/Records.h"

#include "platform/Versions.h"

namespace hub
{
bool Product::updateAvailable() const
{
    if (! receipt.has_value() || ! release.has_value())
        return false;

    const auto installed = receipt->decisionVersion();
    if (isNewer (release->version, installed))
        return true;

    // A rebuilt installer under the same four-part version is an update too, but only when we
    // know which installer we put there ourselves.
    return hubSha256.isNotEmpty()
        && release->sha256.isNotEmpty()
        && ! hubSha256.equalsIgnoreCase (release->sha256)
        && compareVersions (release->version, installed) >= 0
        && juce::StringArray::fromTokens (release->version, ".", {}).size() >= 4;
}
} // namespace hub
