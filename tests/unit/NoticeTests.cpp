/*
 * Checks how the hub reports to the user and which links and pages it acts on. The fixture gives
 * each test a temporary home, a logger that keeps its lines, a hub with a fake session store and
 * an opener that records addresses instead of starting a browser. Tests call the hub directly and
 * read its state. Only the checks for change messages run the message loop, so a refresh that was
 * started can still be seen in busyCount.
 */
#include "hub/Browser.h"
#include "hub/Hub.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/Pump.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** Keeps every log line written while it is the current logger. */
class LogLines final : public juce::Logger
{
public:
    LogLines() { juce::Logger::setCurrentLogger (this); }
    // JUCE keeps a plain pointer to the current logger and does not own it, so it has to be
    // cleared before this object goes away.
    ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

// Listens to a broadcaster for as long as it lives. Change messages are delivered later through
// the message loop, and several sent in a row may be merged into one, so tests ask whether one
// came and not how many.
class ChangeCount final : public juce::ChangeListener
{
public:
    explicit ChangeCount (juce::ChangeBroadcaster& b)
        : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCount() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers the pending change message and answers whether one came. */
    bool arrived()
    {
        // Forgets callbacks that were already delivered; a message still pending from before this
        // call does count.
        count = 0;
        return vandrell::test::pumpUntil ([this]
                                          { return count > 0; },
                                          1000);
    }

    // Has to outlive this object, whose destructor still uses it. The tests keep to that with a
    // local ChangeCount on the fixture's hub.
    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

class HubNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The opener is global and captures this fixture, so TearDown replaces it before the
        // fixture is destroyed.
        hub::browser::setOpener ([this] (const juce::URL& url)
                                 {
                                     opened.add (url.toString (true));
                                     return true; });
    }

    void TearDown() override { hub::browser::setOpener ({}); }

    // The order of these members matters: the home and the logger exist before the hub is built
    // and are destroyed after it.
    vandrell::test::TempHome home;
    LogLines log;
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore>() };
    juce::StringArray opened;
};

TEST_F (HubNotices, KeepTheNewestFourAndLogErrorsWithAMark)
{
    ChangeCount changes (hub);
    for (int i = 1; i <= 5; ++i)
        hub.notify ("notice " + juce::String (i), i == 2);

    // Five notices with the ids 1 to 5 were sent, so the first was pushed out and 2 to 5 remain.
    // The log below still holds the first one.
    ASSERT_EQ (hub.notices.size(), 4);
    EXPECT_EQ (hub.notices.getFirst().id, 2);
    EXPECT_EQ (hub.notices.getFirst().text, "notice 2");
    EXPECT_TRUE (hub.notices.getFirst().isError);
    EXPECT_EQ (hub.notices.getLast().id, 5);
    EXPECT_EQ (hub.nextNoticeId, 6);
    EXPECT_TRUE (changes.arrived());

    EXPECT_TRUE (log.lines.contains ("notice 1"));
    EXPECT_TRUE (log.lines.contains ("! notice 2"));

    hub.dismissNotice (1); // pushed out already
    EXPECT_EQ (hub.notices.size(), 4);
    // Dismissing an id that is no longer there changes no notice, but a change message is sent all
    // the same.
    EXPECT_TRUE (changes.arrived());

    hub.dismissNotice (3);
    ASSERT_EQ (hub.notices.size(), 3);
    // The ids 2, 4 and 5 are left, so position 1 now holds 4.
    EXPECT_EQ (hub.notices[1].id, 4);

    hub.notify ("later", false);
    // Ids are counted on and not derived from the size of the list: three notices were left, yet
    // the next id is 6.
    EXPECT_EQ (hub.notices.getLast().id, 6);
}

struct LinkCase
{
    const char* link;
    const char* focus;
};

class HubLinks : public HubNotices,
                 public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P (HubLinks, AskTheViewsForTheNamedProduct)
{
    const auto& c = GetParam();
    ChangeCount changes (hub);
    hub.handleLink (c.link);

    // takeFocusRequest gives the product code that was read from the link, while the log keeps the
    // link as it came in.
    EXPECT_EQ (hub.takeFocusRequest(), juce::String (c.focus));
    EXPECT_TRUE (log.lines.contains ("Link: " + juce::String (c.link)));
    EXPECT_EQ (hub.busyCount, 0) << "nobody is signed in, so nothing is refreshed";
    EXPECT_TRUE (changes.arrived());
}

// Scheme and action match in any case, but capitals in the code are dropped, not lowered:
// "Pro-Amp" becomes "ro-mp". Slashes go too, so "pro/amp" gives "proamp". Text before the scheme
// and an action other than "open" are accepted, as the last row shows.
const LinkCase linkCases[] = {
    { "vandrell://open/pro-amp-2/", "pro-amp-2" },
    { "VANDRELL://Open/Pro-Amp", "ro-mp" },
    { "vandrell://", "" },
    { "vandrell://open", "" },
    { "vandrell://open/pro/amp", "proamp" },
    { "vandrell://open///", "" },
    { "https://example.com/pro-amp", "" },
    { "see vandrell://show/verb-1", "verb-1" },
};

INSTANTIATE_TEST_SUITE_P (Table, HubLinks, ::testing::ValuesIn (linkCases));

TEST_F (HubNotices, LinkWhileSignedInRefreshes)
{
    hub.phase = hub::Hub::Phase::signedIn;
    hub.handleLink ("vandrell://open/pro-amp");
    // Read without running the message loop, so the refresh that the link started is still counted
    // as busy.
    EXPECT_EQ (hub.busyCount, 1);
    EXPECT_EQ (hub.focusRequest, "pro-amp");
}

TEST_F (HubNotices, OnlyPagesOfTheMakersSiteAreOpened)
{
    // Accepted are https addresses, in any case, on the maker's host or a subdomain of it. The
    // rest fail on the scheme, on a host that merely begins or ends like the real one, or on a
    // user name before the host.
    EXPECT_TRUE (hub::Hub::openSite ("https://vandrell-audio.test/products/pro-amp"));
    EXPECT_TRUE (hub::Hub::openSite ("HTTPS://shop.vandrell-audio.test/"));
    EXPECT_FALSE (hub::Hub::openSite ("http://vandrell-audio.test/"));
    EXPECT_FALSE (hub::Hub::openSite ("https://evilvandrell-audio.test/"));
    EXPECT_FALSE (hub::Hub::openSite ("https://vandrell-audio.test.example.com/"));
    EXPECT_FALSE (hub::Hub::openSite ("https://user@vandrell-audio.test/"));
    EXPECT_FALSE (hub::Hub::openSite ("file:///etc/passwd"));
    EXPECT_EQ (opened.size(), 2);

    opened.clear();
    hub::Product good, foreign;
    good.code = "pro-amp";
    good.url = "https://vandrell-audio.test/pro-amp";
    foreign.code = "verb";
    foreign.url = "https://example.com/verb";
    hub.products = { good, foreign };

    hub.openProductPage ("verb");
    hub.openProductPage ("missing");
    hub.openProductPage ("pro-amp");
    EXPECT_EQ (opened, juce::StringArray { "https://vandrell-audio.test/pro-amp" });

    opened.clear();
    // Without a link from the account the standard page is opened, then the given one. A foreign
    // link opens nothing and does not fall back to the standard page, hence two addresses after
    // three calls.
    hub.openAccountPage();
    hub.accountLink = "https://vandrell-audio.test/me";
    hub.openAccountPage();
    hub.accountLink = "https://example.com/me";
    hub.openAccountPage();
    EXPECT_EQ (opened, (juce::StringArray { "https://vandrell-audio.test/account", "https://vandrell-audio.test/me" }));
}

TEST_F (HubNotices, ShowingTheWindowRefreshesOnceAfterAMinuteWithoutSync)
{
    hub.phase = hub::Hub::Phase::signedIn;
    // In seconds, the unit of lastSync.
    const auto now = juce::Time::currentTimeMillis() / 1000;

    hub.lastSync = now - 30;
    hub.setWindowVisible (true);
    EXPECT_EQ (hub.busyCount, 0) << "synced half a minute ago";
    hub.setWindowVisible (false);

    hub.lastSync = now - 61;
    hub.setWindowVisible (true);
    // The window is visible already, so this second call is no new showing and starts nothing.
    hub.setWindowVisible (true);
    EXPECT_EQ (hub.busyCount, 1);
    EXPECT_TRUE (hub.windowVisible);

    // Shown again while that refresh is still on its way: one more follows it, none beside it.
    hub.setWindowVisible (false);
    EXPECT_FALSE (hub.windowVisible);
    hub.setWindowVisible (true);
    EXPECT_EQ (hub.busyCount, 1);
    EXPECT_TRUE (hub.refreshAgain);
}
} // namespace
