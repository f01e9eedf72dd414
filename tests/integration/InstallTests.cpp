// Installing for real in the stand-in host: the demo catalog's packages through the Hub, the
// privileged runner with its one administrator prompt, and packages that must not be run.
#include "hub/TaskBuilders.h"
#include "platform/JobRunner.h"
#include "tests/support/PipelineFixture.h"
#include "tests/support/ServerHub.h"

#include <gtest/gtest.h>

using hub::Task;
using vandrell::test::MacHost;
using vandrell::test::pumpUntil;
using vandrell::test::ReferenceServer;
using vandrell::test::ServerHub;

namespace
{
juce::File machineReceipt (const juce::String& code)
{
    return hub::platform::receiptFolders()[0].getChildFile (code + ".json");
}

/** A Hub of the PipelineFixture whose jobs go to the real runner. */
struct RealRunner : vandrell::test::PipelineFixture
{
    RealRunner() { hub.jobRunner = hub::platform::runJob; }
};

/** Runs a script as the runner would (osascript, root) and answers its output. */
juce::String runAsRoot (const juce::String& script)
{
    juce::ChildProcess osascript;

    if (! osascript.start (juce::StringArray { "/usr/bin/osascript", "-e", hub::platform::appleScriptCommand (script) }))
        return {};

    const auto output = osascript.readAllProcessOutput();
    osascript.waitForProcessToFinish (-1);
    return output;
}
} // namespace

TEST (Install, ThreeProductsAtOnceNeedOnePrompt)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    const vandrell::test::InstalledProducts installed ({ "aurora", "tidewater", "loom" });
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << ReferenceServer::get().problem();

    for (const auto& code : installed.codes)
        s.hub.install (code);

    ASSERT_TRUE (pumpUntil ([&s]
                            { return s.hub.tasks.empty() && ! s.hub.jobRunning; },
                            60000));

    EXPECT_EQ (MacHost::osascriptCalls(), 1);
    EXPECT_EQ (MacHost::installerCalls().size(), 3);

    juce::StringArray expected;
    const auto record = juce::JSON::parse (hub::platform::dataFolder().getChildFile ("installed-by-hub.json"));

    for (const auto& code : installed.codes)
    {
        const auto p = s.hub.product (code);
        ASSERT_TRUE (p.has_value());
        expected.add (p->name + " " + p->release->version + " is installed.");
        EXPECT_TRUE (machineReceipt (code).existsAsFile()) << code;
        ASSERT_TRUE (p->receipt.has_value()) << code;
        EXPECT_EQ (p->receipt->version, p->release->version);
        EXPECT_EQ (record[juce::Identifier (code)].toString(), p->release->sha256) << code;
        EXPECT_EQ (p->hubSha256, p->release->sha256);

        for (const auto& path : p->receipt->components.getAllValues())
            EXPECT_TRUE (juce::File (path).exists()) << path;
    }

    juce::StringArray shown;

    for (const auto& n : s.hub.notices)
        shown.add (n.text);

    expected.sort (false);
    shown.sort (false);
    EXPECT_EQ (shown, expected);
    EXPECT_EQ (s.hub.settings.installersFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (Install, ACancelledPromptFailsEveryItemAndKeepsTheInstallers)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    MacHost::setOsascriptMode ("cancel");
    const vandrell::test::InstalledProducts installed ({ "aurora", "tidewater" });
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << ReferenceServer::get().problem();

    s.hub.install ("aurora");
    s.hub.install ("tidewater");
    ASSERT_TRUE (pumpUntil ([&s]
                            { return s.hub.tasks["aurora"].state == Task::failed && s.hub.tasks["tidewater"].state == Task::failed; },
                            60000));

    const juce::String permission = "Installation needs the administrator's permission. Try again and confirm it.";
    EXPECT_EQ (s.messageOf ("aurora"), permission);
    EXPECT_EQ (s.messageOf ("tidewater"), permission);
    EXPECT_EQ (MacHost::osascriptCalls(), 1);
    EXPECT_TRUE (MacHost::installerCalls().isEmpty());
    EXPECT_FALSE (machineReceipt ("aurora").exists());

    // A retry after the refusal finds the checked installers in place.
    EXPECT_EQ (s.hub.settings.installersFolder().getNumberOfChildFiles (juce::File::findFiles, "*.pkg"), 2);
}

TEST (Install, ARunnerKilledBeforeItReportsIsNotAFinishedJob)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "runs the stand-in osascript";

    MacHost::usePrivateControlFolder();
    MacHost::setOsascriptMode ("killed");
    RealRunner f;
    f.addProduct ("alpha", "Alpha");
    const auto installer = f.addReadyTask ("alpha").file;

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());
    EXPECT_EQ (MacHost::osascriptCalls(), 1);
    EXPECT_EQ (f.hub.tasks["alpha"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["alpha"].message, "Installation needs the administrator's permission. Try again and confirm it.");
    EXPECT_TRUE (MacHost::installerCalls().isEmpty());
    EXPECT_TRUE (installer.existsAsFile());
}

TEST (Install, AnInstallerThatFailsReportsItsCode)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    RealRunner f;
    f.addProduct ("broken", "Broken");
    f.addReadyTask ("broken"); // random bytes: a signed package the installer cannot read

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());
    EXPECT_EQ (f.hub.tasks["broken"].message, "The installer stopped with an error (code 1).");
    EXPECT_EQ (MacHost::installerCalls().size(), 1);
    EXPECT_TRUE (MacHost::installerCalls()[0].startsWith ("failed /var/tmp/VandrellAudioManager-"));
}

TEST (Install, AnInstallerChangedAfterItsCheckIsNotRun)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    RealRunner f;
    f.addProduct ("swapped", "Swapped");
    f.addProduct ("linked", "Linked");
    f.addProduct ("sound", "Sound");
    const auto swapped = f.addReadyTask ("swapped").file;
    const auto linked = f.addReadyTask ("linked").file;
    f.addReadyTask ("sound");

    // Other bytes of the same size; and a link to a sound copy, which root refuses to follow.
    const auto size = swapped.getSize();
    swapped.replaceWithText (juce::String::repeatedString ("x", (int) size));
    const auto copy = linked.getSiblingFile ("elsewhere.pkg");
    ASSERT_TRUE (linked.moveFileTo (copy));
    ASSERT_TRUE (copy.createSymbolicLink (linked, true));

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());

    const juce::String refused = "The installer did not pass the safety check, so it was not run.";
    EXPECT_EQ (f.hub.tasks["swapped"].message, refused);
    EXPECT_EQ (f.hub.tasks["linked"].message, refused);
    EXPECT_EQ (f.hub.tasks["sound"].message, "The installer stopped with an error (code 1).");
    EXPECT_EQ (MacHost::installerCalls().size(), 1); // only the sound one reached the installer

    // The swapped file never even reached root's script.
    EXPECT_FALSE (MacHost::lastOsascriptScript().contains (swapped.getFullPathName()));
    EXPECT_TRUE (MacHost::lastOsascriptScript().contains ("inst 1 "));
}

TEST (Install, RootChecksThePackageAgainOnItsOwnCopy)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "runs the root script in the stand-in host";

    MacHost::usePrivateControlFolder();
    RealRunner f;
    auto task = f.verifiedTask ("late-swap");
    hub::platform::JobItem item;
    item.product = task.product;
    item.file = task.file;
    item.sha256 = task.sha256;
    item.size = task.size;

    // As if the file changed between the manager's check and root's.
    task.file.appendText ("!");
    bool anyAdded = false;
    const auto script = hub::platform::macRootScript ({ item }, { true }, anyAdded);
    ASSERT_TRUE (anyAdded);
    EXPECT_EQ (runAsRoot (script).trim(), "ITEM 0 -1");
    EXPECT_TRUE (MacHost::installerCalls().isEmpty());
    EXPECT_EQ (juce::File ("/var/tmp").getNumberOfChildFiles (juce::File::findDirectories, "VandrellAudioManager-*"), 0);
}

TEST (Install, AJobStoppedAtItsLimitStopsRootsInstallerAndLeavesNothingBehind)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "runs the root script in the stand-in host";

    // However the installer takes the request to stop, root waits for its end (killing it
    // when it does not listen) before it removes the package's folder and its lock.
    for (const auto* stop : { "at-once", "slow", "never" })
    {
        MacHost::usePrivateControlFolder();
        MacHost::setInstallerMode ("hang");
        MacHost::setInstallerStop (stop);
        RealRunner f;
        const auto item = hub::installItem ("hang-probe", f.verifiedTask ("hang-probe"));

        // The runner asks root's script to stop, and waits a few seconds for it to clean up.
        const auto result = hub::platform::runJobWithin ({ item }, {}, 2000);

        EXPECT_EQ (result.error, "timed_out") << stop;
        EXPECT_EQ (result.codes, juce::Array<int32_t> { -1 }) << stop;
        const auto calls = MacHost::installerCalls();
        ASSERT_FALSE (calls.isEmpty()) << stop;
        EXPECT_TRUE (calls[0].startsWith ("hung /var/tmp/VandrellAudioManager-")) << stop << ": " << calls[0];
        const auto package = calls[0].fromFirstOccurrenceOf ("hung", false, false);
        const auto expected = juce::String (stop) == "never" ? juce::StringArray { calls[0] } : juce::StringArray { calls[0], "stopped" + package };
        EXPECT_EQ (calls.joinIntoString (", "), expected.joinIntoString (", ")) << stop;
        EXPECT_EQ (juce::File ("/var/tmp").getNumberOfChildFiles (juce::File::findDirectories, "VandrellAudioManager-*"), 0) << stop;
        EXPECT_FALSE (juce::File ("/var/tmp/VandrellAudioManager.lock").exists()) << stop;
    }
}

TEST (Install, WithoutTheRunnerTheJobCannotStart)
{
    if (juce::File ("/usr/bin/osascript").exists())
        GTEST_SKIP() << "runs from tests/host/job-runner-missing.sh, in a host without osascript";

    RealRunner f;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha");

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());
    EXPECT_EQ (f.hub.tasks["alpha"].message, "The installation could not start (elevation_failed).");
}
