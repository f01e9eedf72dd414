#include "hub/Format.h"
#include "hub/Texts.h"
#include "tests/support/Mouse.h"
#include "tests/support/PipelineFixture.h"
#include "tests/support/Headless.h"
#include "tests/support/Pixels.h"
#include "tests/support/Shots.h"
#include "toolkit/LookAndFeel.h"
#include "toolkit/Theme.h"
#include "ui/CardActions.h"
#include "ui/LibraryView.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

using hub::Task;
using hub::ui::LibraryView;
using hub::ui::ProductCard;
using vandrell::test::PipelineFixture;
using vandrell::test::pumpUntil;

namespace
{
namespace colour = vandrell::ui::colour;

/** The toolkit's look for the stock widgets (search field, scroll bar) while a test runs. */
struct ScopedLook
{
    ScopedLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    vandrell::ui::LookAndFeel look;
};

/** A small mixed library: plug-ins and apps, installed or not, one with an update. */
void addLibrary (PipelineFixture& f, int count = 6)
{
    const char* const names[] = { "Moon Drive", "Tape Echo", "Sketch Pad", "Grain Cloud", "Bass Forge", "Room Verb" };
    const char* const kinds[] = { "Saturation", "Tape delay", "Sketching app", "Granular synth", "Bass amp", "Reverb" };
    for (int i = 0; i < count; ++i)
    {
        auto& p = f.addProduct ("p" + juce::String (i), names[i % 6] + juce::String (i < 6 ? "" : " " + juce::String (i)));
        p.kind = kinds[i % 6];
        p.type = i % 6 == 2 ? "app" : "plugin";
        p.categoryName = p.type == "app" ? "" : "Effects";
        p.release->size = 80 * 1024 * 1024;
        if (i % 6 == 1 || i % 6 == 4)
        {
            hub::Receipt r;
            r.product = p.code;
            r.version = i % 6 == 1 ? "1.0.0" : "1.2.0";
            p.receipt = r;
        }
    }
    f.hub.catalogLoaded = true;
}

/** Records every area that asks to be repainted below the component it is put on. */
struct RepaintRecorder final : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    bool all = false;
    juce::RectangleList<int> areas;
};

/** Types into the search field and lets its change message arrive. */
void search (LibraryView& view, const juce::String& text)
{
    view.searchField->setText (text, true);
    vandrell::test::pumpFor (30);
}

/** How many pixels of two images of one size differ at all. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

juce::Rectangle<int> cardBounds (LibraryView& view, int index)
{
    auto& card = *view.getCards()[index];
    return view.getLocalArea (&card, card.getLocalBounds());
}
} // namespace

TEST (LibraryView, GridColumnsAndCardSizesFollowTheWidth)
{
    const struct
    {
        int width, columns, cardWidth, cardHeight;
    } rows[] = {
        { 700, 1, 626, 531 },
        { 712, 2, 316, 364 },
        { 1200, 3, 371, 393 },
        { 310, 1, 236, 320 },
        { 200, 1, 236, 320 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        PipelineFixture f;
        addLibrary (f);
        hub::ui::ImageCache pictures;
        LibraryView view (f.hub, pictures, LibraryView::Mode::library, {});
        view.setSize (row.width, 900);

        ASSERT_EQ (view.shownCount(), 6);
        EXPECT_EQ (view.cardAt (0)->getBounds(), juce::Rectangle<int> (32, 0, row.cardWidth, row.cardHeight));
        const auto second = row.columns > 1 ? juce::Point<int> (32 + row.cardWidth + 6, 0) : juce::Point<int> (32, row.cardHeight + 6);
        EXPECT_EQ (view.cardAt (1)->getPosition(), second);
        const auto rowsNeeded = (6 + row.columns - 1) / row.columns;
        EXPECT_EQ (view.viewport.getViewedComponent()->getHeight(),
                   juce::jmax ((row.cardHeight + 6) * rowsNeeded + 32, view.viewport.getHeight()));
    }
}

TEST (LibraryView, ChipsCountAndFilterAndSearchIgnoresSurroundingSpaces)
{
    ScopedLook look;
    PipelineFixture f;
    addLibrary (f);
    int opened = 0;
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::library, [&] (const juce::String&) { ++opened; });
    view.setSize (1200, 900);
    vandrell::test::keepShot (vandrell::test::render (view), "library-en");

    std::map<juce::String, int> counts;
    for (const auto& [key, rect] : view.getChipRects())
        counts[key] = view.count (key);
    EXPECT_EQ (counts, (std::map<juce::String, int> { { "all", 6 }, { "installed", 2 }, { "updates", 1 }, { "plugins", 5 }, { "apps", 1 } }));

    // Without an app the apps chip goes; once selected it stays, showing 0.
    f.hub.products.getReference (2).type = "plugin";
    view.update();
    vandrell::test::render (view);
    bool hasApps = false;
    for (const auto& chip : view.getChipRects())
        hasApps = hasApps || chip.first == "apps";
    EXPECT_FALSE (hasApps);
    f.hub.products.getReference (2).type = "app";
    view.update();

    // Selecting a chip filters and scrolls back to the top.
    view.setSize (1200, 500);
    vandrell::test::render (view);
    view.viewport.setViewPosition (0, 300);
    juce::Rectangle<float> appsChip;
    for (const auto& [key, rect] : view.getChipRects())
        if (key == "apps")
            appsChip = rect;
    view.mouseUp (vandrell::test::mouseAt (view, appsChip.getCentre()));
    EXPECT_EQ (view.getFilter(), "apps");
    EXPECT_EQ (view.viewport.getViewPosition(), juce::Point<int>());
    ASSERT_EQ (view.getCards().size(), 1);
    EXPECT_EQ (view.getCards()[0]->getProduct().code, "p2");

    f.hub.products.getReference (2).type = "plugin";
    view.update();
    vandrell::test::render (view);
    EXPECT_EQ (view.getCards().size(), 0);
    bool appsShown = false;
    for (const auto& chip : view.getChipRects())
        appsShown = appsShown || chip.first == "apps";
    EXPECT_TRUE (appsShown);

    // Spaces only show everything; a query is trimmed and matched without case in name, kind
    // or category.
    view.mouseUp (vandrell::test::mouseAt (view, view.getChipRects().front().second.getCentre()));
    EXPECT_EQ (view.getFilter(), "all");
    search (view, "   ");
    EXPECT_EQ (view.getCards().size(), 6);
    search (view, "  tape DELAY ");
    ASSERT_EQ (view.getCards().size(), 1);
    EXPECT_EQ (view.getCards()[0]->getProduct().code, "p1");
    search (view, "effects");
    EXPECT_EQ (view.getCards().size(), 5);
}

TEST (LibraryView, UpdatesPageListsUpdatesAndRunningTasksOnly)
{
    PipelineFixture f;
    addLibrary (f);
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::updates, {});
    view.setSize (1200, 800);

    // The installed plug-in without an update is not listed; one with an update is, and so is
    // a product being installed; an uninstall is not.
    f.hub.tasks["p0"].state = Task::downloading;
    f.hub.tasks["p4"].state = Task::ready;
    f.hub.tasks["p4"].uninstall = true;
    view.update();
    juce::StringArray codes;
    for (auto* card : view.getCards())
        codes.add (card->getProduct().code);
    EXPECT_EQ (codes, juce::StringArray ({ "p0", "p1" }));
    EXPECT_TRUE (view.updateAllButton.isVisible());
    EXPECT_TRUE (view.updateAllButton.isEnabled());
    vandrell::test::keepShot (vandrell::test::render (view), "updates-en");

    // Offline the updates cannot be fetched: the button stays, not to be pressed.
    f.hub.online = false;
    view.update();
    EXPECT_TRUE (view.updateAllButton.isVisible());
    EXPECT_FALSE (view.updateAllButton.isEnabled());
    f.hub.online = true;

    // No products at all: the summary and the empty state both say all is up to date.
    PipelineFixture empty;
    empty.hub.catalogLoaded = true;
    LibraryView nothing (empty.hub, pictures, LibraryView::Mode::updates, {});
    nothing.setSize (900, 600);
    const auto image = vandrell::test::render (nothing);
    EXPECT_FALSE (nothing.updateAllButton.isVisible());
    EXPECT_GT (vandrell::test::countNear (image, colour::green, { 418, 188, 64, 64 }, 30), 20);
    vandrell::test::keepShot (image, "updates-empty-en");
}

TEST (LibraryView, TheUpdatesPageCountsOnlyTheUpdatesTheUserCanStillStart)
{
    PipelineFixture f;
    addLibrary (f, 12); // updates for p1 and p7
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::updates, {});
    view.setSize (1200, 800);
    const auto dot = vandrell::ui::dotSeparator();
    const auto size = hub::formatSize (80 * 1024 * 1024);

    // One update downloads, one installs: neither can be started again.
    struct Case
    {
        Task::State p1, p7;
        int toStart;
        juce::String summary;
    };
    const auto none = (Task::State) -1;
    for (const auto& c : { Case { none, none, 2, "2 updates ready to install" + dot + hub::formatSize (160 * 1024 * 1024) + " to download" },
                           Case { Task::downloading, none, 1, "1 update ready to install" + dot + "1 in progress" + dot + size + " to download" },
                           Case { Task::downloading, Task::installing, 0, "2 in progress" },
                           Case { Task::downloading, Task::failed, 1, "1 update ready to install" + dot + "1 in progress" + dot + size + " to download" } })
    {
        SCOPED_TRACE (c.summary);
        f.hub.tasks.clear();
        if (c.p1 != none)
            f.hub.tasks["p1"].state = c.p1;
        if (c.p7 != none)
            f.hub.tasks["p7"].state = c.p7;
        view.update();

        EXPECT_EQ (view.summaryLine(), c.summary);
        EXPECT_EQ (f.hub.updatesToStart(), c.toStart) << "the sidebar's badge";
        EXPECT_EQ (view.updateAllButton.isVisible(), c.toStart > 0);
        EXPECT_EQ (view.getCards().size(), 2) << "both stay listed";
    }

    // The menu-bar line counts what downloads; Update all starts only what waits.
    EXPECT_EQ (f.hub.downloadSummary().count, 1);
    hub::setLanguage ("pl");
    EXPECT_EQ (view.summaryLine(), juce::String::fromUTF8 ("1 aktualizacja do zainstalowania") + dot + "1 w toku" + dot
                                       + hub::tr ("{0} to download", { hub::formatSize (80 * 1024 * 1024) }));
    hub::setLanguage ("en");
    f.hub.tasks["p1"].state = Task::verifying;
    f.hub.installUpdates();
    EXPECT_EQ (f.hub.tasks["p1"].state, Task::verifying);
    EXPECT_EQ (f.hub.tasks["p7"].state, Task::queued);
}

TEST (LibraryView, TryAllAgainShowsOnBothPagesOnceTwoTasksHaveFailed)
{
    PipelineFixture f;
    addLibrary (f);
    hub::ui::ImageCache pictures;
    for (const auto mode : { LibraryView::Mode::library, LibraryView::Mode::updates })
    {
        LibraryView view (f.hub, pictures, mode, {});
        view.setSize (1200, 800);
        f.hub.tasks.clear();
        f.hub.tasks["p0"].state = Task::failed;
        view.update();
        EXPECT_FALSE (view.retryAllButton.isVisible()) << "one failure has its own Try again";

        f.hub.tasks["p1"].state = Task::failed;
        view.update();
        ASSERT_TRUE (view.retryAllButton.isVisible());
        EXPECT_EQ (view.retryAllButton.getButtonText(), "Try all again");
        EXPECT_LT (view.retryAllButton.getRight(), mode == LibraryView::Mode::updates ? view.updateAllButton.getX() : view.getWidth());
        EXPECT_GT (view.retryAllButton.getX(), view.refreshButton.getRight());
        if (mode == LibraryView::Mode::updates)
            vandrell::test::keepShot (vandrell::test::render (view), "updates-try-all-en");
    }
}

TEST (LibraryView, LoadingAndOfflineStates)
{
    ScopedLook look;
    PipelineFixture f;
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::library, {});
    view.setSize (900, 600);
    auto* spinner = view.getChildComponent (view.getNumChildComponents() - 1);
    EXPECT_TRUE (spinner->isVisible());
    // The loading text, not the empty state's magnifier.
    auto image = vandrell::test::render (view);
    EXPECT_GT (vandrell::test::countNear (image, colour::text3, { 0, 168 + (600 - 168) / 2 - 10, 900, 24 }, 40), 30);
    EXPECT_EQ (vandrell::test::countNear (image, colour::text3, { 418, 228, 64, 64 }, 40), 0);

    addLibrary (f);
    f.hub.online = false;
    view.update();
    EXPECT_FALSE (spinner->isVisible());
    EXPECT_EQ (view.viewport.getY(), 168 + 38);
    EXPECT_EQ (view.searchField->getY(), 38 + 36);
    image = vandrell::test::render (view);
    EXPECT_GT (vandrell::test::countNear (image, colour::bg.overlaidWith (colour::amber.withAlpha (0.1f)).overlaidWith (colour::amber.withAlpha (0.35f)), { 0, 37, 300, 1 }, 12), 250);
    vandrell::test::keepShot (image, "library-offline-en");

    // A download the connection broke waits for it to come back, in both languages.
    auto& broken = f.addReadyTask ("p0");
    broken.state = Task::failed;
    broken.retryAt = 1.0;
    broken.message = "The download was interrupted.";
    for (const auto* language : { "en", "pl" })
    {
        hub::setLanguage (language);
        view.update();
        bool isError = true;
        EXPECT_EQ (hub::ui::statusLine (f.hub.stateOf ("p0"), isError), hub::tr ("Waiting for the connection..."));
        EXPECT_FALSE (isError);
        vandrell::test::keepShot (vandrell::test::render (view), juce::String ("library-offline-retrying-") + language);
    }
    hub::setLanguage ("en");
}

TEST (LibraryView, OnlyCardsInViewPaintAndProgressRepaintsItsOwnCard)
{
    PipelineFixture f;
    addLibrary (f, 12);
    f.addReadyTask ("p0").state = Task::downloading;
    f.hub.tasks["p0"].size = 1000;

    juce::Component window;
    window.setVisible (true);
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::library, {});
    window.addAndMakeVisible (view);
    window.setSize (1200, 900);
    view.setBounds (window.getLocalBounds());

    vandrell::test::render (window);
    // Three columns; two rows in view and one below made, of four.
    ASSERT_EQ (view.getCards().size(), 9);
    for (auto* card : view.getCards())
        EXPECT_EQ (card->paintCount() > 0, view.indexOf (card) < 6) << view.indexOf (card);

    auto* recorder = new RepaintRecorder();
    window.setCachedComponentImage (recorder);
    vandrell::test::pumpFor (50);
    recorder->all = false;
    recorder->areas.clear();

    f.hub.tasks["p0"].received = 400;
    f.hub.sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder->areas.isEmpty(); }, 3000));
    vandrell::test::pumpFor (50);

    EXPECT_FALSE (recorder->all);
    EXPECT_TRUE (cardBounds (view, 0).contains (recorder->areas.getBounds())) << recorder->areas.getBounds().toString();
    EXPECT_EQ (view.getCards()[0]->primaryButton.getButtonText(), "40 %");
    window.setCachedComponentImage (nullptr);
}

TEST (LibraryView, APageItsOwnerHidesReadsTheHubOnceShown)
{
    PipelineFixture f;
    addLibrary (f);
    hub::ui::ImageCache pictures;
    juce::Component owner;
    LibraryView view (f.hub, pictures, LibraryView::Mode::updates, {});
    owner.addChildComponent (view);
    view.setSize (1200, 800);
    ASSERT_EQ (view.getCards().size(), 1);

    // Changes while hidden wait for the show; the page then holds what the Hub holds.
    f.hub.tasks["p0"].state = Task::downloading;
    f.hub.sendChangeMessage();
    vandrell::test::pumpFor (50);
    view.setVisible (true);
    juce::StringArray codes;
    for (auto* card : view.getCards())
        codes.add (card->getProduct().code);
    EXPECT_EQ (codes, juce::StringArray ({ "p0", "p1" }));

    // Shown, it follows every change at once.
    f.hub.tasks.erase ("p0");
    f.hub.sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return view.getCards().size() == 1; }, 3000));
}

TEST (LibraryView, CardsExistForTheRowsInViewAndMoveWithTheScrollAndTab)
{
    PipelineFixture f;
    addLibrary (f, 300);
    f.addReadyTask ("p200").state = Task::downloading;
    f.hub.tasks["p200"].size = 1000;
    f.hub.tasks["p200"].received = 400;

    juce::Component window;
    window.setVisible (true);
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::library, {});
    window.addAndMakeVisible (view);
    window.setSize (1200, 900);
    view.setBounds (window.getLocalBounds());
    const auto layout = LibraryView::gridFor (view.viewport.getWidth());
    const auto rowHeight = layout.cardHeight + 6;
    ASSERT_EQ (layout.columns, 3);

    // Every product has its place, as if all its cards were there; the cards there are are
    // the products' at those places.
    EXPECT_EQ (view.shownCount(), 300);
    EXPECT_EQ (view.viewport.getViewedComponent()->getHeight(), layout.height (300, view.viewport.getHeight()));
    const auto checkCards = [&] (int firstRow, int lastRow)
    {
        const auto& cards = view.getCards();
        ASSERT_EQ (cards.size(), (lastRow - firstRow + 1) * 3);
        for (int i = 0; i < cards.size(); ++i)
        {
            const auto index = firstRow * 3 + i;
            EXPECT_EQ (view.indexOf (cards[i]), index);
            EXPECT_EQ (cards[i]->getProduct().code, "p" + juce::String (index));
            EXPECT_EQ (cards[i]->getBounds(), layout.cardBounds (index));
        }
    };
    checkCards (0, 2);

    // Scrolled into the middle: the rows in view and one on either side, before any paint,
    // and the cards that left the view are the ones reused.
    juce::Array<ProductCard*> before (view.getCards().begin(), view.getCards().size());
    view.viewport.setViewPosition (0, rowHeight * 66 + 10);
    checkCards (65, 68);
    for (auto* card : view.getCards())
        before.removeFirstMatchingValue (card);
    EXPECT_TRUE (before.isEmpty()) << "new cards made while " << before.size() << " were left";

    vandrell::test::render (window);
    for (auto* card : view.getCards())
    {
        const auto index = view.indexOf (card);
        EXPECT_EQ (card->paintCount() > 0, index >= 66 * 3 && index < 68 * 3) << index;
    }
    // The progress of a product scrolled into view.
    EXPECT_EQ (view.cardAt (200)->primaryButton.getButtonText(), "40 %");

    // To the end: the last two rows in view and the one above them.
    view.viewport.setViewPosition (0, view.viewport.getViewedComponent()->getHeight());
    checkCards (97, 99);

    // Tab goes through every product's buttons in order, making each card before it is
    // reached: the stop after the last one of card 8, with the view at the top, is card 9's.
    view.viewport.setViewPosition (0, 0);
    auto* sequence = dynamic_cast<vandrell::ui::FocusSequence*> (view.viewport.getViewedComponent());
    ASSERT_NE (sequence, nullptr);
    EXPECT_EQ (sequence->stepFocus (nullptr, true), &view.cardAt (0)->primaryButton);
    auto* card8 = view.cardAt (8);
    auto* last8 = card8->secondaryButton.isVisible() ? static_cast<juce::Component*> (&card8->secondaryButton) : &card8->primaryButton;
    auto* next = sequence->stepFocus (last8, true);
    ASSERT_NE (next, nullptr);
    auto* card9 = dynamic_cast<ProductCard*> (next->getParentComponent());
    ASSERT_NE (card9, nullptr);
    EXPECT_EQ (card9->getProduct().code, "p9");
    EXPECT_EQ (next, &card9->primaryButton);
    EXPECT_TRUE (view.viewport.getViewArea().contains (card9->getBounds()));
    EXPECT_EQ (sequence->stepFocus (next, false), last8 == &card8->primaryButton ? &view.cardAt (8)->primaryButton : &view.cardAt (8)->secondaryButton);
    // Backwards from nothing: the last product's, scrolled to the end.
    auto* last = sequence->stepFocus (nullptr, false);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (dynamic_cast<ProductCard*> (last->getParentComponent())->getProduct().code, "p299");
}

TEST (LibraryView, ProgressInTheWindowRepaintsOnlyItsCardAndLeavesThePageAsItWas)
{
    // The whole window, sidebar included, as the user sees it: two columns of cards, the
    // first row in full, the second cut off below the status lines.
    PipelineFixture f;
    addLibrary (f, 12);
    f.hub.phase = hub::Hub::Phase::signedIn;
    f.hub.account.email = "anna@example.test";
    for (const auto* code : { "p0", "p1", "p3" })
    {
        auto& task = f.addReadyTask (code);
        task.state = Task::downloading;
        task.size = 1000;
        task.received = 100;
    }

    juce::Component window;
    window.setVisible (true);
    hub::ui::MainComponent main (f.hub);
    window.addAndMakeVisible (main);
    window.setSize (1240, 820);
    main.setBounds (window.getLocalBounds());
    auto& view = main.getLibrary();
    ASSERT_EQ (view.shownCount(), 12);
    ASSERT_EQ (view.getCards().size(), 6); // the two rows in view and one below
    vandrell::test::render (window);

    auto* recorder = new RepaintRecorder();
    window.setCachedComponentImage (recorder);
    vandrell::test::pumpFor (50);
    recorder->all = false;
    recorder->areas.clear();

    juce::Array<juce::Rectangle<int>> placesBefore;
    for (auto* card : view.getCards())
        placesBefore.add (window.getLocalArea (card, card->getLocalBounds()));
    const auto gridBefore = view.viewport.getViewedComponent()->getBounds();

    // The library changes underneath without a broadcast: a tick of progress must not re-read,
    // filter or lay out the page, so the cards keep their products and places.
    f.hub.products.swap (0, 2);
    f.hub.products.remove (11);

    f.hub.downloadProgress ("p1", 400, 1000);
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder->areas.isEmpty(); }, 3000));
    vandrell::test::pumpFor (50);

    const auto& cards = view.getCards();
    EXPECT_FALSE (recorder->all);
    // Besides the card, only the sidebar's line of all downloads, whose share has moved.
    const auto downloadsLine = main.downloadsArea().getSmallestIntegerContainer().expanded (2);
    juce::RectangleList<int> inCard;
    auto lineRepainted = false;
    for (const auto& area : recorder->areas)
    {
        if (downloadsLine.contains (area))
        {
            lineRepainted = true;
            continue;
        }
        EXPECT_TRUE (placesBefore[1].contains (area)) << area.toString() << " outside " << placesBefore[1].toString();
        inCard.add (area);
    }
    EXPECT_TRUE (lineRepainted);
    // Only the status line and the button: the artwork and the names stay as they were.
    EXPECT_GT (inCard.getBounds().getY(), placesBefore[1].getY() + placesBefore[1].getHeight() / 2)
        << inCard.getBounds().toString();
    EXPECT_EQ (cards[1]->primaryButton.getButtonText(), "40 %");
    EXPECT_EQ (cards[0]->primaryButton.getButtonText(), "10 %");
    ASSERT_EQ (cards.size(), 6);
    for (int i = 0; i < cards.size(); ++i)
    {
        EXPECT_EQ (cards[i]->getProduct().code, "p" + juce::String (i));
        EXPECT_EQ (window.getLocalArea (cards[i], cards[i]->getLocalBounds()), placesBefore[i]) << i;
    }
    EXPECT_EQ (view.viewport.getViewedComponent()->getBounds(), gridBefore);

    // A card whose status line is scrolled out of view asks for nothing; the line of all
    // downloads shows the new share.
    recorder->areas.clear();
    f.hub.downloadProgress ("p3", 700, 1000);
    vandrell::test::pumpFor (100);
    for (const auto& area : recorder->areas)
        EXPECT_TRUE (downloadsLine.contains (area)) << area.toString();
    EXPECT_EQ (cards[3]->primaryButton.getButtonText(), "70 %");

    // A change of the library itself is still applied.
    f.hub.sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return view.shownCount() == 11; }, 3000));
    EXPECT_EQ (cards[0]->getProduct().code, "p2");
    window.setCachedComponentImage (nullptr);
}

TEST (ProductCard, RendersAtTwoSizesWithItsPartsInPlace)
{
    for (const auto& size : { juce::Point<int> (316, 364), juce::Point<int> (626, 531) })
    {
        SCOPED_TRACE (size.toString());
        PipelineFixture f;
        addLibrary (f);
        hub::ui::ImageCache pictures;
        hub::ui::ProductCard card (f.hub, pictures, {});
        card.setProduct (*f.hub.product ("p1")); // installed with an update
        card.setSize (size.x, size.y);
        const auto image = vandrell::test::render (card, colour::bg);
        vandrell::test::keepShot (image, "card-update-" + juce::String (size.x));

        const auto iw = size.x - 16, ih = size.y - 16;
        const auto artH = (int) juce::jmin (ih - 180.0f, 0.54f * iw);

        // The copper "Update" pill below the kind, at the column's left.
        const auto pillTop = 8 + artH + 4 + 18 + 26 + 20 + 12;
        EXPECT_GT (vandrell::test::countNear (image, colour::copper, { 8 + 18, pillTop, 50, 22 }, 20), 150);

        // The primary button fills the bottom row from the left, and the "Details" beside it.
        EXPECT_EQ (card.primaryButton.getBounds(), juce::Rectangle<int> (26, size.y - 24 - 36, juce::jmax (card.primaryButton.idealWidth(), 110), 36));
        EXPECT_TRUE (card.secondaryButton.isVisible());
        EXPECT_EQ (card.secondaryButton.getX(), card.primaryButton.getRight() + 8);

        // Initials in the artwork's middle, a card surface below it.
        EXPECT_GT (vandrell::test::countNear (image, colour::text, { 8, 8, iw, artH }, 40), 50);
        EXPECT_FALSE (vandrell::test::near (image.getPixelAt (size.x / 2, 8 + artH + 70), colour::bg, 2));
    }

    // A failed task colours the status line red; a product without a secondary action shows
    // one button at its own width, and a very narrow card shrinks the buttons to nothing.
    PipelineFixture f;
    addLibrary (f);
    f.addReadyTask ("p0").state = Task::failed;
    f.hub.tasks["p0"].message = "The download broke off.";
    hub::ui::ImageCache pictures;
    hub::ui::ProductCard card (f.hub, pictures, {});
    card.setProduct (*f.hub.product ("p0"));
    card.setSize (316, 364);
    const auto image = vandrell::test::render (card, colour::bg);
    vandrell::test::keepShot (image, "card-failed");
    const auto statusTop = 8 + (int) (0.54f * 300) + 4 + 18 + 26 + 20 + 12 + 30;
    EXPECT_GT (vandrell::test::countNear (image, colour::red.brighter (0.2f), { 26, statusTop, 200, 20 }, 40), 20);

    hub::Product soon;
    soon.code = "soon";
    soon.name = "Soon";
    soon.status = hub::Product::Status::comingSoon;
    card.setProduct (soon);
    card.setSize (316, 364);
    EXPECT_FALSE (card.secondaryButton.isVisible());
    EXPECT_EQ (card.primaryButton.getWidth(), juce::jmax (card.primaryButton.idealWidth(), 110));
    card.setSize (40, 364);
    EXPECT_EQ (card.primaryButton.getWidth(), 0);
}

TEST (ProductCard, AFailureShowsItsWholeMessageOnUpToThreeLinesAndATipWhenCut)
{
    // The narrowest card of the grid, with the full disk's message: the longest a user meets.
    for (const auto* language : { "en", "pl" })
    {
        SCOPED_TRACE (language);
        PipelineFixture f;
        hub::setLanguage (language);
        addLibrary (f);
        f.addReadyTask ("p0").state = Task::failed;
        f.hub.tasks["p0"].message = hub::tr ("There is not enough free space on {0}: {1} is needed and {2} is free. Free some space and try again.",
                                             { "Downloads", hub::formatSize (69206016), hub::formatSize (4194304) });
        hub::ui::ImageCache pictures;
        hub::ui::ProductCard card (f.hub, pictures, {});
        card.setProduct (*f.hub.product ("p0"));
        card.setSize (316, 364);
        const auto image = vandrell::test::render (card, colour::bg);
        vandrell::test::keepShot (image, juce::String ("card-disk-full-") + language);

        bool whole = false;
        const auto lines = card.messageLines (whole);
        EXPECT_TRUE (whole);
        EXPECT_GE (lines.size(), 2);
        EXPECT_LE (lines.size(), ProductCard::maxMessageLines);
        EXPECT_EQ (lines.joinIntoString (" "), f.hub.tasks["p0"].message) << "every word, in order";
        EXPECT_TRUE (card.getTooltip().isEmpty()) << "nothing is cut";

        // Red text in each line's row, ending on the status row above the buttons.
        const auto statusBottom = 8 + (int) (0.54f * 300) + 4 + 18 + 26 + 20 + 12 + 30 + 20;
        for (int i = 0; i < lines.size(); ++i)
        {
            const juce::Rectangle<int> row (26, statusBottom - (int) ((float) (lines.size() - i) * 16.5f), 264, 16);
            EXPECT_GT (vandrell::test::countNear (image, colour::red.brighter (0.2f), row, 40), 20) << "line " << i;
        }
        EXPECT_LT (statusBottom, card.primaryButton.getY());

        // A message longer than three lines ends in an ellipsis; the tip holds all of it.
        auto longer = f.hub.tasks["p0"].message;
        longer << " " << longer << " " << longer;
        f.hub.tasks["p0"].message = longer;
        card.setProduct (*f.hub.product ("p0"));
        const auto cut = card.messageLines (whole);
        EXPECT_FALSE (whole);
        EXPECT_EQ (cut.size(), ProductCard::maxMessageLines);
        EXPECT_EQ (card.getTooltip(), longer);
        vandrell::test::keepShot (vandrell::test::render (card, colour::bg), juce::String ("card-long-failure-") + language);
    }
    hub::setLanguage ("en");
}

TEST (ProductCard, ALanguageSwitchShowsEveryTextOfTheCardsInTheNewLanguage)
{
    // Nothing about the products changes, only the language: every card must still say all
    // it says again, buttons included, exactly as a card made in that language would.
    ScopedLook look;
    PipelineFixture f;
    addLibrary (f);
    f.addReadyTask ("p3").state = Task::failed;
    f.hub.tasks["p3"].message = "The download broke off.";
    f.addReadyTask ("p5").state = Task::downloading;
    f.hub.tasks["p5"].size = 80 * 1024 * 1024;
    f.hub.tasks["p5"].received = 20 * 1024 * 1024;
    hub::ui::ImageCache pictures;
    LibraryView library (f.hub, pictures, LibraryView::Mode::library, {});
    library.setSize (1200, 900);
    ASSERT_EQ (library.getCards().size(), 6);
    EXPECT_EQ (library.getCards()[0]->primaryButton.getButtonText(), "Install");

    for (const auto* language : { "pl", "en" })
    {
        SCOPED_TRACE (language);
        hub::setLanguage (language);
        f.hub.sendChangeMessage();
        vandrell::test::pumpFor (50);

        for (auto* card : library.getCards())
        {
            SCOPED_TRACE (card->getProduct().code);
            hub::ui::ProductCard fresh (f.hub, pictures, {});
            fresh.setProduct (card->getProduct());
            fresh.setSize (card->getWidth(), card->getHeight());
            EXPECT_EQ (card->primaryButton.getButtonText(), fresh.primaryButton.getButtonText());
            EXPECT_EQ (card->secondaryButton.getButtonText(), fresh.secondaryButton.getButtonText());
            EXPECT_EQ (card->primaryButton.getBounds(), fresh.primaryButton.getBounds());
            EXPECT_EQ (card->secondaryButton.getBounds(), fresh.secondaryButton.getBounds());
            EXPECT_EQ (differingPixels (vandrell::test::render (*card, colour::bg), vandrell::test::render (fresh, colour::bg)), 0);
        }
    }

    hub::setLanguage ("pl");
    f.hub.sendChangeMessage();
    vandrell::test::pumpFor (50);
    const auto& cards = library.getCards();
    EXPECT_EQ (cards[0]->primaryButton.getButtonText(), juce::String::fromUTF8 ("Zainstaluj"));
    EXPECT_EQ (cards[0]->secondaryButton.getButtonText(), juce::String::fromUTF8 ("Szczegóły"));
    EXPECT_EQ (cards[3]->primaryButton.getButtonText(), hub::tr ("Try again"));
    EXPECT_NE (cards[3]->primaryButton.getButtonText(), "Try again");
    vandrell::test::keepShot (vandrell::test::render (library), "library-switched-pl");
    hub::setLanguage ("en");
}

TEST (LibraryView, PolishShots)
{
    ScopedLook look;
    PipelineFixture f;
    hub::setLanguage ("pl");
    addLibrary (f);
    f.addReadyTask ("p0").state = Task::downloading;
    f.hub.tasks["p0"].size = 80 * 1024 * 1024;
    f.hub.tasks["p0"].received = 30 * 1024 * 1024;
    f.hub.online = false;
    hub::ui::ImageCache pictures;
    LibraryView library (f.hub, pictures, LibraryView::Mode::library, {});
    library.setSize (1200, 900);
    vandrell::test::keepShot (vandrell::test::render (library), "library-pl");
    LibraryView updates (f.hub, pictures, LibraryView::Mode::updates, {});
    updates.setSize (1200, 900);
    const auto image = vandrell::test::render (updates);
    vandrell::test::keepShot (image, "updates-pl");
    EXPECT_TRUE (updates.updateAllButton.isVisible());
    EXPECT_EQ (updates.updateAllButton.getButtonText(), hub::tr ("Update all"));
    hub::setLanguage ("en");
}

TEST (LibraryView, ScrolledShotsInBothLanguages)
{
    // The grid of 300 at its top, middle and end, as the cards made for the view show it.
    ScopedLook look;
    for (const auto* language : { "en", "pl" })
    {
        PipelineFixture f; // its Hub sets the language of its settings
        hub::setLanguage (language);
        addLibrary (f, 300);
        hub::ui::ImageCache pictures;
        LibraryView view (f.hub, pictures, LibraryView::Mode::library, {});
        view.setSize (992, 820);
        const auto end = view.viewport.getViewedComponent()->getHeight() - view.viewport.getHeight();
        for (const auto& [where, y] : { std::pair<const char*, int> { "top", 0 }, { "middle", end / 2 }, { "end", end } })
        {
            view.viewport.setViewPosition (0, y);
            const auto image = vandrell::test::render (view);
            // A card under the middle of the viewport: never the page's bare background.
            const auto centre = view.viewport.getBounds().getCentre();
            EXPECT_NE (image.getPixelAt (centre.x - 100, centre.y), vandrell::ui::colour::bg) << where;
            vandrell::test::keepShot (image, "library-scrolled-" + juce::String (where) + "-" + language);
        }
    }
    hub::setLanguage ("en");
}

TEST (LibraryView, ThreeDownloadsShowTheirSpeedAndTimeLeftInBothLanguagesAndScales)
{
    // The window as the user sees it while three installers come in at different speeds:
    // kept at 1x and 2x, in English and Polish, for a look.
    PipelineFixture f;
    addLibrary (f, 6);
    f.hub.phase = hub::Hub::Phase::signedIn;
    f.hub.account.email = "anna@example.test";
    const int64_t mebibyte = 1048576;
    const struct
    {
        const char* code;
        int64_t size;
        int64_t perTick;
    } downloads[] = { { "p0", 1638 * mebibyte, 4 * mebibyte }, { "p2", 300 * mebibyte, 1 * mebibyte }, { "p3", 80 * mebibyte, mebibyte / 4 } };

    for (const auto& d : downloads)
    {
        auto& task = f.addReadyTask (d.code);
        task.state = Task::downloading;
        task.size = d.size;
        task.received = 0;
    }

    juce::Component window;
    hub::ui::MainComponent main (f.hub);
    window.addAndMakeVisible (main);
    window.setSize (1700, 820); // four columns: the three downloads side by side
    main.setBounds (window.getLocalBounds());

    // Ten seconds of reports, one every 100 ms.
    for (int tick = 0; tick <= 100; ++tick)
    {
        for (const auto& d : downloads)
            f.hub.downloadProgress (d.code, d.perTick * tick, d.size);
        f.clockMs += 100.0;
    }

    for (const auto* language : { "en", "pl" })
    {
        hub::setLanguage (language);
        f.hub.sendChangeMessage();
        vandrell::test::pumpFor (30);

        for (const auto& d : downloads)
        {
            const auto state = f.hub.stateOf (d.code);
            ASSERT_GE (state.secondsLeft, 0) << d.code;
            bool isError = true;
            EXPECT_TRUE (hub::ui::statusLine (state, isError).contains (hub::formatSpeed (state.bytesPerSecond)));
            EXPECT_TRUE (hub::ui::statusLine (state, isError).contains (hub::formatTimeLeft (state.secondsLeft)));
        }

        for (const auto scale : { 1.0f, 2.0f })
            vandrell::test::keepShot (window.createComponentSnapshot (window.getLocalBounds(), true, scale),
                                      juce::String ("library-three-downloads-") + language + (scale > 1.0f ? "@2x" : ""));
    }

    // The Updates page says what "Update all" fetches and when the list was last checked.
    hub::setLanguage ("pl");
    f.hub.lastSync = juce::Time::currentTimeMillis() / 1000 - 300;
    main.setPage (hub::ui::MainComponent::Page::updates);
    vandrell::test::pumpFor (30);
    vandrell::test::keepShot (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "updates-summary-pl");

    hub::setLanguage ("en");
}

// The keyboard focus needs a window on a desktop: this runs as views.on-a-desktop, in a
// stand-in host with a display of its own, and is skipped where there is none.
TEST (LibraryViewOnADesktop, TheFocusNeverMovesOnToAnotherProductWhenItsOwnLeavesThePage)
{
    if (! vandrell::test::onADesktop())
        GTEST_SKIP() << "needs a display";

    PipelineFixture f;
    addLibrary (f, 300);

    juce::Component window;
    window.setSize (1200, 900);
    window.addToDesktop (0);
    window.setVisible (true);
    hub::ui::ImageCache pictures;
    LibraryView view (f.hub, pictures, LibraryView::Mode::updates, {});
    window.addAndMakeVisible (view);
    view.setBounds (window.getLocalBounds());
    ASSERT_GT (view.shownCount(), 12);

    // The keyboard is on the first update's button; the update is done, and it leaves the page.
    auto* first = view.cardAt (0);
    ASSERT_NE (first, nullptr);
    const auto code = first->getProduct().code;
    ASSERT_TRUE (pumpUntil ([&window]
                            { return window.isShowing(); },
                            5000));
    first->primaryButton.grabKeyboardFocus();
    ASSERT_TRUE (first->primaryButton.hasKeyboardFocus (false)) << "no keyboard focus in this test's window";
    f.hub.products.getReference (code.substring (1).getIntValue()).receipt->version = f.hub.products[code.substring (1).getIntValue()].release->version;
    f.hub.sendSynchronousChangeMessage();
    ASSERT_FALSE (view.cardAt (0) != nullptr && view.cardAt (0)->getProduct().code == code);

    // Space now presses whatever has the focus: never a button of another product.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto* card = focused != nullptr ? focused->findParentComponentOfClass<ProductCard>() : nullptr;
    EXPECT_TRUE (card == nullptr || card->getProduct().code == code)
        << "the focus went with the card to " << card->getProduct().code << " (" << card->getProduct().name << ")";
    window.removeFromDesktop();
}
