#include "hub/Hub.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

using hub::Task;
using vandrell::test::PipelineFixture;

namespace
{
const juce::String managerCode { "vandrell-audio-manager" };

/** A fixture whose relaunch and quit only record that they were asked for. */
struct SelfUpdate : PipelineFixture
{
    SelfUpdate()
    {
        hub.hubProductCode = managerCode;
        hub.availableHubVersion = "1.0.1.0";
        hub.hubRelauncher = [this] (const juce::File& app)
        {
            relaunched.add (app);
            return relaunchWorks;
        };
        hub.quitRequest = [this]
        { ++quitRequests; };
    }

    /** The manager's downloaded installer, checked up to its signature and waiting for it. */
    Task& verifyingUpdate()
    {
        auto task = verifiedTask (managerCode, "1.0.1.0");
        task.hubUpdate = true;
        task.state = Task::verifying;
        hub.tasks[managerCode] = task;
        return hub.tasks[managerCode];
    }

    /** Waits until the manager's task has left `installing`. */
    bool waitForUpdateJob()
    {
        return vandrell::test::pumpUntil ([this]
                                          { return quitRequests > 0 || hub.tasks[managerCode].state != Task::installing; });
    }

    juce::Array<juce::File> relaunched;
    bool relaunchWorks = true;
    int quitRequests = 0;
};

TEST (SelfUpdate, DoesNothingWithoutANewerManagerOrWhileOneIsUnderWay)
{
    SelfUpdate f;
    f.hub.availableHubVersion.clear();
    f.hub.updateHub();
    EXPECT_TRUE (f.hub.tasks.empty());

    f.hub.availableHubVersion = "1.0.1.0";
    f.hub.updateHub();
    ASSERT_EQ (f.hub.tasks.count (managerCode), 1u);
    const auto first = f.hub.tasks[managerCode];
    EXPECT_TRUE (first.hubUpdate);
    EXPECT_EQ (first.state, Task::queued);

    // A second click must not start a second transfer or a second prompt.
    f.hub.updateHub();
    EXPECT_EQ (f.hub.tasks[managerCode].startedAt, first.startedAt);

    // A failed update may be tried again.
    f.hub.fail (managerCode, "stopped");
    f.hub.updateHub();
    EXPECT_EQ (f.hub.tasks[managerCode].state, Task::queued);
    EXPECT_NE (f.hub.tasks[managerCode].startedAt, first.startedAt);
}

TEST (SelfUpdate, AVerifiedUpdateInstallsAloneThenStartsTheNewManagerAndQuits)
{
    SelfUpdate f;
    const auto installer = f.verifyingUpdate().file;

    // A product job that is running neither delays the update nor is joined by it.
    f.hub.jobRunning = true;
    f.hub.verified (managerCode, true);
    EXPECT_EQ (f.hub.tasks[managerCode].state, Task::installing);
    ASSERT_TRUE (f.waitForUpdateJob());

    const auto jobs = f.recordedJobs();
    ASSERT_EQ (jobs.size(), 1u);
    ASSERT_EQ (jobs[0].size(), 1);
    const auto& item = jobs[0][0];
    EXPECT_EQ (item.product, managerCode);
    EXPECT_EQ (item.file, installer);
    EXPECT_EQ (item.version, "1.0.1.0");
    EXPECT_EQ (item.sha256, f.hub.tasks[managerCode].sha256);
    EXPECT_FALSE (item.signature.isEmpty());
    EXPECT_TRUE (item.hubUpdate);
    EXPECT_TRUE (item.standardVst3);
    EXPECT_FALSE (item.uninstall);
    EXPECT_EQ (item.vandrellFolder, juce::File());
    EXPECT_EQ (item.vst3Folder, juce::File());

    EXPECT_EQ (f.relaunched, juce::Array<juce::File> { juce::File ("/Applications/Vandrell Audio Manager.app") });
    EXPECT_EQ (f.quitRequests, 1);
    EXPECT_TRUE (f.hub.jobRunning); // the product job's flag is not the update's
    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_TRUE (f.hub.hubInstalls.empty());
}

TEST (SelfUpdate, FailuresKeepTheInstallerAndTheManagerRunning)
{
    const struct
    {
        hub::platform::JobResult answer;
        const char* message;
    } cases[] = {
        { { false, {}, "declined" }, "Installation needs the administrator's permission. Try again and confirm it." },
        { { true, { -1 }, {} }, "The update could not start." }, // the root script refused the package
        { { true, { 1 }, {} }, "The update could not start." },  // the installer failed
        { { false, {}, "elevation_failed" }, "The update could not start." },
        { { true, {}, {} }, "The update could not start." }, // no report at all
    };

    for (const auto& c : cases)
    {
        SelfUpdate f;
        f.answer = c.answer;

        if (c.answer.started && c.answer.codes.isEmpty())
            f.hub.jobRunner = [] (const juce::Array<hub::platform::JobItem>&, const hub::platform::JobProgress&)
            { return hub::platform::JobResult { true, {}, {} }; };

        const auto installer = f.verifyingUpdate().file;
        f.hub.verified (managerCode, true);
        ASSERT_TRUE (f.waitForUpdateJob()) << c.message;

        EXPECT_EQ (f.hub.tasks[managerCode].state, Task::failed) << c.message;
        EXPECT_EQ (f.hub.tasks[managerCode].message, c.message);
        EXPECT_EQ (f.noticeTexts(), juce::StringArray ("! " + juce::String (c.message)));
        EXPECT_TRUE (installer.existsAsFile()) << c.message;
        EXPECT_TRUE (f.relaunched.isEmpty()) << c.message;
        EXPECT_EQ (f.quitRequests, 0) << c.message;
    }
}

TEST (SelfUpdate, ANewManagerThatCannotBeStartedKeepsThisOneRunning)
{
    SelfUpdate f;
    f.relaunchWorks = false;
    f.verifyingUpdate();
    f.hub.verified (managerCode, true);
    ASSERT_TRUE (f.waitForUpdateJob());

    EXPECT_EQ (f.relaunched.size(), 1);
    EXPECT_EQ (f.quitRequests, 0);
    EXPECT_EQ (f.hub.tasks[managerCode].message, "Vandrell Audio Manager could not be started.");
}

TEST (SelfUpdate, ADownloadTheConnectionBrokeIsRetriedAsAProductsIs)
{
    SelfUpdate f;
    f.verifyingUpdate().state = Task::downloading;
    const auto start = f.clockMs;

    // The same growing pauses as a product's download, and one notice.
    std::vector<double> pauses;
    for (int i = 0; i < 6; ++i)
    {
        f.hub.tasks[managerCode].state = Task::downloading;
        f.hub.fail (managerCode, "It broke off.", {}, hub::Cause::connection);
        pauses.push_back (f.hub.tasks[managerCode].retryAt - f.clockMs);
    }
    EXPECT_EQ (pauses, (std::vector<double> { 3000.0, 6000.0, 12000.0, 24000.0, 48000.0, 60000.0 }));
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! It broke off." }));

    // The connection's return makes it due at once, and the update starts again by itself,
    // still counting its attempts, so that the retries stay bounded.
    const auto broken = f.hub.tasks[managerCode];
    f.hub.setOnline (false);
    f.hub.setOnline (true);
    EXPECT_EQ (f.hub.tasks[managerCode].retryAt, f.clockMs);
    ASSERT_TRUE (vandrell::test::pumpUntil ([&f, &broken]
                                            { return f.hub.tasks[managerCode].startedAt != broken.startedAt; }));
    EXPECT_TRUE (f.hub.tasks[managerCode].hubUpdate);
    EXPECT_GE (f.hub.tasks[managerCode].retries, broken.retries);
    EXPECT_EQ (f.hub.tasks[managerCode].failingSince, broken.failingSince);
    EXPECT_TRUE (f.noticeTexts().isEmpty()) << "the connection's error went with it";

    // Past the bound it stays failed until the user tries again; a refused prompt is never
    // retried by itself.
    f.clockMs = start + hub::Hub::retryLimitMs + 1.0;
    f.hub.tasks[managerCode].state = Task::downloading;
    f.hub.fail (managerCode, "It broke off.", {}, hub::Cause::connection);
    EXPECT_EQ (f.hub.tasks[managerCode].retryAt, 0.0);
    f.verifyingUpdate();
    f.hub.fail (managerCode, "Installation needs the administrator's permission. Try again and confirm it.");
    EXPECT_EQ (f.hub.tasks[managerCode].retryAt, 0.0);
}

TEST (SelfUpdate, ADownloadingUpdateDoesNotHoldBackTheProductJob)
{
    SelfUpdate f;
    f.verifyingUpdate().state = Task::downloading;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha");

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());

    const auto jobs = f.recordedJobs();
    ASSERT_EQ (jobs.size(), 1u);
    ASSERT_EQ (jobs[0].size(), 1);
    EXPECT_EQ (jobs[0][0].product, "alpha");
    EXPECT_EQ (f.hub.tasks[managerCode].state, Task::downloading);
}
} // namespace
