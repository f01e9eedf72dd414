#include "platform/Platform.h"

#include "config/Config.h"
#include "platform/Security.h"
#include "platform/host/SystemInfo.h"

#include <unistd.h>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace hub::platform
{
namespace
{
juce::File applicationSupportFolder()
{
    return userLibraryFolder().getChildFile ("Application Support/Vandrell Audio");
}

juce::String escapedForXml (const juce::String& text)
{
    return text.replace ("&", "&amp;")
        .replace ("<", "&lt;")
        .replace (">", "&gt;")
        .replace ("\"", "&quot;")
        .replace ("'", "&apos;");
}

// The framework's multi-line form, with CRLF whatever the framework used.
juce::String locationsText (const juce::File& vandrellFolder, const juce::File& vst3Folder)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("vandrell_folder", vandrellFolder.getFullPathName());
    object->setProperty ("vst3_folder", vst3Folder.getFullPathName());
    object->setProperty ("written_by", "Vandrell Audio Manager");

    return security::writeJson (juce::var (object), false).replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace

//==============================================================================
juce::String name()
{
    return "mac";
}

juce::File userLibraryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library");
}

juce::File dataFolder()
{
    return applicationSupportFolder().getChildFile ("Manager");
}

juce::File cacheFolder()
{
    return userLibraryFolder().getChildFile ("Caches/Vandrell Audio/Manager");
}

juce::File defaultVandrellFolder()
{
    return juce::File ("/Users/Shared/Vandrell Audio");
}

juce::File programsFolder()
{
    return juce::File ("/Applications");
}

juce::File standardVst3Folder()
{
    return juce::File ("/Library/Audio/Plug-Ins/VST3");
}

juce::File locationsFile()
{
    return applicationSupportFolder().getChildFile ("locations.json");
}

juce::Array<juce::File> receiptFolders()
{
    return { juce::File ("/Library/Application Support/Vandrell Audio/Installed"),
             applicationSupportFolder().getChildFile ("Installed") };
}

juce::File logFile()
{
    return userLibraryFolder().getChildFile ("Logs/Vandrell Audio/Manager/Logs/manager.log");
}

juce::File launchAgentFile()
{
    return userLibraryFolder().getChildFile ("LaunchAgents").getChildFile (juce::String (config::applicationId) + ".plist");
}

//==============================================================================
void giveBackFreeMemory()
{
#if defined(__GLIBC__)
    // Also releases the free pages inside every heap, not only what lies at its top.
    malloc_trim (0);
#endif
    // The system allocator on the Mac returns free pages by itself.
}

bool replaceFileData (const juce::File& file, const void* data, size_t size)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // The framework's own replace ignores a failed write and would rename a short file over
    // the good one; so write, check, and only then rename.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk() || ! out.write (data, size))
            return false;

        out.flush(); // reaches the disk before the rename makes it the file
        if (out.getStatus().failed())
            return false;
    }

    // A full disk can take part of a write without an error; only the whole of it may replace
    // the file.
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileText (const juce::File& file, const juce::String& text, const char* lineEnd)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, lineEnd);
    return replaceFileData (file, bytes.getData(), bytes.getDataSize());
}

void writeLocations (const juce::File& vandrellFolder, const juce::File& vst3Folder)
{
    const auto file = locationsFile();
    const auto text = locationsText (vandrellFolder, vst3Folder);

    if (file.existsAsFile() && file.loadFileAsString() == text)
        return;

    replaceFileText (file, text);
}

juce::String launchAgentText (const juce::String& label, const juce::File& executable)
{
    return juce::StringArray {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
        "<plist version=\"1.0\"><dict>",
        "  <key>Label</key><string>" + escapedForXml (label) + "</string>",
        "  <key>ProgramArguments</key><array><string>" + escapedForXml (executable.getFullPathName())
            + "</string><string>--background</string></array>",
        "  <key>RunAtLoad</key><true/>",
        "</dict></plist>",
        ""
    }
        .joinIntoString ("\r\n");
}

void setLaunchAtLogin (bool on)
{
    const auto agent = launchAgentFile();

    if (! on)
    {
        agent.deleteFile();
        return;
    }

    // Rewritten only when it names another executable: a rewrite waits for the disk, and
    // this runs on every start before the window shows.
    const auto text = launchAgentText (config::applicationId,
                                       juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    if (agent.existsAsFile() && agent.loadFileAsString() == text)
        return;

    replaceFileText (agent, text);
}

void moveEarlierData()
{
    const auto target = dataFolder();
    const auto earlier = target.getSiblingFile ("Hub");

    if (! target.exists() && earlier.isDirectory())
        earlier.moveFileTo (target);
}

//==============================================================================
juce::String computerNameFromHostName (const juce::String& hostName)
{
    auto result = hostName;

    if (result.length() > 6 && result.endsWith (".local"))
        result = result.dropLastCharacters (6);

    return result.isEmpty() ? juce::String ("Computer") : result;
}

juce::String computerName()
{
    char buffer[256] = {};

    if (gethostname (buffer, sizeof (buffer) - 1) != 0)
        return "Computer";

    return computerNameFromHostName (juce::String::fromUTF8 (buffer));
}

juce::String systemName()
{
    const auto version = host::sysctlText ("kern.osproductversion");
    return version.has_value() && version->isNotEmpty() ? "macOS " + *version : juce::String ("macOS");
}

void registerLinkHandler()
{
}

void useDarkTitleBar (juce::Component&)
{
}

//==============================================================================
bool isFileInUse (const juce::File&)
{
    return false;
}

bool isOwnedByTrustedAccount (const juce::File&)
{
    return true;
}

bool receiptFolderNeedsTrustedOwner (const juce::File&)
{
    return false;
}

juce::Array<juce::File> programFolders()
{
    return {};
}
} // namespace hub::platform
