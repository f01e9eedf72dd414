#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/PrefetchedReceipts.h"
#include "hub/SecureStore.h"
#include "platform/Platform.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/PipelineFixture.h"
#include "tests/support/Pump.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using vandrell::test::pumpUntil;

namespace
{
juce::File writeUserReceipt (const juce::String& code, const juce::String& version)
{
    const auto file = hub::platform::receiptFolders()[1].getChildFile (code + ".json");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (R"({"product": ")" + code + R"(", "name": "Unit", "version": ")" + version + R"("})");
    return file;
}

hub::Receipt receiptOf (const juce::String& code, const juce::String& version)
{
    hub::Receipt r;
    r.product = code;
    r.version = version;
    return r;
}

/** A reader that holds its scan on the worker until released, then answers a fixed map;
    it gives up as soon as the scan is asked to stop. */
struct HeldReader
{
    juce::WaitableEvent started;
    juce::WaitableEvent release { true };
    std::atomic<int> calls { 0 };
    std::atomic<bool> sawStop { false };
    std::atomic<bool> onMessageThread { false };
    hub::receipts::ReceiptMap answer;

    auto reader()
    {
        return [this] (const juce::Array<juce::File>&, const juce::Array<juce::File>&, const hub::receipts::StopCheck& shouldStop)
        {
            ++calls;
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                onMessageThread = true;
            started.signal();

            while (! release.wait (5))
            {
                if (shouldStop && shouldStop())
                {
                    sawStop = true;
                    return hub::receipts::ReceiptMap();
                }
            }
            return answer;
        };
    }
};

/** Counts the change messages and what the product looked like at each. */
struct ChangeLog final : juce::ChangeListener
{
    explicit ChangeLog (hub::Hub& h) : hub (h) { hub.addChangeListener (this); }
    ~ChangeLog() override { hub.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        const auto p = hub.product (code);
        states.add (juce::String (hub.tasks.count (code) > 0 ? "task" : "no task") + ", " + (p && p->receipt ? p->receipt->version : "no receipt"));
    }

    hub::Hub& hub;
    juce::String code { "alpha" };
    juce::StringArray states;
};
} // namespace

TEST (ReceiptScan, ABackgroundScanIsAppliedLaterOnTheMessageThreadAndTicksNeverStackScans)
{
    vandrell::test::TempHome home;
    HeldReader held;
    hub::Hub hub (std::make_unique<vandrell::test::FakeSessionStore>());
    // A code of its own: the machine folder is shared with tests running alongside.
    const juce::String code = "scan-probe";
    hub::Product probe;
    probe.code = code;
    hub.products = { probe };

    held.answer[code] = receiptOf (code, "2.0");
    hub.receiptReader = held.reader();

    bool thenRan = false;
    bool attachedWhenThenRan = false;
    hub.rescanInBackground ([&]
                            {
                                thenRan = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                attachedWhenThenRan = hub.product (code)->receipt.has_value(); });
    ASSERT_TRUE (held.started.wait (10000));

    // Ticks while the scan is held: none starts another one.
    for (int i = 0; i < 3; ++i)
    {
        hub.lastScan = 0;
        hub.timerCallback();
    }
    EXPECT_EQ (held.calls.load(), 1);
    EXPECT_EQ (hub.receipts.count (code), 0u) << "nothing is applied before the result is back";
    EXPECT_FALSE (hub.product (code)->receipt.has_value());

    ChangeLog changes (hub);
    changes.code = code;
    held.release.signal();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! hub.isScanningReceipts(); }));

    EXPECT_FALSE (held.onMessageThread.load()) << "the folders are read on the worker";
    EXPECT_EQ (held.calls.load(), 1);
    EXPECT_TRUE (thenRan);
    EXPECT_TRUE (attachedWhenThenRan);
    EXPECT_EQ (hub.receipts.size(), 1u);
    EXPECT_EQ (hub.product (code)->receipt->version, "2.0");
    EXPECT_EQ (changes.states, juce::StringArray ("no task, 2.0"));

    // The same receipts again change nothing, so the library is not rebuilt every half minute.
    held.answer = hub.receipts;
    hub.rescanInBackground();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! hub.isScanningReceipts(); }));
    EXPECT_EQ (changes.states.size(), 1);
}

TEST (ReceiptScan, AScanReadBeforeTheReceiptsWereRecordedHereIsDropped)
{
    vandrell::test::TempHome home;
    HeldReader held;
    hub::Hub hub (std::make_unique<vandrell::test::FakeSessionStore>());
    const auto realReader = hub.receiptReader;

    // An old view of the folders, still on its way when the new receipt is read here.
    hub.receiptReader = held.reader();
    hub.lastScan = 0;
    hub.timerCallback();
    ASSERT_TRUE (held.started.wait (10000));

    hub.receiptReader = realReader;
    writeUserReceipt ("alpha", "1.0");
    hub.rescanInstalled();
    ASSERT_EQ (hub.receipts.count ("alpha"), 1u);

    held.release.signal();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! hub.isScanningReceipts(); }));
    EXPECT_EQ (hub.receipts.count ("alpha"), 1u);
}

TEST (ReceiptScan, AnInstallFinishingWhileATickScanIsOnItsWayIsNotUndone)
{
    vandrell::test::PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha");
    const auto realReader = f.hub.receiptReader;

    // The tick's scan reads the folders before the installer has written its receipt.
    HeldReader held;
    f.hub.receiptReader = held.reader();
    f.hub.lastScan = 0;
    f.hub.timerCallback();
    ASSERT_TRUE (held.started.wait (10000));
    f.hub.receiptReader = realReader;

    const auto runner = f.hub.jobRunner;
    f.hub.jobRunner = [runner] (const juce::Array<hub::platform::JobItem>& items, const hub::platform::JobProgress& progress)
    {
        writeUserReceipt ("alpha", "1.2.0");
        return runner (items, progress);
    };

    ChangeLog changes (f.hub);
    f.hub.maybeRunJob();
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.recordedJobs().size() == 1; }));
    // Let the job's end reach the message thread while the old scan still holds on.
    vandrell::test::pumpFor (200);
    EXPECT_TRUE (f.hub.jobRunning) << "the job ends only once its receipts are read";
    EXPECT_EQ (f.hub.tasks.count ("alpha"), 1u) << "the task stays until the receipt replaces it";

    held.release.signal();
    ASSERT_TRUE (f.waitForJob());
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! f.hub.isScanningReceipts(); }));

    ASSERT_TRUE (f.hub.product ("alpha")->receipt.has_value());
    EXPECT_EQ (f.hub.product ("alpha")->receipt->version, "1.2.0");
    EXPECT_FALSE (f.hub.task ("alpha").has_value());
    EXPECT_EQ (f.noticeTexts(), juce::StringArray ({ "Alpha 1.2.0 is installed." }));

    // Whatever the views saw, the task never went before its receipt came.
    EXPECT_FALSE (changes.states.contains ("no task, no receipt")) << changes.states.joinIntoString (" | ").toStdString();
    EXPECT_EQ (changes.states.strings.getLast(), "no task, 1.2.0");
}

TEST (ReceiptScan, AHubThatGoesAwayStopsItsScanAndNoResultReachesWhatTakesItsPlace)
{
    vandrell::test::TempHome home;
    std::optional<hub::Hub> place;

    // A scan still reading: the Hub's end stops it rather than waiting for it.
    {
        place.emplace (std::make_unique<vandrell::test::FakeSessionStore>());
        HeldReader held;
        place->receiptReader = held.reader();
        place->rescanInBackground();
        ASSERT_TRUE (held.started.wait (10000));
        place.reset();
        EXPECT_TRUE (held.sawStop.load());
    }

    // A scan whose result is already posted: it must not land on a new Hub in the same place,
    // which would take a dead Hub's receipts for its own.
    {
        place.emplace (std::make_unique<vandrell::test::FakeSessionStore>());
        HeldReader held;
        held.answer["ghost"] = receiptOf ("ghost", "1.0");
        held.release.signal();
        place->receiptReader = held.reader();
        place->rescanInBackground();
        ASSERT_TRUE (held.started.wait (10000));
        juce::Thread::sleep (200); // the worker posts right after reading
        const auto* before = &*place;
        place.reset();

        place.emplace (std::make_unique<vandrell::test::FakeSessionStore>());
        ASSERT_EQ (&*place, before);
        vandrell::test::pumpFor (200);
        EXPECT_EQ (place->receipts.count ("ghost"), 0u);
        EXPECT_FALSE (place->isScanningReceipts());
    }
}

namespace
{
/** A signed-in start with this product in the cached library. */
struct CachedStart
{
    explicit CachedStart (const juce::String& code)
    {
        const auto cache = hub::secure::libraryCacheFile();
        cache.getParentDirectory().createDirectory();
        cache.replaceWithText (R"({"catalog":{"products":[{"code":")" + code
                               + R"(","slug":"a","name":"Early Product","type":"plugin","status":"live","kind":"Reverb","accent":"#336699"}]},"account":null,"saved_at":1})");
    }

    std::unique_ptr<hub::Hub> start (std::unique_ptr<hub::PrefetchedReceipts> early)
    {
        const auto session = "{\"token\": \"" + juce::String (hub::config::sessionTokenPrefix) + "abc\", \"email\": \"ann@example.test\"}";
        using Store = vandrell::test::FakeSessionStore;
        return std::make_unique<hub::Hub> (std::make_unique<Store> (std::make_shared<Store::Item> (Store::Item { session })),
                                           std::make_unique<hub::PrefetchedLibrary>(),
                                           std::move (early));
    }
};
} // namespace

TEST (ReceiptScan, TheStartsScanReadOnTheEarlyWorkerIsInTheFirstStateTheViewsRead)
{
    vandrell::test::TempHome home;
    const juce::String code = "early-probe";
    writeUserReceipt (code, "1.4.0");
    CachedStart start (code);

    std::atomic<bool> onMessageThread { true };
    auto early = std::make_unique<hub::PrefetchedReceipts> (hub::platform::receiptFolders(), hub::platform::programFolders(), [&] (const auto& folders, const auto& roots, const auto& shouldStop)
                                                            {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        return hub::receipts::scan (folders, roots, shouldStop); });

    // Nothing pumped: this is what the first paint of the library reads.
    const auto hub = start.start (std::move (early));
    ASSERT_EQ (hub->phase, hub::Hub::Phase::signedIn);
    const auto state = hub->stateOf (code);
    EXPECT_TRUE (state.installed);
    EXPECT_EQ (state.standing, hub::ProductState::Standing::installed);
    ASSERT_TRUE (hub->product (code).has_value());
    ASSERT_TRUE (hub->product (code)->receipt.has_value());
    EXPECT_EQ (hub->product (code)->receipt->version, "1.4.0");
    EXPECT_FALSE (onMessageThread.load()) << "the folders were read on the worker";
    EXPECT_FALSE (hub->isScanningReceipts());
}

TEST (ReceiptScan, AStartScanOfOtherFoldersOrOlderThanAScanHereIsNotTaken)
{
    vandrell::test::TempHome home;
    const juce::String code = "early-probe";
    writeUserReceipt (code, "2.0.0");
    CachedStart start (code);

    // Read for folders the Hub does not use (the environment changed in between): the Hub
    // reads its own, and what the worker found never shows.
    const auto elsewhere = juce::File::createTempFile ("receipts");
    elsewhere.createDirectory();
    elsewhere.getChildFile (code + ".json").replaceWithText (R"({"product": ")" + code + R"(", "name": "Unit", "version": "1.0.0"})");
    {
        const auto hub = start.start (std::make_unique<hub::PrefetchedReceipts> (juce::Array<juce::File> { elsewhere }, hub::platform::programFolders()));
        ASSERT_TRUE (hub->product (code)->receipt.has_value());
        EXPECT_EQ (hub->product (code)->receipt->version, "2.0.0");
    }
    elsewhere.deleteRecursively();

    // Taken once: what it read is older than any scan after it, so a second take gives nothing.
    hub::PrefetchedReceipts early (hub::platform::receiptFolders(), hub::platform::programFolders());
    const auto first = early.take (hub::platform::receiptFolders(), hub::platform::programFolders());
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->at (code).version, "2.0.0");
    EXPECT_FALSE (early.take (hub::platform::receiptFolders(), hub::platform::programFolders()).has_value());
}
