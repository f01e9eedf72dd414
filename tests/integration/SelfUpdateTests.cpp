// The manager updating itself in the stand-in host: the staff account is offered the next
// manager, whose package goes through the real runner, prompt and installer.
#include "platform/host/SystemOpener.h"
#include "tests/support/ServerHub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using hub::Task;
using vandrell::test::MacHost;
using vandrell::test::pumpUntil;
using vandrell::test::ReferenceServer;
using vandrell::test::ServerHub;

namespace
{
const juce::String managerCode { "vandrell-audio-manager" };
const juce::String staff { "staff@vandrell-audio.test" };

/** A signed-in staff Hub whose relaunch and quit only record that they were asked for. */
struct UpdatingHub
{
    UpdatingHub()
    {
        s.hub.hubRelauncher = [this] (const juce::File& app)
        {
            relaunched.add (app);
            return true;
        };
        s.hub.quitRequest = [this]
        { ++quitRequests; };
    }

    /** Starts the update and waits until it has asked to quit or failed. */
    bool update()
    {
        s.hub.updateHub();
        return pumpUntil ([this]
                          {
                              const auto t = s.hub.task (managerCode);
                              return quitRequests > 0 || ! t.has_value() || t->state == Task::failed; },
                          60000);
    }

    juce::File installer() const
    {
        return hub::platform::cacheFolder().getChildFile ("Updates").getChildFile ("Vandrell Audio Manager 1.0.1.0.pkg");
    }

    const vandrell::test::InstalledProducts installed { { managerCode } };
    ServerHub s { staff };
    juce::Array<juce::File> relaunched;
    int quitRequests = 0;
};
} // namespace

TEST (SelfUpdate, InstallsTheNewManagerBehindOnePromptThenStartsItAndQuits)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    UpdatingHub u;
    ASSERT_TRUE (u.s.signedIn) << ReferenceServer::get().problem();
    ASSERT_EQ (u.s.hub.hubUpdateVersion(), "1.0.1.0");

    ASSERT_TRUE (u.update());
    EXPECT_EQ (u.s.messageOf (managerCode), "");
    EXPECT_EQ (u.quitRequests, 1);
    EXPECT_EQ (u.relaunched, juce::Array<juce::File> { juce::File ("/Applications/Vandrell Audio Manager.app") });

    EXPECT_EQ (MacHost::osascriptCalls(), 1);
    EXPECT_EQ (MacHost::installerCalls(), juce::StringArray ("installed Vandrell Audio Manager"));
    EXPECT_TRUE (juce::File ("/Applications/Vandrell Audio Manager.app/Contents/MacOS/Vandrell Audio Manager").existsAsFile());
    EXPECT_TRUE (u.installer().existsAsFile());
}

TEST (SelfUpdate, ADeclinedPromptKeepsTheInstallerSoATryAgainDownloadsNothing)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    UpdatingHub u;
    ASSERT_TRUE (u.s.signedIn) << ReferenceServer::get().problem();

    const auto servedBefore = ReferenceServer::get().timesServed (u.installer().getFileName());
    MacHost::setOsascriptMode ("cancel");
    ASSERT_TRUE (u.update());
    EXPECT_EQ (u.s.messageOf (managerCode), "Installation needs the administrator's permission. Try again and confirm it.");
    EXPECT_TRUE (u.installer().existsAsFile());
    EXPECT_EQ (u.quitRequests, 0);
    EXPECT_FALSE (juce::File ("/Applications/Vandrell Audio Manager.app").exists());

    const auto served = ReferenceServer::get().timesServed (u.installer().getFileName());
    EXPECT_EQ (served, servedBefore + 1);

    MacHost::clearOsascriptMode();
    ASSERT_TRUE (u.update());
    EXPECT_EQ (u.quitRequests, 1);
    EXPECT_EQ (ReferenceServer::get().timesServed (u.installer().getFileName()), served);
    EXPECT_EQ (MacHost::installerCalls(), juce::StringArray ("installed Vandrell Audio Manager"));
}

TEST (SelfUpdate, RefusesAnOfferNotNewerThanTheRunningManager)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "talks to the reference server in the stand-in host";

    MacHost::usePrivateControlFolder();
    UpdatingHub u;
    ASSERT_TRUE (u.s.signedIn) << ReferenceServer::get().problem();

    // The previous release is the running manager's own version.
    ReferenceServer::get().setFault ("download", "older-version");
    ASSERT_TRUE (u.update());
    ReferenceServer::get().clearFaults();

    EXPECT_EQ (u.s.messageOf (managerCode), "The offered version is older than the one you have, so it was not installed.");
    EXPECT_EQ (MacHost::osascriptCalls(), 0);
}

TEST (SelfUpdate, APackageTheRootScriptRefusesIsNotInstalled)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "installs into the stand-in host";

    MacHost::usePrivateControlFolder();
    UpdatingHub u;
    ASSERT_TRUE (u.s.signedIn) << ReferenceServer::get().problem();

    // The installer changes after the runner's own check: only root's check is left to catch
    // it, on its private copy.
    u.s.hub.jobRunner = [] (const juce::Array<hub::platform::JobItem>& items, const hub::platform::JobProgress&)
    {
        return hub::platform::runJob (items, [&items] (int)
                                      { items[0].file.appendText ("swapped"); });
    };

    ASSERT_TRUE (u.update());
    EXPECT_EQ (u.s.messageOf (managerCode), "The update could not start.");
    EXPECT_EQ (u.quitRequests, 0);
    EXPECT_TRUE (MacHost::installerCalls().isEmpty());
    EXPECT_FALSE (juce::File ("/Applications/Vandrell Audio Manager.app").exists());
}

// The waiter opens the new manager only once the process that left it behind has ended, even
// while that process is a zombie its parent has not collected yet.
TEST (SelfUpdate, TheNewManagerOpensOnlyAfterTheOldOneHasEnded)
{
    if (const auto* bundle = std::getenv ("VANDRELL_RELAUNCH_BUNDLE"))
    {
        // The old manager, run as a child of the test below.
        setenv ("VANDRELL_RELAUNCH_OLD", juce::String ((int) getpid()).toRawUTF8(), 1);
        ASSERT_TRUE (hub::platform::host::openApplicationAfterExit (juce::File (bundle)));
        juce::Thread::sleep (1500);
        return;
    }

    if (! MacHost::isInside())
        GTEST_SKIP() << "opens through the stand-in host's opener";

    MacHost::usePrivateControlFolder();
    const auto folder = juce::File::createTempFile ("relaunch");
    const auto bundle = folder.getChildFile ("Waited For.app");
    const auto marker = folder.getChildFile ("seen");
    const auto executable = bundle.getChildFile ("Contents/MacOS/Waited For");
    ASSERT_TRUE (executable.getParentDirectory().createDirectory());
    ASSERT_TRUE (executable.replaceWithText ("#!/bin/sh\n"
                                             "if /bin/ps -o stat= -p \"$VANDRELL_RELAUNCH_OLD\" | grep -qv Z; then echo running; else echo ended; fi > '"
                                             + marker.getFullPathName() + "'\n",
                                             false,
                                             false,
                                             "\n"));
    ASSERT_TRUE (executable.setExecutePermission (true));

    juce::ChildProcess old;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ASSERT_TRUE (old.start (juce::StringArray { "/usr/bin/env", "VANDRELL_RELAUNCH_BUNDLE=" + bundle.getFullPathName(), self, "--gtest_filter=SelfUpdate.TheNewManagerOpensOnlyAfterTheOldOneHasEnded" }, 0));

    // Not collected on purpose: the old process stays a zombie once it has ended.
    EXPECT_TRUE (pumpUntil ([&marker]
                            { return marker.getSize() > 0; },
                            20000));
    EXPECT_EQ (marker.loadFileAsString().trim(), "ended");
    EXPECT_EQ (MacHost::openedAddresses(), juce::StringArray (bundle.getFullPathName()));
    old.waitForProcessToFinish (5000);
    folder.deleteRecursively();
}
