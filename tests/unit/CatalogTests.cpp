#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/Pump.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
juce::int64 nowSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}

hub::Receipt receipt (const juce::String& code, const juce::String& version)
{
    hub::Receipt r;
    r.product = code;
    r.version = version;
    return r;
}

class HubCatalog : public ::testing::Test
{
protected:
    void TearDown() override { hub::setLanguage ("auto"); }

    vandrell::test::TempHome home;
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore>() };
};

const char* const catalogText = R"({
  "products": [
    { "code": "pro-amp", "slug": "pro-amp-slug", "type": "app", "status": "hidden", "name": "Pro Amp",
      "full_name": "Pro Amp Suite", "kind": "Amp", "summary": "Loud.", "image": "https://vandrell-audio.test/p.png",
      "url": "https://vandrell-audio.test/pro-amp", "current_major": 3, "accent": "#1a2B3c",
      "category": { "key": "amps", "name": "Amps" },
      "release": { "version": "3.1", "major": 3, "date": "2024-05-01", "published": false, "notes": ["One", 2],
                   "file": { "name": "Pro Amp 3.1.pkg", "sha256": "ab", "size": 123456789012 } } },
    { "code": "Bad-Code", "name": "dropped" },
    { "name": "no code" },
    { "code": "verb", "accent": "#abc", "category": "not an object", "release": "not an object" },
    { "code": "delay", "accent": "1a2b3c4", "release": { "version": "1.0" } },
    "not an object"
  ],
  "hub": { "version": "1.0.0.5", "code": "manager" },
  "links": { "account": "https://vandrell-audio.test/me", "support": "https://vandrell-audio.test/help" }
})";

TEST_F (HubCatalog, AppliesEveryFieldAndDropsBadCodes)
{
    hub.receipts["verb"] = receipt ("verb", "1.0");
    hub.hubInstalls["delay"] = "cd";

    hub.applyCatalog (juce::JSON::parse (catalogText));

    ASSERT_EQ (hub.products.size(), 3);
    EXPECT_TRUE (hub.catalogLoaded);

    const auto& amp = hub.products[0];
    EXPECT_EQ (amp.code, "pro-amp");
    EXPECT_EQ (amp.slug, "pro-amp-slug");
    EXPECT_EQ (amp.type, "app");
    EXPECT_EQ (amp.status, hub::Product::Status::hidden);
    EXPECT_EQ (amp.fullName, "Pro Amp Suite");
    EXPECT_EQ (amp.kind, "Amp");
    EXPECT_EQ (amp.summary, "Loud.");
    EXPECT_EQ (amp.image, "https://vandrell-audio.test/p.png");
    EXPECT_EQ (amp.currentMajor, 3);
    EXPECT_EQ (amp.accent, juce::Colour (0xff1a2b3c));
    EXPECT_EQ (amp.categoryKey, "amps");
    EXPECT_EQ (amp.categoryName, "Amps");
    ASSERT_TRUE (amp.release.has_value());
    EXPECT_EQ (amp.release->version, "3.1");
    EXPECT_EQ (amp.release->major, 3);
    EXPECT_EQ (amp.release->date, "2024-05-01");
    EXPECT_FALSE (amp.release->published);
    EXPECT_EQ (amp.release->notes, (juce::StringArray { "One", "2" }));
    EXPECT_EQ (amp.release->fileName, "Pro Amp 3.1.pkg");
    EXPECT_EQ (amp.release->sha256, "ab");
    EXPECT_EQ (amp.release->size, 123456789012);
    EXPECT_FALSE (amp.receipt.has_value());

    const auto& verb = hub.products[1];
    EXPECT_EQ (verb.accent, hub::Product().accent);
    EXPECT_EQ (verb.currentMajor, 1);
    EXPECT_TRUE (verb.categoryKey.isEmpty());
    EXPECT_FALSE (verb.release.has_value());
    ASSERT_TRUE (verb.receipt.has_value());
    EXPECT_EQ (verb.receipt->version, "1.0");

    const auto& delay = hub.products[2];
    EXPECT_EQ (delay.accent, hub::Product().accent);
    ASSERT_TRUE (delay.release.has_value());
    EXPECT_EQ (delay.release->major, 1);
    EXPECT_TRUE (delay.release->published);
    EXPECT_EQ (delay.hubSha256, "cd");

    EXPECT_EQ (hub.availableHubVersion, "1.0.0.5");
    EXPECT_EQ (hub.hubProductCode, "manager");
    EXPECT_EQ (hub.accountLink, "https://vandrell-audio.test/me");
    EXPECT_EQ (hub.supportLink, "https://vandrell-audio.test/help");
    EXPECT_EQ (hub.downloadsLink, "");
}

TEST_F (HubCatalog, ReadsEachStatusOnce)
{
    using Status = hub::Product::Status;
    const std::pair<const char*, Status> cases[] = {
        { R"("status": "coming-soon")", Status::comingSoon },
        { R"("status": "hidden")", Status::hidden },
        { R"("status": "available")", Status::available },
        { R"("status": "Coming-Soon")", Status::available },
        { R"("status": "retired")", Status::available },
        { R"("status": 3)", Status::available },
        { R"("name": "no status")", Status::available },
    };

    for (const auto& [member, status] : cases)
    {
        hub.applyCatalog (juce::JSON::parse (juce::String (R"({"products": [{"code": "alpha", )") + member + "}]}"));
        ASSERT_EQ (hub.products.size(), 1) << member;
        EXPECT_EQ (hub.products[0].status, status) << member;
    }
}

TEST_F (HubCatalog, AnEmptyCatalogEmptiesTheLibraryAndTheManagersEntry)
{
    hub.applyCatalog (juce::JSON::parse (catalogText));
    hub.applyCatalog (juce::JSON::parse (juce::String (R"({"hub":{"version":")") + hub::config::version + R"(","code":"Manager"}})"));

    EXPECT_TRUE (hub.products.isEmpty());
    EXPECT_TRUE (hub.catalogLoaded);
    EXPECT_EQ (hub.availableHubVersion, "") << "the running version is not newer than itself";
    EXPECT_EQ (hub.hubProductCode, "");
    EXPECT_EQ (hub.accountLink, "");

    hub.availableHubVersion = "9";
    hub.applyCatalog (juce::JSON::parse (R"({"hub":"1.2"})"));
    EXPECT_EQ (hub.availableHubVersion, "");
}

TEST_F (HubCatalog, AccountOnlyFromAnObject)
{
    hub.applyAccount (juce::JSON::parse (R"({"email":"a@b.test","name":"Ann","language":"pl","staff":true})"));
    EXPECT_EQ (hub.account.email, "a@b.test");
    EXPECT_EQ (hub.account.name, "Ann");
    EXPECT_EQ (hub.account.language, "pl");
    EXPECT_TRUE (hub.account.staff);

    hub.applyAccount (juce::var());
    hub.applyAccount (juce::JSON::parse ("[1]"));
    EXPECT_EQ (hub.account.email, "a@b.test");

    hub.applyAccount (juce::JSON::parse (R"({"email":"c@d.test"})"));
    EXPECT_EQ (hub.account.name, "");
    EXPECT_FALSE (hub.account.staff);
}

TEST_F (HubCatalog, CacheIsOneLineAndRoundTrips)
{
    const auto catalog = juce::JSON::parse (catalogText);
    const auto account = juce::JSON::parse (R"({"email":"a@b.test","name":"Ann"})");
    hub::Hub::saveCache (catalog, account);

    const auto text = hub::secure::libraryCacheFile().loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    const auto saved = juce::JSON::parse (text);
    EXPECT_NEAR ((double) (juce::int64) saved["saved_at"], (double) nowSeconds(), 5.0);
    EXPECT_EQ (juce::JSON::toString (saved["catalog"], true), juce::JSON::toString (catalog, true));

    hub.loadCache();
    EXPECT_EQ (hub.products.size(), 3);
    EXPECT_EQ (hub.account.name, "Ann");
    EXPECT_EQ (hub.lastSync, (juce::int64) saved["saved_at"]);

    hub::Hub::saveCache (catalog, juce::var());
    EXPECT_TRUE (juce::JSON::parse (hub::secure::libraryCacheFile().loadFileAsString())["account"].isVoid());
}

TEST_F (HubCatalog, CacheSavedInTheFutureCountsAsSavedNow)
{
    hub::secure::libraryCacheFile().getParentDirectory().createDirectory();
    hub::secure::libraryCacheFile().replaceWithText (R"({"catalog":{"products":[]},"account":null,"saved_at":99999999999})");
    hub.loadCache();
    EXPECT_TRUE (hub.catalogLoaded);
    EXPECT_NEAR ((double) hub.lastSync, (double) nowSeconds(), 5.0);
}

TEST_F (HubCatalog, CacheThatIsNotJsonIsIgnored)
{
    hub::secure::libraryCacheFile().getParentDirectory().createDirectory();
    hub::secure::libraryCacheFile().replaceWithText ("{\"catalog\": {\"products\": [");
    hub.loadCache();
    EXPECT_FALSE (hub.catalogLoaded);
    EXPECT_EQ (hub.lastSync, 0);
}

//==============================================================================
TEST_F (HubCatalog, TimerFinishesWatchedUninstallsAndSetsItsPace)
{
    hub::Product verb;
    verb.code = "verb";
    verb.name = "Verb Deluxe";
    hub.products = { verb };
    hub.lastScan = nowSeconds(); // no rescan during this test: the receipts are ours
    const auto now = juce::Time::getMillisecondCounterHiRes();

    hub.receipts["verb"] = receipt ("verb", "1.0");
    hub.receipts["delay"] = receipt ("delay", "1.0");
    hub.uninstallWatch = { { "verb", now }, { "delay", now - 181000.0 } };
    hub.tasks["verb"].product = "verb";
    hub.tasks["delay"].product = "delay";

    hub.timerCallback();
    ASSERT_EQ (hub.notices.size(), 1);
    EXPECT_EQ (hub.notices[0].text, "The uninstaller of delay did not finish. Check the Applications folder and the plug-in folders in Finder.");
    EXPECT_TRUE (hub.notices[0].isError);
    EXPECT_EQ (hub.tasks.count ("delay"), 0u);
    EXPECT_EQ (hub.getTimerInterval(), 2000) << "verb is still being watched";

    hub.receipts.erase ("verb");
    hub.timerCallback();
    ASSERT_EQ (hub.notices.size(), 2);
    EXPECT_EQ (hub.notices[1].text, "Verb Deluxe was uninstalled.");
    EXPECT_FALSE (hub.notices[1].isError);
    EXPECT_TRUE (hub.tasks.empty());
    EXPECT_TRUE (hub.uninstallWatch.empty());
    EXPECT_EQ (hub.getTimerInterval(), 30000);
}

TEST_F (HubCatalog, TimerRescansOnlyOutsideJobsAndAfterHalfAMinute)
{
    hub.receipts["ghost"] = receipt ("ghost", "1.0");

    hub.lastScan = nowSeconds() - 10;
    hub.timerCallback();
    EXPECT_FALSE (hub.isScanningReceipts()) << "scanned ten seconds ago";

    hub.lastScan = 0;
    hub.jobRunning = true;
    hub.timerCallback();
    EXPECT_FALSE (hub.isScanningReceipts()) << "a job is running";

    hub.jobRunning = false;
    hub.timerCallback();
    EXPECT_TRUE (hub.isScanningReceipts());
    EXPECT_GE (hub.lastScan, nowSeconds() - 5);
    ASSERT_TRUE (vandrell::test::pumpUntil ([this]
                                            { return ! hub.isScanningReceipts(); }));
    EXPECT_EQ (hub.receipts.count ("ghost"), 0u);
}

TEST_F (HubCatalog, TimerRefreshesAVisibleWindowAndExpiresNoticesOnlyWhileSignedIn)
{
    hub.lastScan = nowSeconds();
    hub.notify ("old", false);
    hub.notify ("new", false);
    hub.notices.getReference (0).time -= 9500.0;

    hub.windowVisible = true;
    hub.timerCallback();
    EXPECT_EQ (hub.notices.size(), 2) << "signed out: notices wait to be dismissed";
    EXPECT_EQ (hub.busyCount, 0);

    hub.phase = hub::Hub::Phase::signedIn;
    hub.lastSync = nowSeconds() - 200;
    hub.timerCallback();
    ASSERT_EQ (hub.notices.size(), 1);
    EXPECT_EQ (hub.notices[0].text, "new");
    EXPECT_EQ (hub.busyCount, 0) << "synced less than five minutes ago";

    hub.lastSync = nowSeconds() - 300;
    hub.windowVisible = false;
    hub.timerCallback();
    EXPECT_EQ (hub.busyCount, 0) << "a hidden window never polls";

    hub.windowVisible = true;
    hub.timerCallback();
    EXPECT_EQ (hub.busyCount, 1);
}

//==============================================================================
TEST_F (HubCatalog, SavingSettingsAppliesLanguageAndLoginItem)
{
    hub.settings.language = "pl";
    hub.settings.launchAtLogin = false;
    hub.saveSettings();
    EXPECT_EQ (hub::language(), "pl");
    EXPECT_EQ (hub::Settings::load().language, "pl");
    EXPECT_FALSE (hub::platform::launchAgentFile().exists());

    hub.settings.launchAtLogin = true;
    hub.saveSettings();
    EXPECT_TRUE (hub::platform::launchAgentFile().existsAsFile());
}

TEST_F (HubCatalog, InstalledByHubRecordIsSortedAndSurvivesAReload)
{
    hub.hubInstalls = { { "verb", "bb" }, { "amp", "aa" } };
    hub.saveHubInstalls();

    const auto file = hub::platform::dataFolder().getChildFile ("installed-by-hub.json");
    const auto text = file.loadFileAsString();
    EXPECT_LT (text.indexOf ("\"amp\""), text.indexOf ("\"verb\""));
    EXPECT_TRUE (text.contains ("\r\n"));

    hub::Hub again { std::make_unique<vandrell::test::FakeSessionStore>() };
    EXPECT_EQ (again.hubInstalls, hub.hubInstalls);

    file.replaceWithText ("[\"amp\"]");
    hub::Hub malformed { std::make_unique<vandrell::test::FakeSessionStore>() };
    EXPECT_TRUE (malformed.hubInstalls.empty());
}
} // namespace
