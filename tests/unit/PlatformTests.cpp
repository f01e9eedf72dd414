#include "config/Config.h"
#include "platform/Platform.h"
#include "platform/Security.h"
#include "platform/host/SystemInfo.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using vandrell::test::TempHome;
namespace platform = hub::platform;

// What a real property-list reader makes of the file, as JSON: the check that launchd will
// read the agent the way we meant it.
juce::var readPropertyList (const juce::File& file)
{
    juce::ChildProcess python;
    const juce::StringArray command { "python3", "-c", "import json, plistlib, sys\n"
                                                       "with open(sys.argv[1], 'rb') as f:\n"
                                                       "    print(json.dumps(plistlib.load(f)))\n",
                                      file.getFullPathName() };

    if (! python.start (command))
        return {};

    const auto output = python.readAllProcessOutput();
    return python.getExitCode() == 0 ? juce::JSON::parse (output) : juce::var();
}

juce::Time anOldTime()
{
    return juce::Time (2001, 0, 1, 0, 0, 0, 0, true);
}

juce::String folderName (const juce::File& file, const TempHome& home)
{
    return file.getRelativePathFrom (home.path());
}

TEST (PlatformFolders, SharedPathsAreTheOnesThePlugInsAndInstallersUse)
{
    TempHome home;

    EXPECT_EQ (platform::name(), "mac");
    EXPECT_EQ (folderName (platform::dataFolder(), home), "Library/Application Support/Vandrell Audio/Manager");
    EXPECT_EQ (folderName (platform::cacheFolder(), home), "Library/Caches/Vandrell Audio/Manager");
    EXPECT_EQ (folderName (platform::locationsFile(), home), "Library/Application Support/Vandrell Audio/locations.json");
    EXPECT_EQ (folderName (platform::launchAgentFile(), home),
               "Library/LaunchAgents/" + juce::String (hub::config::applicationId) + ".plist");
    EXPECT_EQ (platform::defaultVandrellFolder().getFullPathName(), "/Users/Shared/Vandrell Audio");
    EXPECT_EQ (platform::standardVst3Folder().getFullPathName(), "/Library/Audio/Plug-Ins/VST3");
    EXPECT_EQ (platform::programsFolder().getFullPathName(), "/Applications");

    const auto receipts = platform::receiptFolders();
    ASSERT_EQ (receipts.size(), 2);
    EXPECT_EQ (receipts[0].getFullPathName(), "/Library/Application Support/Vandrell Audio/Installed");
    EXPECT_EQ (folderName (receipts[1], home), "Library/Application Support/Vandrell Audio/Installed");
}

TEST (PlatformFiles, ReplaceWritesUtf8WithCrlfAndLeavesNothingBeside)
{
    TempHome home;
    const auto file = home.path().getChildFile ("a/b/notes.json");

    ASSERT_TRUE (platform::replaceFileText (file, juce::String::fromUTF8 ("{\n  \"n\": \"Zo\xc5\x9b\x6b\x61\"\r\n}")));
    ASSERT_TRUE (platform::replaceFileText (file, juce::String::fromUTF8 ("{\n  \"n\": \"\xc5\x81\x75\x6b\x61\x73\x7a\"\n}")));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("{\r\n  \"n\": \"\xc5\x81ukasz\"\r\n}"));
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);

    // A parent that is a file cannot hold it: a clear failure, and the file stays as it was.
    EXPECT_FALSE (platform::replaceFileText (file.getChildFile ("inner.json"), "x"));
    EXPECT_TRUE (file.existsAsFile());
}

TEST (PlatformLocations, AFolderNameWithEveryControlCharacterIsStillValidJson)
{
    TempHome home;
    juce::String name ("/Users/Shared/Vandrell ");
    for (juce::juce_wchar c = 1; c < 32; ++c)
        name += juce::String::charToString (c);
    name += juce::String::charToString (127) + "\"end";
    const juce::File folder (name);

    platform::writeLocations (folder, platform::standardVst3Folder());

    // A strict reader, as a plug-in has; the framework's own reader takes "\a" too. What it
    // read comes back in plain ASCII escapes.
    juce::ChildProcess python;
    ASSERT_TRUE (python.start (juce::StringArray { "python3", "-c", "import json, sys\n"
                                                                     "print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8'))['vandrell_folder']))\n",
                                                   platform::locationsFile().getFullPathName() }));
    const auto output = python.readAllProcessOutput();
    ASSERT_EQ (python.getExitCode(), 0u) << output;
    EXPECT_EQ (hub::security::parseJson ("[" + output + "]")[0].toString(), folder.getFullPathName());
}

TEST (PlatformLocations, WrittenInTheFrameworkFormOnlyWhenTheTextChanges)
{
    TempHome home;
    const auto file = platform::locationsFile();
    platform::writeLocations (juce::File ("/Volumes/Audio/Vandrell Audio"), platform::standardVst3Folder());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(),
               "{\r\n"
               "  \"vandrell_folder\": \"/Volumes/Audio/Vandrell Audio\",\r\n"
               "  \"vst3_folder\": \"/Library/Audio/Plug-Ins/VST3\",\r\n"
               "  \"written_by\": \"Vandrell Audio Manager\"\r\n"
               "}");

    ASSERT_TRUE (file.setLastModificationTime (anOldTime()));
    platform::writeLocations (juce::File ("/Volumes/Audio/Vandrell Audio"), platform::standardVst3Folder());
    EXPECT_EQ (file.getLastModificationTime(), anOldTime());

    platform::writeLocations (juce::File ("/Volumes/Audio/Vandrell Audio"), juce::File ("/Volumes/Audio/VST3"));
    EXPECT_NE (file.getLastModificationTime(), anOldTime());
    EXPECT_TRUE (file.loadFileAsString().contains ("\"vst3_folder\": \"/Volumes/Audio/VST3\""));
}

TEST (PlatformLoginItem, AgentStartsThisExecutableHiddenAtLoad)
{
    TempHome home;
    const auto agent = platform::launchAgentFile();
    platform::setLaunchAtLogin (true);

    const auto text = agent.loadFileAsString();
    EXPECT_TRUE (text.endsWith ("</dict></plist>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("\r\n  <key>RunAtLoad</key><true/>\r\n"));

    const auto plist = readPropertyList (agent);
    ASSERT_TRUE (plist.isObject()) << text;
    EXPECT_EQ (plist["Label"].toString(), hub::config::applicationId);
    ASSERT_EQ (plist["ProgramArguments"].size(), 2);
    EXPECT_EQ (plist["ProgramArguments"][0].toString(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    EXPECT_EQ (plist["ProgramArguments"][1].toString(), "--background");
    EXPECT_TRUE ((bool) plist["RunAtLoad"]);

    platform::setLaunchAtLogin (false);
    EXPECT_FALSE (agent.exists());
    platform::setLaunchAtLogin (false);
    EXPECT_FALSE (agent.exists());
}

TEST (PlatformLoginItem, AgentRewrittenOnlyWhenItNamesAnotherExecutable)
{
    TempHome home;
    const auto agent = platform::launchAgentFile();
    platform::setLaunchAtLogin (true);
    const auto text = agent.loadFileAsString();

    ASSERT_TRUE (agent.setLastModificationTime (anOldTime()));
    platform::setLaunchAtLogin (true);
    EXPECT_EQ (agent.getLastModificationTime(), anOldTime());

    // An agent left by a copy of the manager elsewhere, or damaged: this start's one replaces it.
    for (const auto* earlier : { "<plist>an older copy</plist>\r\n", "" })
    {
        ASSERT_TRUE (agent.replaceWithText (earlier));
        platform::setLaunchAtLogin (true);
        EXPECT_EQ (agent.loadFileAsString(), text);
    }
}

TEST (PlatformLoginItem, AgentTextIsTheStandardPropertyListLineByLine)
{
    const auto executable = juce::File ("/Applications/Vandrell Audio Manager.app/Contents/MacOS/Vandrell Audio Manager");
    EXPECT_EQ (platform::launchAgentText ("audio.vandrell.manager", executable),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
               "<plist version=\"1.0\"><dict>\r\n"
               "  <key>Label</key><string>audio.vandrell.manager</string>\r\n"
               "  <key>ProgramArguments</key><array><string>/Applications/Vandrell Audio Manager.app/Contents/MacOS/"
               "Vandrell Audio Manager</string><string>--background</string></array>\r\n"
               "  <key>RunAtLoad</key><true/>\r\n"
               "</dict></plist>\r\n");
}

TEST (PlatformLoginItem, ExecutablePathWithMarkupCharactersSurvivesTheParser)
{
    TempHome home;
    const auto executable = juce::File (juce::String::fromUTF8 ("/Applications/R&D <\"Beta\"> 'x' \xc5\x81\xc3\xb3"
                                                                "d\xc5\xba.app/Contents/MacOS/Manager"));
    const auto agent = home.path().getChildFile ("agent.plist");
    ASSERT_TRUE (platform::replaceFileText (agent, platform::launchAgentText ("audio.vandrell.manager", executable)));

    const auto plist = readPropertyList (agent);
    ASSERT_TRUE (plist.isObject()) << agent.loadFileAsString();
    EXPECT_EQ (plist["ProgramArguments"][0].toString(), executable.getFullPathName());
}

TEST (PlatformEarlierData, MovedOnlyWhenThereIsNoDataFolderYet)
{
    struct Case
    {
        const char* name;
        bool earlierFolder, earlierIsFile, currentFolder;
        bool expectMoved;
    };

    const Case cases[] = {
        { "only the earlier folder", true, false, false, true },
        { "both folders", true, false, true, false },
        { "neither folder", false, false, false, false },
        { "an earlier file, not a folder", false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto current = platform::dataFolder();
        const auto earlier = current.getSiblingFile ("Hub");

        if (c.earlierFolder)
        {
            ASSERT_TRUE (platform::replaceFileText (earlier.getChildFile ("settings.json"), "earlier"));
        }
        if (c.earlierIsFile)
        {
            ASSERT_TRUE (platform::replaceFileText (earlier, "a file"));
        }
        if (c.currentFolder)
        {
            ASSERT_TRUE (platform::replaceFileText (current.getChildFile ("settings.json"), "current"));
        }

        platform::moveEarlierData();

        if (c.expectMoved)
        {
            EXPECT_EQ (current.getChildFile ("settings.json").loadFileAsString(), "earlier");
            EXPECT_FALSE (earlier.exists());
        }
        else
        {
            EXPECT_EQ (current.exists(), c.currentFolder);
            EXPECT_EQ (earlier.exists(), c.earlierFolder || c.earlierIsFile);
            if (c.currentFolder)
            {
                EXPECT_EQ (current.getChildFile ("settings.json").loadFileAsString(), "current");
            }
        }
    }
}

TEST (PlatformSystem, ComputerNameLosesOnlyATrailingDotLocal)
{
    const std::pair<const char*, const char*> cases[] = {
        { "studio.local", "studio" },
        { "studio.localnet", "studio.localnet" },
        { "studio.local.lan", "studio.local.lan" },
        { "a.local.local", "a.local" },
        { ".local", ".local" },
        { "x.local", "x" },
        { "studio", "studio" },
        { "", "Computer" },
    };

    for (const auto& [hostName, expected] : cases)
        EXPECT_EQ (platform::computerNameFromHostName (hostName), expected) << hostName;

    EXPECT_EQ (platform::computerName(), platform::computerNameFromHostName (juce::SystemStats::getComputerName()));
}

TEST (PlatformSystem, SystemNameIsMacOsWithTheProductVersionWhenKnown)
{
    const auto version = hub::platform::host::sysctlText ("kern.osproductversion");
    EXPECT_EQ (platform::systemName(), version.has_value() && version->isNotEmpty() ? "macOS " + *version : "macOS");

    // The stand-in reads the kernel's entries where this host publishes them.
    EXPECT_EQ (hub::platform::host::sysctlText ("kernel.ostype").value_or ("none"), "Linux");

    // Names that would leave the kernel's entries are not entries.
    EXPECT_FALSE (hub::platform::host::sysctlText ("../../etc/passwd").has_value());
    EXPECT_FALSE (hub::platform::host::sysctlText ("").has_value());
}
} // namespace
