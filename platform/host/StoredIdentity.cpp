#include "platform/host/StoredIdentity.h"

namespace hub::platform::host
{
namespace
{
bool isIdentifier (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}
} // namespace

std::optional<juce::String> storedIdentity (const juce::File& file)
{
    if (file.existsAsFile() && file.getSize() < 4096)
        if (const auto kept = file.loadFileAsString().trim(); isIdentifier (kept))
            return kept;

    const auto made = juce::Uuid().toString();
    if (! isIdentifier (made) || ! file.getParentDirectory().createDirectory() || ! file.replaceWithText (made + "\n"))
        return std::nullopt;
    return made;
}
} // namespace hub::platform::host
