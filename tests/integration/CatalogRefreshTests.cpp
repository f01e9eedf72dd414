// The catalog refresh against the reference server: what the request carries, how the answer
// meets the receipts on disk, and the library cache.
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/MacHost.h"
#include "tests/support/Pump.h"
#include "tests/support/ReferenceServer.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using vandrell::test::pumpUntil;
using vandrell::test::ReferenceServer;

class CatalogRefresh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start()) << server.problem();
        server.clearFaults();

        // A stored session, as an earlier run leaves it.
        const auto token = server.signIn ("library@example.test", hub.machineId);
        ASSERT_TRUE (token.isNotEmpty());
        hub::secure::save ({ token, "library@example.test" }, store());
    }

    vandrell::test::FakeSessionStore& store() { return fakeStore; }

    std::unique_ptr<hub::Hub> start()
    {
        auto h = std::make_unique<hub::Hub> (std::make_unique<vandrell::test::FakeSessionStore> (fakeStore.item));
        EXPECT_TRUE (pumpUntil ([&]
                                { return h->busyCount == 0; },
                                30000));
        return h;
    }

    void writeUserReceipt (const juce::String& code, const juce::String& version)
    {
        const auto folder = hub::platform::receiptFolders()[1];
        folder.createDirectory();
        folder.getChildFile (code + ".json").replaceWithText (R"({"product":")" + code + R"(","version":")" + version + R"("})");
    }

    static juce::StringArray paramsOf (const juce::var& request)
    {
        juce::StringArray params;
        for (const auto& pair : *request["params"].getArray())
            params.add (pair[0].toString() + "=" + pair[1].toString());
        return params;
    }

    ReferenceServer& server = ReferenceServer::get();
    vandrell::test::TempHome home;
    vandrell::test::FakeSessionStore fakeStore;
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore>() }; // only for its machine id
};

TEST_F (CatalogRefresh, AsksWithTheInstalledVersionsAndMergesTheReceipts)
{
    writeUserReceipt ("loom", "2.9.5");
    writeUserReceipt ("aurora", "2.0.3");
    writeUserReceipt ("loom-2", "1.0.0"); // after "loom" by code, before it by parameter name
    server.clearRequests();
    auto h = start();

    // Receipts of other tests may sit in the machine folder meanwhile: expect exactly the scan's.
    ASSERT_EQ (h->receipts.count ("aurora"), 1u);
    ASSERT_EQ (h->receipts.count ("loom"), 1u);
    juce::StringArray expected { "platform=mac", "lang=" + hub::language() };
    for (const auto& [code, receipt] : h->receipts)
        expected.add ("installed[" + code + "]=" + receipt.version);

    const auto catalogs = server.requests ("catalog");
    ASSERT_EQ (catalogs.getArray()->size(), 1);
    EXPECT_EQ (paramsOf (catalogs[0]), expected);
    EXPECT_TRUE (expected.contains ("installed[aurora]=2.0.3"));
    EXPECT_LT (expected.indexOf ("installed[aurora]=2.0.3"), expected.indexOf ("installed[loom]=2.9.5"));
    EXPECT_LT (expected.indexOf ("installed[loom]=2.9.5"), expected.indexOf ("installed[loom-2]=1.0.0"));
    ASSERT_EQ (server.requests ("account").getArray()->size(), 1);

    const auto aurora = h->product ("aurora");
    ASSERT_TRUE (aurora.has_value());
    ASSERT_TRUE (aurora->receipt.has_value());
    EXPECT_EQ (aurora->receipt->version, "2.0.3");
    EXPECT_TRUE (aurora->updateAvailable());
    EXPECT_FALSE (h->product ("tidewater")->receipt.has_value());
    EXPECT_EQ (h->account.email, "library@example.test");
    EXPECT_TRUE (h->online);

    // Without receipts the request carries the platform and the language only.
    h->receipts.clear();
    server.clearRequests();
    h->refresh();
    ASSERT_TRUE (pumpUntil ([&]
                            { return h->busyCount == 0; },
                            30000));
    EXPECT_EQ (paramsOf (server.requests ("catalog")[0]), (juce::StringArray { "platform=mac", "lang=" + hub::language() }));
}

TEST_F (CatalogRefresh, ALargeInstalledLibraryStillRefreshes)
{
    // Every installed product adds a query parameter; a few hundred of them make a request
    // line longer than servers read (8 KB is common), and the library would never refresh.
    for (const auto count : { 300, 2000 })
    {
        hub::platform::receiptFolders()[1].deleteRecursively();
        writeUserReceipt ("aurora", "2.0.3");
        for (int i = 0; i < count; ++i)
            writeUserReceipt ("studio-instrument-collection-" + juce::String (i).paddedLeft ('0', 4), "10.2." + juce::String (i));
        server.clearRequests();
        auto h = start();
        ASSERT_GE ((int) h->receipts.size(), count + 1);

        EXPECT_TRUE (h->online) << count;
        EXPECT_GT (h->lastSync, 0) << count << " installed: the catalog was not refreshed";
        ASSERT_TRUE (h->product ("aurora").has_value()) << count;
        EXPECT_TRUE (h->product ("aurora")->updateAvailable()) << count;
        EXPECT_EQ (server.requests ("account").getArray()->size(), 1) << count;

        // What fits is sent, in order of product code from the first; the rest is left out.
        const auto catalogs = server.requests ("catalog");
        ASSERT_EQ (catalogs.getArray()->size(), 1);
        EXPECT_LE (catalogs[0]["query"].toString().getNumBytesAsUTF8(), (size_t) hub::Hub::maxCatalogQueryBytes);
        juce::StringArray all { "platform=mac", "lang=" + hub::language() };
        for (const auto& [code, receipt] : h->receipts)
            all.add ("installed[" + code + "]=" + receipt.version);
        const auto params = paramsOf (catalogs[0]);
        ASSERT_GT (params.size(), 100);
        ASSERT_LT (params.size(), all.size());
        all.removeRange (params.size(), all.size());
        EXPECT_EQ (params, all);
        EXPECT_TRUE (params.contains ("installed[aurora]=2.0.3"));
    }
}

TEST_F (CatalogRefresh, CacheKeepsTheAnswerAndAFailedAccountAsNull)
{
    auto h = start();
    ASSERT_TRUE (h->catalogLoaded);

    const auto cache = juce::JSON::parse (hub::secure::libraryCacheFile().loadFileAsString());
    EXPECT_EQ (cache["catalog"]["_account"]["email"].toString(), "library@example.test");
    EXPECT_EQ (cache["account"]["email"].toString(), "library@example.test");
    EXPECT_NEAR ((double) (juce::int64) cache["saved_at"], (double) h->lastSync, 1.0) << "both are taken as the answer is applied";

    server.setFault ("account", "server-error");
    h->refresh();
    ASSERT_TRUE (pumpUntil ([&]
                            { return h->busyCount == 0; },
                            30000));
    const auto again = juce::JSON::parse (hub::secure::libraryCacheFile().loadFileAsString());
    EXPECT_TRUE (again["account"].isVoid());
    EXPECT_FALSE (again["catalog"].hasProperty ("_account"));
    EXPECT_EQ (h->account.email, "library@example.test") << "the account stays as it was";

    // A failed catalog leaves library and cache alone.
    const auto before = hub::secure::libraryCacheFile().loadFileAsString();
    const auto products = h->products.size();
    server.setFault ("catalog", "bad-gateway");
    h->refresh();
    ASSERT_TRUE (pumpUntil ([&]
                            { return h->busyCount == 0; },
                            30000));
    EXPECT_EQ (h->products.size(), products);
    EXPECT_EQ (hub::secure::libraryCacheFile().loadFileAsString(), before);
    EXPECT_TRUE (h->online);
}

TEST_F (CatalogRefresh, RefreshesNeverPileUpWhileOneIsOnItsWay)
{
    auto h = start();
    server.setFault ("catalog", "slow:1500");
    server.clearRequests();
    const auto settled = [&]
    { return pumpUntil ([&]
                        { return h->busyCount == 0; },
                        30000); };

    // Ticks of an uninstall watch with a stale library: the one refresh on its way is enough.
    h->windowVisible = true;
    h->lastSync = 0;
    for (int tick = 0; tick < 5; ++tick)
        h->timerCallback();
    ASSERT_TRUE (settled());
    EXPECT_EQ (server.requests ("catalog").size(), 1);

    // Asked for on purpose meanwhile: one more once the answer is back, not one per request.
    for (int ask = 0; ask < 5; ++ask)
        h->refresh();
    ASSERT_TRUE (settled());
    EXPECT_EQ (server.requests ("catalog").size(), 3);
}

TEST_F (CatalogRefresh, CacheThatIsNotJsonIsIgnoredAndOverwritten)
{
    hub::secure::libraryCacheFile().replaceWithText ("{\"catalog\": [");
    server.stop();
    auto h = start();
    EXPECT_EQ (h->phase, hub::Hub::Phase::signedIn);
    EXPECT_FALSE (h->catalogLoaded);
    EXPECT_FALSE (h->online);

    ASSERT_TRUE (server.start());
    // The restarted server forgot every session, so hand the Hub a new one.
    h->api.setSession (server.signIn ("library@example.test", h->machineId));
    h->refresh();
    ASSERT_TRUE (pumpUntil ([&]
                            { return h->busyCount == 0; },
                            30000));
    EXPECT_TRUE (h->catalogLoaded);
    EXPECT_TRUE (juce::JSON::parse (hub::secure::libraryCacheFile().loadFileAsString())["catalog"]["products"].isArray());
}

TEST_F (CatalogRefresh, UninstallWatchPostsTheNoticeWhenTheReceiptGoes)
{
    writeUserReceipt ("tidewater", "1.4.2");
    auto h = start();
    ASSERT_EQ (h->receipts.count ("tidewater"), 1u);

    hub::Task task;
    task.product = "tidewater";
    task.uninstall = true;
    task.state = hub::Task::uninstalling;
    h->tasks["tidewater"] = task;
    h->uninstallWatch["tidewater"] = juce::Time::getMillisecondCounterHiRes();

    hub::platform::receiptFolders()[1].getChildFile ("tidewater.json").deleteFile();
    h->lastScan = 0;
    h->timerCallback();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! h->isScanningReceipts(); }));

    ASSERT_EQ (h->notices.size(), 1);
    EXPECT_EQ (h->notices[0].text, h->product ("tidewater")->name + " was uninstalled.");
    EXPECT_FALSE (h->notices[0].isError);
    EXPECT_FALSE (h->task ("tidewater").has_value());
    EXPECT_FALSE (h->product ("tidewater")->receipt.has_value());
    EXPECT_EQ (h->getTimerInterval(), 30000);
}

TEST_F (CatalogRefresh, PagesFromTheCatalogOpenInTheSystemBrowser)
{
    vandrell::test::MacHost::usePrivateControlFolder();
    auto h = start();
    ASSERT_TRUE (h->catalogLoaded);
    const auto aurora = h->product ("aurora");
    ASSERT_TRUE (aurora.has_value());

    h->openProductPage ("aurora");
    h->openAccountPage();
    juce::StringArray expected { aurora->url, h->accountLink.isNotEmpty() ? h->accountLink : server.siteUrl() + "/account" };
    EXPECT_TRUE (pumpUntil ([&]
                            { return vandrell::test::MacHost::openedAddresses().size() >= 2; },
                            10000));

    // Each page is opened by a program of its own, so they may be recorded in either order.
    auto opened = vandrell::test::MacHost::openedAddresses();
    opened.sort (false);
    expected.sort (false);
    EXPECT_EQ (opened.joinIntoString (" "), expected.joinIntoString (" "));
}
} // namespace
