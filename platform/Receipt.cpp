#include "platform/Receipt.h"

#include "platform/Security.h"

namespace hub
{
namespace
{
juce::File existingComponent (const juce::StringPairArray& components, const juce::String& kind)
{
    const auto file = security::absoluteFile (components[kind]);
    return file != juce::File() && file.exists() ? file : juce::File();
}
} // namespace

juce::File Receipt::appFile() const
{
    if (auto app = existingComponent (components, "app"); app != juce::File())
        return app;
    return existingComponent (components, "standalone");
}

juce::File Receipt::vst3File() const
{
    return security::absoluteFile (components["vst3"]);
}

juce::String Receipt::decisionVersion() const
{
    return version;
}

bool Receipt::operator== (const Receipt& other) const
{
    return source == other.source && product == other.product && name == other.name && version == other.version
        && installedAt == other.installedAt && components == other.components && uninstaller == other.uninstaller
        && file == other.file;
}
} // namespace hub
