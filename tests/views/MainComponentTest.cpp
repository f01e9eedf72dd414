#include "hub/Hub.h"
#include "hub/Texts.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pixels.h"
#include "tests/support/Pump.h"
#include "tests/support/Shots.h"
#include "tests/support/TempHome.h"
#include "toolkit/AnimationTimer.h"
#include "toolkit/Caret.h"
#include "toolkit/LookAndFeel.h"
#include "toolkit/Theme.h"
#include "ui/CardActions.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

using Page = hub::ui::MainComponent::Page;
namespace colour = vandrell::ui::colour;

namespace
{
hub::Product product (const juce::String& code, bool withUpdate)
{
    hub::Product p;
    p.code = code;
    p.name = code;
    hub::Release release;
    release.version = withUpdate ? "2.0.0" : "1.0.0";
    p.release = release;
    hub::Receipt receipt;
    receipt.product = code;
    receipt.version = "1.0.0";
    p.receipt = receipt;
    return p;
}

/** The manager's look, as the application sets it before it makes the window: it gives the
    text fields their caret. */
struct ScopedLook
{
    ScopedLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    vandrell::ui::LookAndFeel look;
};

/** The timers that components under root run now: any component that is a timer and runs,
    the drawer while it slides, and the framework's own text caret, which blinks from its
    first layout on whether or not anyone can see it. (Animations and the toolkit's caret
    go through AnimationTimer, counted by its tickingCount.) */
int runningTimers (juce::Component& root)
{
    int running = 0;
    if (auto* timer = dynamic_cast<juce::Timer*> (&root); timer != nullptr && timer->isTimerRunning())
        ++running;
    if (auto* panel = dynamic_cast<hub::ui::ProductPanel*> (&root); panel != nullptr && panel->isMoving())
        ++running;
    if (dynamic_cast<juce::CaretComponent*> (&root) != nullptr && dynamic_cast<vandrell::ui::Caret*> (&root) == nullptr)
        ++running;
    for (auto* child : root.getChildren())
        running += runningTimers (*child);
    return running;
}

/** The text fields under root: each keeps the framework polling the mouse position. */
int textFields (juce::Component& root)
{
    int fields = dynamic_cast<juce::TextEditor*> (&root) != nullptr ? 1 : 0;
    for (auto* child : root.getChildren())
        fields += textFields (*child);
    return fields;
}

class MainComponentTest : public ::testing::Test
{
protected:
    MainComponentTest()
    {
        hub.phase = hub::Hub::Phase::signedIn;
        hub.account.email = "anna@example.test";
        main.setSize (1240, 820);
        main.refreshFromHub();
    }

    void setProducts (int withUpdates, int without)
    {
        hub.products.clear();
        for (int i = 0; i < withUpdates; ++i)
            hub.products.add (product ("u" + juce::String (i), true));
        for (int i = 0; i < without; ++i)
            hub.products.add (product ("p" + juce::String (i), false));
        main.refreshFromHub();
    }

    /** Copper pixels in the Updates item's badge area. */
    int badgeWidth (const juce::Image& image)
    {
        const auto item = main.navigationRects()[1].second.toNearestInt();
        const int y = item.getY() + 22;
        int left = -1, right = -1;
        for (int x = item.getX(); x < item.getRight(); ++x)
            if (vandrell::test::near (image.getPixelAt (x, y), colour::copper, 30))
            {
                if (left < 0)
                    left = x;
                right = x;
            }
        return left < 0 ? 0 : right - left + 1;
    }

    ScopedLook look;
    vandrell::test::TempHome home;
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore>() };
    hub::ui::MainComponent main { hub };
};
} // namespace

TEST_F (MainComponentTest, TheUpdatesBadgeIs24Or30WideAndOnlyThere)
{
    struct Case
    {
        int updates;
        int width;
    };
    for (const auto c : { Case { 0, 0 }, Case { 9, 24 }, Case { 10, 30 }, Case { 12, 30 } })
    {
        setProducts (c.updates, 3);
        const auto image = vandrell::test::render (main);
        EXPECT_NEAR (badgeWidth (image), c.width, 1) << c.updates << " updates";

        // The library item counts every product but never shows a badge.
        const auto library = main.navigationRects()[0].second.toNearestInt();
        EXPECT_EQ (vandrell::test::countNear (image, colour::copper, library.withTrimmedLeft (library.getWidth() - 50), 30), 0);
    }
}

TEST_F (MainComponentTest, TheSidebarIs248WideOrTheWholeWindowBelowThat)
{
    struct Case
    {
        int width;
        float sidebar;
    };
    for (const auto c : { Case { 1240, 248.0f }, Case { 248, 248.0f }, Case { 200, 200.0f }, Case { 0, 0.0f } })
    {
        main.setSize (c.width, 820);
        EXPECT_FLOAT_EQ (main.sidebarWidth(), c.sidebar) << c.width;
    }

    // The sidebar's right border, with the page beside it.
    main.setSize (1240, 820);
    const auto image = vandrell::test::render (main);
    EXPECT_TRUE (vandrell::test::near (image.getPixelAt (247, 400), colour::line, 6));
    EXPECT_EQ (main.getLibrary().getBounds(), juce::Rectangle<int> (248, 0, 1240 - 248, 820));
    EXPECT_EQ (main.getPanel().getBounds(), main.getLibrary().getBounds());
    EXPECT_TRUE (main.getLibrary().isVisible());
    EXPECT_EQ (main.getSignIn(), nullptr);
    main.setSize (200, 820);
    EXPECT_EQ (main.getLibrary().getWidth(), 0);
    main.setSize (1240, 820);
    vandrell::test::keepShot (image, "main-signed-in");
}

TEST_F (MainComponentTest, ClickingAnItemShowsItsPageAndTheNavigationFollowsWhatIsDrawn)
{
    setProducts (1, 1);
    vandrell::test::render (main);
    ASSERT_EQ (main.navigationRects().size(), 4u);

    for (const auto page : { Page::settings, Page::account, Page::updates, Page::library })
    {
        const auto r = main.navigationRects()[(size_t) page].second;
        EXPECT_FLOAT_EQ (r.getY(), 118.0f + 48.0f * (float) page);
        main.mouseUp (vandrell::test::mouseAt (main, r.getCentre()));
        EXPECT_EQ (main.currentPage(), page);
        EXPECT_EQ (main.getLibrary().isVisible(), page == Page::library);
        EXPECT_EQ (main.getUpdates().isVisible(), page == Page::updates);
        EXPECT_EQ (main.getAccount().isVisible(), page == Page::account);
        EXPECT_EQ (main.getSettings().isVisible(), page == Page::settings);
    }

    // Between two items (the 4-pixel gap) nothing changes.
    main.mouseUp (vandrell::test::mouseAt (main, { 100.0f, 118.0f + 44.0f + 2.0f }));
    EXPECT_EQ (main.currentPage(), Page::library);

    // Signed out, the sidebar is not there to click; the page is kept for the next sign-in.
    main.setPage (Page::account);
    hub.phase = hub::Hub::Phase::signedOut;
    main.refreshFromHub();
    main.mouseUp (vandrell::test::mouseAt (main, main.navigationRects()[3].second.getCentre()));
    EXPECT_EQ (main.currentPage(), Page::account);
    ASSERT_NE (main.getSignIn(), nullptr);
    EXPECT_TRUE (main.getSignIn()->isVisible());
    EXPECT_EQ (main.getSignIn()->getBounds(), main.getLocalBounds());
    EXPECT_FALSE (main.getAccount().isVisible());
}

TEST_F (MainComponentTest, TheUpdateCardAndItsButtonComeTogether)
{
    vandrell::test::render (main);
    EXPECT_FALSE (main.getUpdateButton().isVisible());

    hub.availableHubVersion = "1.2.0";
    main.refreshFromHub();
    EXPECT_TRUE (main.getUpdateButton().isVisible());
    EXPECT_EQ (main.getUpdateButton().getBounds(), juce::Rectangle<int> (34, 820 - 150, 248 - 68, 34));
    const auto image = vandrell::test::render (main);
    // The card's copper outline, left of the button.
    EXPECT_GT (vandrell::test::countNear (image, colour::sidebar.interpolatedWith (colour::copper, 0.35f), { 18, 820 - 218 + 20, 2, 72 }, 24), 30);
    vandrell::test::keepShot (image, "main-update-card");

    hub.phase = hub::Hub::Phase::signedOut;
    main.refreshFromHub();
    EXPECT_FALSE (main.getUpdateButton().isVisible()) << "signed out there is no sidebar";
}

TEST_F (MainComponentTest, TheUpdateButtonShowsTheRunningSelfUpdate)
{
    hub.availableHubVersion = "1.2.0";
    hub.hubProductCode = "vandrell-manager";
    auto& button = main.getUpdateButton();

    struct Case
    {
        hub::Task::State state;
        const char* label;
        bool busy;
        double progress;
        bool enabled;
    };
    for (const auto& c : { Case { hub::Task::queued, "Preparing", true, -1.0, false },
                           Case { hub::Task::downloading, "Update", false, 0.25, false },
                           Case { hub::Task::verifying, "Checking", true, -1.0, false },
                           Case { hub::Task::ready, "Waiting", true, -1.0, false },
                           Case { hub::Task::installing, "Installing", true, -1.0, false },
                           Case { hub::Task::failed, "Update", false, -1.0, true } })
    {
        hub::Task task;
        task.product = hub.hubProductCode;
        task.hubUpdate = true;
        task.state = c.state;
        task.size = 400;
        task.received = 100;
        hub.tasks[task.product] = task;
        main.refreshFromHub();
        EXPECT_EQ (button.getButtonText(), c.label) << c.state;
        EXPECT_EQ (button.isBusy(), c.busy) << c.state;
        EXPECT_DOUBLE_EQ (button.getProgress(), c.progress) << c.state;
        EXPECT_EQ (button.isEnabled(), c.enabled) << c.state;
        if (c.state == hub::Task::downloading)
        {
            // Progress comes apart from the Hub's other changes.
            hub.tasks[task.product].received = 300;
            hub.progressChanges.sendSynchronousChangeMessage();
            EXPECT_DOUBLE_EQ (button.getProgress(), 0.75);
            hub.tasks[task.product].received = 100;
            hub.progressChanges.sendSynchronousChangeMessage();
        }
        if (c.state == hub::Task::downloading || c.state == hub::Task::installing)
            vandrell::test::keepShot (vandrell::test::render (main).getClippedImage ({ 0, 820 - 230, 248, 140 }), c.state == hub::Task::installing ? "main-update-card-installing" : "main-update-card-downloading");
    }

    // A download the connection broke: the card says it will be tried again, as a product's
    // card does, and the button tries at once; offline both wait for the connection.
    for (const auto* language : { "en", "pl" })
    {
        hub::setLanguage (language);

        for (const auto online : { true, false })
        {
            hub::Task task;
            task.product = hub.hubProductCode;
            task.hubUpdate = true;
            task.state = hub::Task::failed;
            task.retryAt = 1.0;
            hub.tasks[task.product] = task;
            hub.online = online;
            main.refreshFromHub();
            EXPECT_EQ (button.getButtonText(), online ? hub::tr ("Try now") : hub::tr ("Waiting")) << language;
            EXPECT_EQ (button.isBusy(), ! online) << language;
            EXPECT_EQ (button.isEnabled(), online) << language;
            EXPECT_EQ (hub::ui::hubUpdateNote (hub), online ? hub::tr ("The download broke off. Trying again shortly...") : hub::tr ("Waiting for the connection..."));

            // The note stands between the title and the button, the longer one on two lines.
            const auto card = vandrell::test::render (main).getClippedImage ({ 0, 820 - 230, 248, 140 });
            EXPECT_GT (vandrell::test::countNear (card, colour::text2, { 34, 12 + 36, 180, 14 }, 60), 20) << language << " " << online;
            EXPECT_EQ (vandrell::test::countNear (card, colour::text2, { 34, 12 + 51, 180, 14 }, 60) > 20, online) << language << " " << online;
            vandrell::test::keepShot (card, juce::String ("main-update-card-") + (online ? "retrying-" : "offline-") + language);
        }
    }

    hub::setLanguage ("en");
    hub.online = true;

    // A product's task under another code leaves the button as it is.
    hub.tasks.clear();
    hub::Task other;
    other.product = "other";
    other.state = hub::Task::installing;
    hub.tasks[other.product] = other;
    main.refreshFromHub();
    EXPECT_EQ (button.getButtonText(), "Update");
    EXPECT_FALSE (button.isBusy());
    EXPECT_TRUE (button.isEnabled());
}

TEST_F (MainComponentTest, TheStatusDotSaysSyncingOnlineOrOffline)
{
    struct Case
    {
        int busy;
        bool online;
        juce::Colour dot;
    };
    for (const auto c : { Case { 0, true, colour::green }, Case { 0, false, colour::amber }, Case { 1, false, colour::copper } })
    {
        hub.busyCount = c.busy;
        hub.online = c.online;
        const auto image = vandrell::test::render (main);
        EXPECT_TRUE (vandrell::test::near (image.getPixelAt (72 + 3, 820 - 44 + 3), c.dot, 20)) << c.busy << c.online;
    }

    // An empty address leaves the avatar without an initial: only the gradient in its middle.
    hub.account.email = {};
    const auto image = vandrell::test::render (main);
    EXPECT_EQ (vandrell::test::countNear (image, colour::onCopper, { 30, 820 - 62, 20, 20 }, 20), 0);
}

TEST_F (MainComponentTest, AFocusRequestOpensTheLibraryOnceTheProductIsKnown)
{
    setProducts (0, 2);
    main.setPage (Page::settings);

    hub.focusRequest = "unknown";
    main.refreshFromHub();
    EXPECT_EQ (main.currentPage(), Page::settings) << "an unknown product changes nothing";
    EXPECT_TRUE (hub.focusRequest.isEmpty()) << "but the request is used up";

    // While a refresh is on its way, a product it may bring is waited for.
    hub.busyCount = 1;
    hub.focusRequest = "p1-new";
    main.refreshFromHub();
    EXPECT_EQ (hub.focusRequest, "p1-new");
    hub.products.add (product ("p1-new", false));
    hub.busyCount = 0;
    main.refreshFromHub();
    EXPECT_EQ (main.currentPage(), Page::library) << "opened once the catalog brought it";
    EXPECT_TRUE (hub.focusRequest.isEmpty());
    main.setPage (Page::settings);

    hub.phase = hub::Hub::Phase::signedOut;
    hub.focusRequest = "p1";
    main.refreshFromHub();
    EXPECT_EQ (hub.focusRequest, "p1") << "signed out, the request waits";

    hub.phase = hub::Hub::Phase::signedIn;
    main.refreshFromHub();
    EXPECT_EQ (main.currentPage(), Page::library);
    EXPECT_TRUE (hub.focusRequest.isEmpty());
}

TEST_F (MainComponentTest, EscapeClosesTheDialogAndTheToastsStayOnTop)
{
    main.ask ("Sign out?", "x", {});
    EXPECT_TRUE (main.getDialog().isOpen());
    EXPECT_TRUE (main.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (main.getDialog().isOpen());

    // Then the product drawer.
    setProducts (0, 2);
    main.showProduct ("p1");
    ASSERT_TRUE (main.getPanel().isVisible());
    main.ask ("Uninstall?", "x", {});
    EXPECT_TRUE (main.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (main.getDialog().isOpen());
    EXPECT_FALSE (main.getPanel().isClosing()) << "the first Escape is the dialog's";
    EXPECT_TRUE (main.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (main.getPanel().isClosing());

    main.ask ("Sign out?", "x", {});
    EXPECT_GT (main.getIndexOfChildComponent (&main.getToasts()), main.getIndexOfChildComponent (&main.getDialog()));

    // Polish labels fit the sidebar.
    hub::setLanguage ("pl");
    main.getDialog().close();
    hub.availableHubVersion = "1.2.0";
    setProducts (3, 2);
    vandrell::test::keepShot (vandrell::test::render (main), "main-signed-in-pl");
    hub::setLanguage ("en");
}

TEST_F (MainComponentTest, NoTimerOfAnyViewRunsWhileTheWindowIsHidden)
{
    // Refreshing and an installer being checked: each animates where it can be seen. The
    // text fields are laid out with text in them, the product drawer has come to rest open.
    setProducts (1, 2);
    hub.catalogLoaded = true;
    hub.busyCount = 1;
    hub::Task task;
    task.product = "u0";
    task.state = hub::Task::verifying;
    hub.tasks["u0"] = task;
    hub.sendChangeMessage();
    main.getLibrary().searchField->setText ("u", true);
    main.showProduct ("u0");
    vandrell::test::render (main);
    vandrell::test::pumpUntil ([this] { return ! main.getPanel().isMoving(); }, 2000);
    vandrell::test::pumpFor (60);

    auto& library = main.getLibrary();
    ASSERT_FALSE (library.getCards().isEmpty());
    ASSERT_TRUE (library.getCards()[0]->primaryButton.isBusy());
    ASSERT_EQ (main.getPanel().shownCode(), "u0");

    // The component is on no window and told it is off the screen, as the window does when
    // it goes to the menu bar; each page in turn.
    main.setOnScreen (false);
    for (const auto page : { Page::library, Page::updates, Page::account, Page::settings })
    {
        main.setPage (page);
        vandrell::test::render (main);
        vandrell::test::pumpUntil ([this] { return ! main.getPanel().isMoving(); }, 2000);
        EXPECT_EQ (vandrell::ui::AnimationTimer::tickingCount(), 0) << (int) page;
        EXPECT_EQ (runningTimers (main), 0) << (int) page;
        EXPECT_EQ (textFields (main), 0) << (int) page;
        EXPECT_EQ (library.visibleProducts().size(), 1) << "the search is kept";
    }

    // Back on the screen, the search box returns with its search, where it was.
    main.setPage (Page::library);
    main.setOnScreen (true);
    ASSERT_NE (library.searchField, nullptr);
    EXPECT_EQ (library.searchField->getText(), "u");
    EXPECT_TRUE (library.searchField->isShowing() || ! main.isShowing());
    EXPECT_FALSE (library.searchField->getBounds().isEmpty());
    EXPECT_EQ (textFields (main), 1);

    // Signed out, the sign-in page's fields likewise.
    hub.phase = hub::Hub::Phase::signedOut;
    main.refreshFromHub();
    vandrell::test::render (main);
    EXPECT_EQ (vandrell::ui::AnimationTimer::tickingCount(), 0);
    EXPECT_EQ (runningTimers (main), 0);
}

TEST_F (MainComponentTest, TheSidebarShowsAllDownloadsAboveTheAccountChipAndTheUpdateCard)
{
    const auto barFill = [this] (const juce::Image& image)
    {
        const auto area = main.downloadsArea().getSmallestIntegerContainer();
        return vandrell::test::countNear (image, colour::copper, { area.getX(), area.getBottom() - 3, area.getWidth(), 1 }, 30);
    };

    setProducts (0, 3);
    EXPECT_EQ (barFill (vandrell::test::render (main)), 0) << "no downloads, no line";

    // Two downloads, a quarter of their bytes in: the bar is filled a quarter of its width.
    for (const auto* code : { "p0", "p1" })
    {
        auto& task = hub.tasks[code];
        task.product = code;
        task.state = hub::Task::downloading;
        task.size = 4000;
    }
    hub.tasks["p0"].received = 2000;
    main.refreshFromHub();
    const auto image = vandrell::test::render (main);
    const auto width = main.downloadsArea().getWidth();
    EXPECT_NEAR (barFill (image), width / 4.0f, 3.0f);
    EXPECT_LT (main.downloadsArea().getBottom(), 820.0f - 96.0f) << "above the account chip";
    vandrell::test::keepShot (image, "main-downloads");

    // A tick of progress moves the bar without the whole Hub's broadcast.
    hub.downloadProgress ("p1", 4000, 4000);
    vandrell::test::pumpFor (20);
    EXPECT_NEAR (barFill (vandrell::test::render (main)), width * 0.75f, 3.0f);

    // With a manager update the line moves above its card.
    hub.availableHubVersion = "1.2.0";
    main.refreshFromHub();
    EXPECT_LT (main.downloadsArea().getBottom(), 820.0f - 218.0f);
    vandrell::test::keepShot (vandrell::test::render (main), "main-downloads-update-card");
}
