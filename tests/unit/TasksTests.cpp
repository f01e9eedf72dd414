#include "hub/Download.h"
#include "hub/Hub.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

using hub::Task;
using vandrell::test::PipelineFixture;
using vandrell::test::pumpUntil;

TEST (Tasks, AVerifiedSignedInstallerBecomesReadyAndIsInstalled)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha").state = Task::verifying;

    f.hub.verified ("alpha", true);
    ASSERT_TRUE (f.waitForJob());
    ASSERT_EQ (f.recordedJobs().size(), 1u);
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "Alpha 1.2.0 is installed." }));
}

TEST (Tasks, ADamagedOrUnsignedInstallerIsDeleted)
{
    const struct
    {
        bool digestOk;
        juce::String signature;
        const char* message;
    } rows[] = {
        { false, {}, "The downloaded file is damaged (its checksum does not match). Please try again." },
        { true, "AAAA", "The download has no valid Vandrell Audio signature, so it was not installed." },
    };

    for (const auto& row : rows)
    {
        PipelineFixture f;
        f.addProduct ("alpha", "Alpha");
        auto& task = f.addReadyTask ("alpha");
        task.state = Task::verifying;

        if (row.signature.isNotEmpty())
            task.signature = row.signature;

        const auto installer = task.file;
        f.hub.verified ("alpha", row.digestOk);
        EXPECT_EQ (f.hub.tasks["alpha"].state, Task::failed);
        EXPECT_EQ (f.hub.tasks["alpha"].message, row.message);
        EXPECT_FALSE (installer.exists());
        EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ juce::String ("! ") + row.message }));
        EXPECT_TRUE (f.recordedJobs().empty());
    }
}

TEST (Tasks, ACompleteInstallerIsCheckedOnceMore)
{
    const struct
    {
        bool spoil;
        Task::State expected;
    } rows[] = { { false, Task::installing }, { true, Task::failed } };

    for (const auto& row : rows)
    {
        PipelineFixture f;
        f.addProduct ("alpha", "Alpha");
        auto& task = f.addReadyTask ("alpha");
        task.state = Task::verifying;
        f.hub.settings.keepInstallers = true;

        // A leftover partial file must not take the complete installer's place.
        const juce::File part (task.file.getFullPathName() + ".part");
        part.replaceWithText ("left over");

        if (row.spoil)
            task.file.appendText ("x");

        f.hub.downloadFinished ("alpha", true);
        EXPECT_EQ (f.hub.tasks["alpha"].state, Task::verifying);
        EXPECT_FALSE (part.exists());

        ASSERT_TRUE (pumpUntil ([&f]
                                { return f.hub.downloads.empty(); }));
        ASSERT_TRUE (f.waitForJob());
        EXPECT_EQ (f.recordedJobs().size(), row.spoil ? 0u : 1u);

        if (row.spoil)
        {
            EXPECT_EQ (f.hub.tasks["alpha"].state, row.expected);
        }
    }
}

TEST (Tasks, ALateCheckOfACancelledTaskDoesNotTouchItsSuccessor)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    auto& task = f.addReadyTask ("alpha");
    task.state = Task::verifying;
    const auto successor = task;

    // The check finishes and posts its answer, but the task is cancelled before it arrives.
    f.hub.downloadFinished ("alpha", true);
    juce::Thread::sleep (300);
    f.hub.cancel ("alpha");
    EXPECT_FALSE (f.hub.task ("alpha").has_value());

    f.hub.tasks["alpha"] = successor; // a new task of the product, waiting for its own check
    vandrell::test::pumpFor (300);
    EXPECT_EQ (f.hub.tasks["alpha"].state, Task::verifying);
    EXPECT_TRUE (f.recordedJobs().empty());
}

TEST (Tasks, CancelAndFailDoNotWaitForTheCheckOfALargeInstaller)
{
    // Sparse, so it costs no disk; hashing all of it would outlast the test's time limit.
    for (const auto end : { "cancel", "fail" })
    {
        SCOPED_TRACE (end);
        PipelineFixture f;
        f.addProduct ("alpha", "Alpha");
        auto& task = f.addReadyTask ("alpha");
        task.state = Task::verifying;
        task.size = (int64_t) 1 << 40;
        ASSERT_EQ (::truncate (task.file.getFullPathName().toRawUTF8(), (off_t) task.size), 0);

        f.hub.downloadFinished ("alpha", true);
        ASSERT_EQ (f.hub.downloads.size(), 1u);
        juce::Thread::sleep (100); // well into the file

        if (juce::String (end) == "cancel")
            f.hub.cancel ("alpha");
        else
            f.hub.fail ("alpha", "Stopped.");

        EXPECT_TRUE (f.hub.downloads.empty());
        vandrell::test::pumpFor (100);
        EXPECT_EQ (f.hub.task ("alpha").has_value(), juce::String (end) == "fail");
        EXPECT_TRUE (f.recordedJobs().empty());
    }
}

TEST (Tasks, CancelForgetsTheTaskAndItsPartialFileButKeepsTheInstaller)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    auto& task = f.addReadyTask ("alpha");
    task.state = Task::downloading;
    const auto installer = task.file;
    const juce::File part (installer.getFullPathName() + ".part");
    part.replaceWithText ("partial");

    f.hub.cancel ("alpha");
    EXPECT_FALSE (f.hub.task ("alpha").has_value());
    EXPECT_FALSE (part.exists());
    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_TRUE (f.hub.notices.isEmpty());

    for (const auto state : { Task::installing, Task::uninstalling })
    {
        f.addReadyTask ("alpha").state = state;
        f.hub.cancel ("alpha");
        EXPECT_EQ (f.hub.tasks["alpha"].state, state);
    }
}

TEST (Tasks, DismissingAFailedTaskSparesThePartialFileAnotherTaskNowUses)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    auto& failed = f.addReadyTask ("alpha");
    failed.state = Task::failed;

    // Beta's installer has the same name and is on its way into the partial file.
    auto& downloading = f.addReadyTask ("beta");
    downloading.state = Task::downloading;
    downloading.file = failed.file;
    const juce::File part (failed.file.getFullPathName() + ".part");
    part.replaceWithText ("partial");

    f.hub.cancel ("alpha");
    EXPECT_FALSE (f.hub.task ("alpha").has_value());
    EXPECT_TRUE (part.existsAsFile());
}

TEST (Tasks, CancellingTheLastDownloadLetsTheReadyTasksRun)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.addReadyTask ("alpha");
    f.addReadyTask ("beta").state = Task::downloading;
    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.jobRunning);

    f.hub.cancel ("beta");
    ASSERT_TRUE (f.waitForJob());
    EXPECT_EQ (f.recordedJobs().size(), 1u);
}

TEST (Tasks, FailShowsTheMessageAndLetsTheQueueGoOn)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.addReadyTask ("alpha");
    f.addReadyTask ("beta").state = Task::queued;

    f.hub.fail ("beta", "It broke.");
    EXPECT_EQ (f.hub.tasks["beta"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["beta"].message, "It broke.");
    EXPECT_EQ (f.noticeTexts()[0], "! It broke.");
    ASSERT_TRUE (f.waitForJob());
    EXPECT_EQ (f.recordedJobs().size(), 1u);
}

TEST (Tasks, UpdateAllFetchesTheOfferedSizeOfEveryUpdate)
{
    PipelineFixture f;
    const auto installedAt = [&] (const char* code, const char* installed, int64_t size)
    {
        auto& p = f.addProduct (code, code, "2.0.0");
        p.release->size = size;
        if (installed != nullptr)
        {
            hub::Receipt r;
            r.product = code;
            r.version = installed;
            p.receipt = r;
        }
    };
    installedAt ("old", "1.0.0", 300);
    installedAt ("older", "0.9.0", 40);
    installedAt ("current", "2.0.0", 5000); // up to date
    installedAt ("new", nullptr, 7000);     // not installed: an install, not an update

    EXPECT_EQ (f.hub.updatesSize(), 340);
}

TEST (Tasks, ADownloadThatKeepsGettingFurtherIsRetriedForAsLongAsItDoes)
{
    // A 20 GB library on a connection that breaks every three minutes, each attempt resuming
    // and bringing another gigabyte: it still goes on by itself long after ten minutes.
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha").size = 20'000'000'000;
    const auto start = f.clockMs;

    for (int minute = 0; minute <= 30; minute += 3)
    {
        f.clockMs = start + minute * 60000.0;
        f.hub.tasks["alpha"].state = Task::downloading;
        f.hub.downloadProgress ("alpha", (int64_t) (minute + 1) * 1'000'000'000, 20'000'000'000);
        f.hub.fail ("alpha", "It broke off.", {}, hub::Cause::connection);
        EXPECT_EQ (f.hub.tasks["alpha"].retryAt - f.clockMs, hub::Hub::firstRetryPauseMs) << minute;
    }
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! It broke off." })) << "told once, not at every break";
}

TEST (Tasks, ADownloadTheConnectionBrokeIsRetriedWithGrowingPausesForAWhile)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha").state = Task::downloading;
    const auto start = f.clockMs;

    // Each failure plans the next attempt further off; only the first one shows a notice.
    std::vector<double> pauses;
    for (int i = 0; i < 6; ++i)
    {
        f.hub.tasks["alpha"].state = Task::downloading;
        f.hub.fail ("alpha", "It broke off.", {}, hub::Cause::connection);
        pauses.push_back (f.hub.tasks["alpha"].retryAt - f.clockMs);
    }
    EXPECT_EQ (pauses, (std::vector<double> { 3000.0, 6000.0, 12000.0, 24000.0, 48000.0, 60000.0 }));
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! It broke off." }));
    EXPECT_EQ (f.hub.stateOf ("alpha").activity, hub::ProductState::Activity::retrying);

    // Offline nothing is retried on the clock; the connection's return makes it due at once.
    f.hub.setOnline (false);
    EXPECT_TRUE (f.hub.stateOf ("alpha").offline);
    f.hub.setOnline (true);
    EXPECT_EQ (f.hub.tasks["alpha"].retryAt, f.clockMs);
    EXPECT_TRUE (f.noticeTexts().isEmpty()) << "the connection's error went with it";

    // Past the bound the download stays failed until the user tries again.
    f.clockMs = start + hub::Hub::retryLimitMs + 1.0;
    f.hub.tasks["alpha"].state = Task::downloading;
    f.hub.fail ("alpha", "It broke off.", {}, hub::Cause::connection);
    EXPECT_EQ (f.hub.tasks["alpha"].retryAt, 0.0);
    EXPECT_EQ (f.hub.stateOf ("alpha").activity, hub::ProductState::Activity::failed);

    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! It broke off." })) << "the end of the retries is told";

    // Other failures are never retried by themselves.
    f.addProduct ("beta", "Beta");
    f.addReadyTask ("beta");
    f.hub.fail ("beta", "Damaged.");
    EXPECT_EQ (f.hub.tasks["beta"].retryAt, 0.0);
}
