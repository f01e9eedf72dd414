/*
 * Checks how the Hub gathers ready tasks into jobs for a runner, and how the runner's answer comes
 * back as task states, notices and install records. Many tests put products and tasks straight
 * into a PipelineFixture, call maybeRunJob, pump until the job has ended, and then compare
 * recordedJobs and noticeTexts. The fixture's answer has to be set before the job starts. Tasks
 * that come from install or uninstall also wait for a settle time, which the tests pass with
 * clockMs or settle. The last test builds its own Hub, because it has to destroy it while jobs are
 * still running.
 */
#include "hub/Hub.h"
#include "platform/Receipts.h"
#include "tests/support/MacHost.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using hub::Task;
using vandrell::test::PipelineFixture;

TEST (Jobs, ThreeReadyTasksMakeOneJobAndEachGetsItsNotice)
{
    PipelineFixture f;

    // The codes go in out of order on purpose, so that alpha, beta, gamma in the job shows real
    // sorting; gamma, added first, has to end up at index 2.
    for (const auto* code : { "gamma", "alpha", "beta" })
    {
        f.addProduct (code, juce::String (code).toUpperCase());
        f.addReadyTask (code);
    }

    // A task is dropped once it has succeeded, so its file has to be copied before the job runs.
    const auto gammaInstaller = f.hub.tasks["gamma"].file;
    f.hub.maybeRunJob();

    // These two are checked before anything is pumped: maybeRunJob has to set the flag and the
    // task states itself, not when the answer arrives.
    EXPECT_TRUE (f.hub.jobRunning);
    EXPECT_EQ (f.hub.tasks["alpha"].state, Task::installing);
    ASSERT_TRUE (f.waitForJob());

    const auto jobs = f.recordedJobs();
    // An ASSERT, because the lines below index into the array and must not run when a job or an
    // item is missing.
    ASSERT_EQ (jobs.size(), 1u);
    ASSERT_EQ (jobs[0].size(), 3);
    EXPECT_EQ (jobs[0][0].product, "alpha"); // in order of product code
    EXPECT_EQ (jobs[0][2].product, "gamma");
    EXPECT_EQ (jobs[0][2].file, gammaInstaller);
    EXPECT_EQ (jobs[0][2].vst3Folder, f.hub.settings.vst3FolderOrDefault());
    EXPECT_TRUE (jobs[0][2].standardVst3);
    EXPECT_FALSE (jobs[0][2].uninstall);

    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "ALPHA 1.2.0 is installed.", "BETA 1.2.0 is installed.", "GAMMA 1.2.0 is installed." }));
    EXPECT_TRUE (f.hub.tasks.empty());
    EXPECT_FALSE (gammaInstaller.exists()); // installers are not kept by default

    const auto record = juce::JSON::parse (hub::platform::dataFolder().getChildFile ("installed-by-hub.json"));
    // The same value has to be found in three places after an install: the JSON file on disk,
    // hubInstalls in memory, and hubSha256 of the product.
    EXPECT_EQ (record["gamma"].toString(), f.hub.hubInstalls["gamma"]);
    EXPECT_EQ (f.hub.product ("gamma")->hubSha256, f.hub.hubInstalls["gamma"]);
}

TEST (Jobs, KeepsInstallersWhenAskedTo)
{
    PipelineFixture f;
    f.hub.settings.keepInstallers = true;
    f.addProduct ("alpha", "Alpha");
    // Copied out of the returned task, because the task does not outlive a successful job.
    const auto installer = f.addReadyTask ("alpha").file;

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());
    EXPECT_TRUE (installer.existsAsFile());
}

TEST (Jobs, WaitsUntilEveryDownloadHasBeenChecked)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.addProduct ("gone", "Gone");
    f.addReadyTask ("alpha");
    f.addReadyTask ("gone");
    f.hub.tasks["beta"] = f.verifiedTask ("beta");
    // A task in verifying holds the job back, although alpha is ready and could go.
    f.hub.tasks["beta"].state = Task::verifying;
    // Taken straight out of the list, so the task of this product stays ready with no catalog
    // entry behind it.
    f.hub.products.removeIf ([] (const hub::Product& p)
                             { return p.code == "gone"; });

    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.jobRunning);

    // The last check failing is what the job waited for; the product that left the catalog
    // is left out and keeps waiting.
    f.hub.verified ("beta", false);
    // No second maybeRunJob is called here: the result of the check has to set the job going by
    // itself.
    ASSERT_TRUE (f.waitForJob());

    const auto jobs = f.recordedJobs();
    ASSERT_EQ (jobs.size(), 1u);
    ASSERT_EQ (jobs[0].size(), 1);
    EXPECT_EQ (jobs[0][0].product, "alpha");
    // The job passes over this task without failing it, so it can still be installed if the
    // product comes back.
    EXPECT_EQ (f.hub.tasks["gone"].state, Task::ready);
    EXPECT_EQ (f.hub.tasks["beta"].state, Task::failed);
}

TEST (Jobs, AReadyTaskWhoseProductReturnsWithTheCatalogIsInstalled)
{
    PipelineFixture f;
    // There is a ready task but no product for it, so maybeRunJob finds nothing that it may
    // install.
    f.addReadyTask ("alpha");
    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.jobRunning);

    // Applying the catalog has to start the job on its own. The name in the notice below can only
    // come from this JSON, since no product was added by hand.
    f.hub.applyCatalog (juce::JSON::parse (R"({"products": [{"code": "alpha", "name": "Alpha", "status": "available", "release": {"version": "1.2.0"}}]})"));
    ASSERT_TRUE (f.waitForJob());
    ASSERT_EQ (f.recordedJobs().size(), 1u);
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "Alpha 1.2.0 is installed." }));
}

TEST (Jobs, TurnsItemCodesIntoTaskStatesAndMessages)
{
    PipelineFixture f;

    // Items are sorted by product code, so the leading letters fix which result code each product
    // gets below.
    for (const auto* code : { "a-ok", "b-refused", "c-error", "d-silent" })
    {
        f.addProduct (code, code);
        f.addReadyTask (code);
    }

    // Codes belong to items by position: a-ok gets 0, b-refused gets -1 and c-error gets 3. The
    // list ends there, and the missing code of d-silent has to count as -1, never as success.
    f.answer = { true, { 0, -1, 3 }, {} }; // no report at all for the fourth item
    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());

    // Only success removes the task. The other three stay in tasks with their messages, which is
    // why they can be read from there.
    EXPECT_FALSE (f.hub.task ("a-ok").has_value());
    EXPECT_EQ (f.hub.tasks["b-refused"].message, "The installer did not pass the safety check, so it was not run.");
    EXPECT_EQ (f.hub.tasks["c-error"].message, "The installer stopped with an error (code 3).");
    EXPECT_EQ (f.hub.tasks["d-silent"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["d-silent"].message, "The installer did not pass the safety check, so it was not run.");
    EXPECT_EQ (f.hub.hubInstalls.count ("c-error"), 0u);
    EXPECT_TRUE (f.hub.tasks["c-error"].file.existsAsFile()); // a failed installer stays for a retry
}

TEST (Jobs, AJobStoppedAtItsTimeLimitFailsWhatItDidNotReport)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.addReadyTask ("alpha");
    f.addReadyTask ("beta");
    // Beta's -1 would read as a refused installer without the error text. Together with
    // "timed_out" it means that the item was not finished, so the message is a different one.
    // Alpha reported 0 before the stop and still counts as installed.
    f.answer = { true, { 0, -1 }, "timed_out" };

    f.hub.maybeRunJob();
    ASSERT_TRUE (f.waitForJob());
    EXPECT_FALSE (f.hub.task ("alpha").has_value());
    EXPECT_EQ (f.hub.tasks["beta"].message, "The installation did not finish in time, so it was stopped. Try again.");
    // A stopped job has to clear the flag too, or no later job could start.
    EXPECT_FALSE (f.hub.jobRunning);
}

TEST (Jobs, AJobThatDidNotStartFailsEveryItem)
{
    // Errors of a job that never started. "declined" has a sentence of its own, while
    // "elevation_failed" is put into a general message in brackets.
    const struct
    {
        const char* error;
        const char* message;
    } rows[] = {
        { "declined", "Installation needs the administrator's permission. Try again and confirm it." },
        { "elevation_failed", "The installation could not start (elevation_failed)." },
    };

    for (const auto& row : rows)
    {
        // A new fixture for each row, so that notices and tasks of the first row cannot satisfy
        // the checks of the second.
        PipelineFixture f;
        f.addProduct ("alpha", "Alpha");
        f.addProduct ("beta", "Beta");
        f.addReadyTask ("alpha");
        f.addReadyTask ("beta");
        // The false says that the job did not start. The error then decides the message of every
        // item, and the -1 codes do not bring up the safety check message.
        f.answer = { false, { -1, -1 }, row.error };

        f.hub.maybeRunJob();
        ASSERT_TRUE (f.waitForJob());
        EXPECT_EQ (f.hub.tasks["alpha"].message, row.message);
        EXPECT_EQ (f.hub.tasks["beta"].state, Task::failed);
        // noticeTexts puts "! " before the text of a failure. Two items failing for the same
        // reason give two equal notices; they are not merged into one.
        const auto shown = juce::String ("! ") + row.message;
        EXPECT_EQ (f.noticeTexts(), juce::StringArray (shown, shown));
        EXPECT_TRUE (f.hub.hubInstalls.empty());
    }
}

TEST (Jobs, AReadyTaskAfterAJobGetsTheNextJob)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.addReadyTask ("alpha");
    f.hub.maybeRunJob();
    ASSERT_TRUE (f.hub.jobRunning);

    // Becomes ready while the first job runs: waits for it, then goes on its own.
    f.addReadyTask ("beta");
    // Nothing has been pumped since the first job began, so it still counts as running and this
    // call must not start another beside it.
    f.hub.maybeRunJob();
    EXPECT_EQ (f.hub.stateOf ("beta").wait, hub::ProductState::Wait::jobTurn);
    // Two recorded jobs are not enough to stop at: the second must also have ended before tasks
    // can be expected to be empty. Nothing here calls maybeRunJob again, so the end of the first
    // job has to start the second.
    ASSERT_TRUE (vandrell::test::pumpUntil ([&f]
                                            { return f.recordedJobs().size() == 2 && ! f.hub.jobRunning; }));
    EXPECT_EQ (f.recordedJobs()[1][0].product, "beta");
    EXPECT_TRUE (f.hub.tasks.empty());
}

TEST (Jobs, WhatTheUserAsksForTogetherIsOneJob)
{
    // Each small download is done before the next click: the job still waits until the
    // clicks have stopped for the settle time, and then asks once for all three.
    PipelineFixture f;
    // The settle time is measured on this clock, which the test moves by hand. The clicks come at
    // start, start + 500 and start + 1000.
    const auto start = f.clockMs;

    for (const auto* code : { "alpha", "beta", "gamma" })
    {
        f.addProduct (code, code);
        f.hub.install (code);
        EXPECT_EQ (f.hub.tasks[code].state, Task::queued);
        if (juce::String (code) != "alpha") // the earlier ones wait for this download now
        {
            EXPECT_EQ (f.hub.stateOf ("alpha").wait, hub::ProductState::Wait::otherDownloads);
        }
        // Puts a ready task in the place of the queued one, as if the download had finished
        // between two clicks.
        f.addReadyTask (code); // the download came and was checked at once
        f.hub.maybeRunJob();
        EXPECT_FALSE (f.hub.jobRunning);
        EXPECT_TRUE (f.hub.isBatchSettling());
        EXPECT_EQ (f.hub.stateOf (code).wait, hub::ProductState::Wait::settling);
        f.clockMs += 500.0;
    }

    // The settle time counts from the last click, at start + 1000, not from the first. The loop
    // left the clock at start + 1500, so it is set from start here, to one millisecond before the
    // end.
    f.clockMs = start + 1000.0 + hub::Hub::batchSettleMs - 1.0;
    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.jobRunning);

    // The end itself belongs to the allowed time: at exactly batchSettleMs after the last click
    // the job starts.
    f.clockMs += 1.0;
    f.hub.maybeRunJob();
    EXPECT_TRUE (f.hub.jobRunning);
    EXPECT_FALSE (f.hub.isBatchSettling()); // no timer left running
    ASSERT_TRUE (f.waitForJob());
    ASSERT_EQ (f.recordedJobs().size(), 1u);
    EXPECT_EQ (f.recordedJobs()[0].size(), 3);
}

TEST (Jobs, TheSettleTimerRunsOnlyWhileSomethingWaitsForIt)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.hub.install ("alpha");
    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.isBatchSettling()); // nothing is ready yet

    f.addReadyTask ("alpha");
    // With beta still downloading there is no use in a timer, because alpha could not go when it
    // ran out. The wait reason says so: otherDownloads, not settling.
    f.hub.tasks["beta"] = f.verifiedTask ("beta");
    f.hub.tasks["beta"].state = Task::downloading;
    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.isBatchSettling()); // the end of that download tries again
    EXPECT_EQ (f.hub.stateOf ("alpha").wait, hub::ProductState::Wait::otherDownloads);

    // Cancelling the last open download has to look at the waiting tasks again by itself. Alpha is
    // now held only by the settle time, so the timer starts without a call to maybeRunJob.
    f.hub.cancel ("beta");
    EXPECT_TRUE (f.hub.isBatchSettling());
    // With alpha gone as well nothing is ready, and the timer has to stop rather than run for an
    // empty batch.
    f.hub.cancel ("alpha");
    f.hub.maybeRunJob();
    EXPECT_FALSE (f.hub.isBatchSettling());

    // Left to itself, the real timer starts the job once the time has passed.
    f.addReadyTask ("alpha");
    // The clock has not moved since alpha was asked for, so this leaves 5 ms of the settle time.
    // maybeRunJob sets the real timer for that rest.
    f.clockMs += hub::Hub::batchSettleMs - 5.0;
    f.hub.maybeRunJob();
    EXPECT_TRUE (f.hub.isBatchSettling());
    // The test clock is moved past the rest by hand, so that the Hub finds the time over when the
    // real timer fires. Only pumping follows, so nothing but that timer can start the job.
    f.clockMs += 5.0;
    ASSERT_TRUE (vandrell::test::pumpUntil ([&f]
                                            { return f.recordedJobs().size() == 1; }));
    EXPECT_TRUE (f.waitForJob());
}

namespace
{
/** A receipt of the machine folder with two components, written as root inside the stand-in host. */
struct MachineReceipt
{
    explicit MachineReceipt (const juce::String& productCode)
        : code (productCode)
    {
        // Index 0 is the machine folder, whose receipts count as protected. The folder of the user
        // is at index 1.
        const auto folder = hub::platform::receiptFolders()[0];
        folder.createDirectory();
        file = folder.getChildFile (code + ".json");
        // Created with plain new because juce::var takes over a DynamicObject and counts its
        // references; wrapping it in a var further down is what frees it.
        auto* components = new juce::DynamicObject();
        components->setProperty ("app", "/Applications/" + name + ".app");
        components->setProperty ("vst3", "/Library/Audio/Plug-Ins/VST3/" + name + ".vst3");
        auto* receipt = new juce::DynamicObject();
        receipt->setProperty ("product", code);
        receipt->setProperty ("name", name);
        receipt->setProperty ("version", "1.0.0");
        receipt->setProperty ("components", juce::var (components));
        file.replaceWithText (juce::JSON::toString (juce::var (receipt)));
    }

    // The runner of the fixture removes nothing, so the receipt has to be deleted here. A copy of
    // this struct would delete the same file, so it must not be passed around by value.
    ~MachineReceipt() { file.deleteFile(); }

    /** The receipt as the scan reads it; nothing when the file could not be written or read. */
    std::optional<hub::Receipt> receipt() const { return hub::receipts::parse (file); }

    // Has to stay declared before name, whose initialiser reads it: members are initialised in the
    // order of declaration.
    juce::String code;
    juce::String name { "Unit " + code };
    juce::File file;
};
} // namespace

TEST (Jobs, UninstallRemovesEveryComponentAndTheReceiptThenWatches)
{
    if (! vandrell::test::MacHost::isInside())
        GTEST_SKIP() << "needs the root-owned receipt folder of tools/mac-host";

    PipelineFixture f;
    // The random number keeps the receipt of this run apart from others in the shared machine
    // folder.
    const MachineReceipt installed ("unit-remove-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    const auto receipt = installed.receipt();
    ASSERT_TRUE (receipt.has_value()) << installed.file.getFullPathName() << ": " << installed.file.loadFileAsString();
    f.addProduct (installed.code, installed.name).receipt = receipt;

    // A removal is batched like an install: the task is ready at once, but it goes to the runner
    // only after the settle time.
    f.hub.uninstall (installed.code);
    EXPECT_EQ (f.hub.tasks[installed.code].state, Task::ready);
    f.settle();
    EXPECT_EQ (f.hub.tasks[installed.code].state, Task::uninstalling);
    ASSERT_TRUE (f.waitForJob());

    const auto jobs = f.recordedJobs();
    ASSERT_EQ (jobs.size(), 1u);
    // Two components and the receipt make three items, with the receipt last. Only that last one
    // carries the receipt flag.
    ASSERT_EQ (jobs[0].size(), 3);
    EXPECT_EQ (jobs[0][0].file.getFullPathName(), "/Applications/" + installed.name + ".app");
    EXPECT_EQ (jobs[0][1].file.getFullPathName(), "/Library/Audio/Plug-Ins/VST3/" + installed.name + ".vst3");
    EXPECT_EQ (jobs[0][2].file, installed.file);
    EXPECT_TRUE (jobs[0][2].uninstall);
    EXPECT_EQ (jobs[0][2].productName, installed.name);
    EXPECT_TRUE (jobs[0][2].receipt);
    EXPECT_FALSE (jobs[0][0].receipt || jobs[0][1].receipt);

    // Success is only claimed once the receipt is gone; the task waits under the watch.
    EXPECT_EQ (f.hub.tasks[installed.code].state, Task::uninstalling);
    EXPECT_EQ (f.hub.uninstallWatch.count (installed.code), 1u);
}

TEST (Jobs, TryAllAgainRetriesEveryFailedTaskInOneJob)
{
    if (! vandrell::test::MacHost::isInside())
        GTEST_SKIP() << "needs the root-owned receipt folder of tools/mac-host";

    PipelineFixture f;
    // Held by pointer because a growing vector would copy the elements and destroy the old ones,
    // and each destructor deletes its receipt file.
    std::vector<std::unique_ptr<MachineReceipt>> installed;
    for (int i = 0; i < 3; ++i)
    {
        installed.push_back (std::make_unique<MachineReceipt> ("unit-retry-" + juce::String (i) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30))));
        const auto& r = *installed.back();
        f.addProduct (r.code, r.name).receipt = r.receipt();
        // A failed removal built by hand. The uninstall flag makes the retry a removal again, so
        // no installer file is needed.
        Task failed;
        failed.product = r.code;
        failed.uninstall = true;
        failed.state = Task::failed;
        failed.message = "The installer stopped with an error (code 1).";
        f.hub.tasks[r.code] = failed;
    }
    EXPECT_EQ (f.hub.failedCount(), 3);

    f.hub.retryFailed();
    f.settle();
    ASSERT_TRUE (f.waitForJob());

    const auto jobs = f.recordedJobs();
    ASSERT_EQ (jobs.size(), 1u) << "one prompt for the three";
    // Three products with two components and one receipt each: 3 x 3 = 9 items.
    EXPECT_EQ (jobs[0].size(), 9);
    // The tasks are no longer failed, although the receipts are still on disk because the fake
    // runner left them there.
    EXPECT_EQ (f.hub.failedCount(), 0);
}

TEST (Jobs, AFailedRemovalItemEndsTheUninstall)
{
    if (! vandrell::test::MacHost::isInside())
        GTEST_SKIP() << "needs the root-owned receipt folder of tools/mac-host";

    PipelineFixture f;
    const MachineReceipt installed ("unit-partial-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    const auto receipt = installed.receipt();
    ASSERT_TRUE (receipt.has_value()) << installed.file.getFullPathName() << ": " << installed.file.loadFileAsString();
    f.addProduct (installed.code, installed.name).receipt = receipt;
    // The items are the app, the VST3 and the receipt, so the -1 falls on the VST3. One failed
    // item fails the whole removal, even with the receipt reported as done, and the product is not
    // put under the watch.
    f.answer = { true, { 0, -1, 0 }, {} };

    f.hub.uninstall (installed.code);
    f.settle();
    ASSERT_TRUE (f.waitForJob());
    EXPECT_EQ (f.hub.tasks[installed.code].state, Task::failed);
    EXPECT_EQ (f.hub.uninstallWatch.count (installed.code), 0u);
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! The installer did not pass the safety check, so it was not run." }));
}

TEST (Jobs, AnUninstallWithNothingToRemoveFails)
{
    if (! vandrell::test::MacHost::isInside())
        GTEST_SKIP() << "needs the root-owned receipt folder of tools/mac-host";

    // A protected receipt that lists no absolute path. Whatever its name, the record itself
    // goes; only a file the removal rules refuse (a hidden one) leaves nothing to remove.
    const struct
    {
        const char* components;
        const char* fileName;
        bool removable;
    } rows[] = {
        { "{}", "record-", true },
        { R"({"app": "Applications/Relative.app"})", "record-", true },
        { "{}", ".record-", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.fileName) + row.components);
        PipelineFixture f;
        const auto code = "unit-nothing-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
        const auto file = hub::platform::receiptFolders()[0].getChildFile (row.fileName + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)) + ".json");
        file.getParentDirectory().createDirectory();
        // The components of the row are pasted in as JSON text, so that a row can hold any object,
        // also one that MachineReceipt would not write.
        ASSERT_TRUE (file.replaceWithText (R"({"product": ")" + code + R"(", "name": "Quiet Tool", "version": "1.0", "components": )" + row.components + "}"));
        const auto receipt = hub::receipts::parse (file);
        ASSERT_TRUE (receipt.has_value());
        f.addProduct (code, "Quiet Tool").receipt = *receipt;

        f.hub.uninstall (code);
        f.settle();

        if (row.removable)
        {
            ASSERT_TRUE (f.waitForJob());
            const auto jobs = f.recordedJobs();
            ASSERT_EQ (jobs.size(), 1u);
            // The record is the only item in both removable rows: the relative path of the second
            // row is left out instead of being resolved against some folder.
            ASSERT_EQ (jobs[0].size(), 1);
            EXPECT_EQ (jobs[0][0].file, file);
            EXPECT_TRUE (jobs[0][0].receipt);
            EXPECT_EQ (f.hub.tasks[code].state, Task::uninstalling);
        }
        else
        {
            // The refusal comes before any job is made, so the user gets a failed task and a
            // notice but no prompt.
            EXPECT_FALSE (f.hub.jobRunning);
            EXPECT_TRUE (f.recordedJobs().empty());
            EXPECT_EQ (f.hub.tasks[code].state, Task::failed);
            EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! The installation record of Quiet Tool names nothing that can be removed here. Remove it with the uninstaller of the product." }));
        }

        EXPECT_TRUE (file.existsAsFile()); // the fake runner removes nothing
        file.deleteFile();
    }
}

TEST (Jobs, AReceiptTheUserCouldHaveWrittenRemovesNothing)
{
    PipelineFixture f;
    const auto userReceipt = hub::platform::receiptFolders()[1].getChildFile ("alpha.json");
    userReceipt.getParentDirectory().createDirectory();
    // The path is absolute and would be accepted from a protected receipt. Only the place of the
    // record makes the Hub refuse it.
    userReceipt.replaceWithText (R"({"product": "alpha", "name": "Alpha", "version": "1.0", "components": {"app": "/Applications/Alpha.app"}})");
    f.addProduct ("alpha", "Alpha").receipt = *hub::receipts::parse (userReceipt);

    f.hub.uninstall ("alpha");
    f.settle();
    EXPECT_FALSE (f.hub.jobRunning);
    EXPECT_TRUE (f.recordedJobs().empty());
    EXPECT_EQ (f.hub.tasks["alpha"].message,
               "The installation record of Alpha is not protected, so it cannot be removed here. Remove it with the uninstaller of the product.");

    // A failed task may be replaced; a running one may not.
    f.hub.tasks["alpha"].state = Task::installing;
    f.hub.uninstall ("alpha");
    EXPECT_EQ (f.hub.tasks["alpha"].state, Task::installing);
}

TEST (Jobs, UninstallNeedsAnInstalledProductOfTheCatalog)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.hub.uninstall ("alpha"); // not installed
    f.hub.uninstall ("unknown"); // not in the catalog
    // Both calls are ignored without leaving even a failed task behind.
    EXPECT_TRUE (f.hub.tasks.empty());
}

TEST (Jobs, LaunchOpensTheApplicationOfTheReceipt)
{
    PipelineFixture f;
    // An application bundle is a folder, so an empty one in the temporary home is enough to be
    // found.
    const auto app = f.home.path().getChildFile ("Applications/Alpha.app");
    app.createDirectory();
    hub::Receipt receipt;
    receipt.product = "alpha";
    receipt.version = "1.0";
    receipt.components.set ("app", app.getFullPathName());
    f.addProduct ("alpha", "Alpha").receipt = receipt;
    // Alpha already holds its own copy of the receipt, so clearing the components here affects
    // beta alone.
    receipt.components.clear();
    f.addProduct ("beta", "Beta").receipt = receipt; // nothing to open

    f.hub.launch ("alpha");
    f.hub.launch ("beta");
    // Beta is passed over silently: a receipt without an application is no failure and gives no
    // notice.
    EXPECT_EQ (f.opened, juce::Array<juce::File> ({ app }));
    EXPECT_TRUE (f.hub.notices.isEmpty());

    f.launchWorks = false;
    f.hub.launch ("alpha");
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "! Alpha could not be started." }));
}

namespace
{
/** Runners that hold their jobs, as the administrator prompt does, until the gate opens. They
    share nothing with the Hub, as the real runner shares nothing. */
struct Gate
{
    // Called on the threads of the jobs. It counts itself in, blocks until open is called, counts
    // itself out, and then reports success for every item.
    hub::platform::JobResult run (const juce::Array<hub::platform::JobItem>& items)
    {
        std::unique_lock<std::mutex> guard (lock);
        ++entered;
        changed.notify_all();
        // Waiting with the condition means that a runner arriving after open goes straight
        // through. The gate is never closed again.
        changed.wait (guard, [this] { return opened; });
        ++returned;
        changed.notify_all();

        hub::platform::JobResult result { true, {}, {} };
        // One 0 for each item, since a missing code would count as a failure.
        result.codes.insertMultiple (0, 0, items.size());
        return result;
    }

    void open()
    {
        const std::lock_guard<std::mutex> guard (lock);
        opened = true;
        changed.notify_all();
    }

    // The count is taken by reference because it has to be read again under the lock after every
    // change; a copy would stay at its first value. Gives false after 20 seconds, so a job that
    // hangs fails the test instead of blocking it.
    bool waitUntil (const int& count, int wanted)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (20), [&] { return count >= wanted; });
    }

    // Guards opened, entered and returned, which the test and the job threads share.
    std::mutex lock;
    std::condition_variable changed;
    bool opened = false;
    int entered = 0;
    int returned = 0;
};
} // namespace

TEST (Jobs, AQuitDuringAJobAndTheManagersUpdateRecordsWhatComesInTimeAndLeavesNoThreadBehind)
{
    for (const bool inTime : { true, false })
    {
        SCOPED_TRACE (inTime ? "the job reports soon after the quit" : "the job outlasts the quit");
        // A new home for each round, so that the record written in the first cannot be found in
        // the second.
        vandrell::test::TempHome home;
        // Shared, because a runner may still be inside the gate after the Hub and its jobRunner
        // are gone. The lambda below holds its own reference for the same reason.
        const auto gate = std::make_shared<Gate>();

        {
            auto hub = std::make_unique<hub::Hub> (std::make_unique<vandrell::test::FakeSessionStore>());
            hub->jobRunner = [gate] (const juce::Array<hub::platform::JobItem>& items, const hub::platform::JobProgress&)
            { return gate->run (items); };

            hub::Product product;
            product.code = "alpha";
            product.name = "Alpha";
            product.release = hub::Release();
            product.release->version = "1.2.0";
            hub->products.add (product);

            for (const auto& [code, update] : { std::pair<const char*, bool> { "alpha", false }, { "vandrell-audio-manager", true } })
            {
                Task task;
                task.product = code;
                task.version = "1.2.0";
                // Repeating "ab" 32 times gives 64 hex digits, the length of a SHA-256.
                task.sha256 = juce::String::repeatedString ("ab", 32);
                task.file = home.path().getChildFile (juce::String (code) + ".pkg");
                task.hubUpdate = update;
                task.state = Task::ready;
                hub->tasks[code] = task;
            }

            hub->maybeRunJob();
            // The manager's own update does not wait for its turn behind the install. Both runners
            // have to be inside the gate at once, or entered would never reach 2.
            hub->startHubUpdate ("vandrell-audio-manager");
            ASSERT_TRUE (gate->waitUntil (gate->entered, 2)) << "both jobs are at their prompt";

            std::thread answer;
            // The gate has to be opened from another thread, because this one is inside
            // hub.reset() by then. The 300 ms let the quit begin first.
            if (inTime)
                answer = std::thread ([gate]
                                      {
                                          juce::Thread::sleep (300);
                                          gate->open();
                                      });

            // In the first round the destructor has to wait long enough to take in the result. In
            // the second nobody opens the gate until later, so it has to give up waiting and
            // return by itself.
            hub.reset();

            // A std::thread that is destroyed while still joinable ends the program.
            if (answer.joinable())
                answer.join();
        }

        // A job that outlasted the quit ends later on its own; its report finds nobody.
        gate->open();
        // Both runners have to be out before the round ends. The pumping then delivers whatever
        // they posted, while the Hub it was meant for no longer exists.
        ASSERT_TRUE (gate->waitUntil (gate->returned, 2));
        vandrell::test::pumpFor (200);

        // A second Hub shows what reached the disk: alpha is recorded if the job reported in time,
        // and otherwise not at all.
        const hub::Hub next (std::make_unique<vandrell::test::FakeSessionStore>());
        EXPECT_EQ (next.hubInstalls.count ("alpha"), inTime ? 1u : 0u);
    }
}
