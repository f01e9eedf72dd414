#include "hub/Settings.h"

#include "hub/Languages.h"

#include "platform/Platform.h"
#include "platform/Security.h"

namespace hub
{
namespace
{
// A text field takes any value's text form; objects and arrays give their JSON rather than
// the framework's pointer text, so the same file always loads the same way.
void readText (const juce::var& json, const char* key, juce::String& field)
{
    if (! json.hasProperty (key))
        return;

    const auto& value = json[key];
    field = value.isObject() || value.isArray() ? security::writeJson (value) : value.toString();
}

void readFlag (const juce::var& json, const char* key, bool& field)
{
    if (json.hasProperty (key))
        field = (bool) json[key];
}
} // namespace

juce::File Settings::file()
{
    return platform::dataFolder().getChildFile ("settings.json");
}

Settings Settings::load()
{
    const auto settingsFile = file();
    return fromJson (settingsFile.existsAsFile() ? settingsFile.loadFileAsString() : juce::String());
}

Settings Settings::fromJson (const juce::String& text)
{
    Settings settings;
    juce::var json;

    if (! security::parseJson (text, json).wasOk() || json.getDynamicObject() == nullptr)
        return settings;

    readText (json, "language", settings.language);
    readFlag (json, "launch_at_login", settings.launchAtLogin);
    readFlag (json, "keep_installers", settings.keepInstallers);
    readText (json, "vandrell_folder", settings.vandrellFolder);
    readText (json, "vst3_folder", settings.vst3Folder);
    readText (json, "last_email", settings.lastEmail);
    readFlag (json, "welcomed", settings.welcomed);

    if (settings.language != "auto" && texts::findLanguage (settings.language) == nullptr)
        settings.language = "auto";

    return settings;
}

juce::String Settings::toJson() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("language", language);
    object->setProperty ("launch_at_login", launchAtLogin);
    object->setProperty ("keep_installers", keepInstallers);
    object->setProperty ("vandrell_folder", vandrellFolder);
    object->setProperty ("vst3_folder", vst3Folder);
    object->setProperty ("last_email", lastEmail);
    object->setProperty ("welcomed", welcomed);

    return security::writeJson (juce::var (object), false).replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool Settings::save() const
{
    const auto written = platform::replaceFileText (file(), toJson());
    platform::writeLocations (vandrellFolderOrDefault(), vst3FolderOrDefault());
    return written;
}

juce::File Settings::vandrellFolderOrDefault() const
{
    const auto chosen = security::absoluteFile (vandrellFolder);
    return chosen != juce::File() ? chosen : platform::defaultVandrellFolder();
}

juce::File Settings::vst3FolderOrDefault() const
{
    const auto chosen = security::absoluteFile (vst3Folder);
    return chosen != juce::File() ? chosen : platform::standardVst3Folder();
}

bool Settings::usesStandardVst3Folder() const
{
    return vst3FolderOrDefault() == platform::standardVst3Folder();
}

juce::File Settings::installersFolder() const
{
    return platform::cacheFolder().getChildFile ("Downloads");
}
} // namespace hub
