/*
 * Walks the keyboard focus through the main window and compares the stops, put into words by
 * describe, with the expected order. The fixture fills a hub with four products, signs in and
 * renders the window once; tabStops and shiftTabStops then follow a ReadingOrderTraverser forwards
 * and backwards from a root component. Tests change the page, the panel, the dialog or the hub's
 * phase and read the order again. The last two check scrolling to a control out of sight and texts
 * that follow the language.
 */
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/Pixels.h"
#include "tests/support/Pump.h"
#include "tests/support/TempHome.h"
#include "toolkit/LookAndFeel.h"
#include "toolkit/ReadingOrder.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <set>

using Page = hub::ui::MainComponent::Page;

namespace
{
// The receipt has the same version as the release, so an installed product is up to date and its
// card offers "Ready to play", not an update.
hub::Product product (const juce::String& code, bool installed)
{
    hub::Product p;
    p.code = code;
    p.name = code;
    hub::Release release;
    release.version = "1.0.0";
    p.release = release;
    if (installed)
    {
        hub::Receipt receipt;
        receipt.product = code;
        receipt.version = "1.0.0";
        p.receipt = receipt;
    }
    return p;
}

/** What a stop is, in words a test can compare. */
juce::String describe (juce::Component* c)
{
    if (auto* card = dynamic_cast<hub::ui::ProductCard*> (c))
        return "card " + card->getProduct().code;
    // A button with no text goes by its tooltip, and one with neither is called "switch".
    if (auto* button = dynamic_cast<juce::Button*> (c))
        return button->getButtonText().isNotEmpty() ? button->getButtonText() : (button->getTooltip().isNotEmpty() ? button->getTooltip() : "switch");
    // A field directly inside a CodeEntry is the sign-in code. Without a parent the cast gives
    // null and the answer is "text field".
    if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
        return dynamic_cast<vandrell::ui::CodeEntry*> (c->getParentComponent()) != nullptr ? "code" : "text field";
    if (dynamic_cast<vandrell::ui::Segmented*> (c) != nullptr)
        return "segments";
    if (dynamic_cast<hub::ui::Dialog*> (c) != nullptr)
        return "dialog";
    if (dynamic_cast<vandrell::ui::FocusGroup*> (c) != nullptr)
        return c->getTitle().isNotEmpty() ? c->getTitle() : "chips";
    // The question mark makes a kind of stop that describe does not know stand out in a failed
    // comparison.
    return "? " + c->getName();
}

class KeyboardOrderTest : public ::testing::Test
{
protected:
    // The members are already built when this body runs, so the window exists before the hub is
    // filled; signIn then tells it of the change.
    KeyboardOrderTest()
    {
        hub.account.email = "anna@example.test";
        hub.catalogLoaded = true;
        hub.products.add (product ("alpha", true));
        hub.products.add (product ("beta", false));
        hub.products.add (product ("gamma", false));
        hub.products.add (product ("delta", false));
        main.setSize (1240, 820);
        signIn();
    }

    void signIn()
    {
        hub.phase = hub::Hub::Phase::signedIn;
        // Synchronous, so the listeners have run before the render below and no message loop is
        // needed.
        hub.sendSynchronousChangeMessage();
        // The sidebar's items come from its paint, as on the screen.
        vandrell::test::render (main);
    }

    /** The stops as Tab meets them, from the first, as one text. */
    std::string tabOrder (juce::Component& root) { return text (tabStops (root)); }
    std::string shiftTabOrder (juce::Component& root) { return text (shiftTabStops (root)); }
    static std::string text (const juce::StringArray& a) { return a.joinIntoString (", ").toStdString(); }

    juce::StringArray tabStops (juce::Component& root)
    {
        juce::StringArray out;
        vandrell::ui::ReadingOrderTraverser traverser;
        auto* first = traverser.getDefaultComponent (&root);
        std::set<juce::Component*> seen;
        // The traverser goes round in a circle, so the walk ends at the first component met twice,
        // or at null.
        for (auto* c = first; c != nullptr && seen.insert (c).second;)
        {
            out.add (describe (c));
            c = traverser.getNextComponent (c);
        }
        return out;
    }

    /** And Shift+Tab, from the last: the same stops the other way round. */
    juce::StringArray shiftTabStops (juce::Component& root)
    {
        juce::StringArray out;
        vandrell::ui::ReadingOrderTraverser traverser;
        auto* first = traverser.getDefaultComponent (&root);
        // The stop before the first one is the last, as the order wraps round. Each stop is
        // inserted at the front, so the result reads forwards and can be compared with the same
        // list as tabStops. The limit of 40 ends a walk that never gets back to the first stop.
        for (auto* c = traverser.getPreviousComponent (first); c != nullptr && out.size() < 40;)
        {
            out.insert (0, describe (c));
            // Tested after the insert, so that the first stop is part of the list.
            if (c == first)
                break;
            c = traverser.getPreviousComponent (c);
        }
        return out;
    }

    vandrell::ui::LookAndFeel look;
    vandrell::test::TempHome home;
    // Declared before main, which keeps a reference to it: members are destroyed in reverse order,
    // so the window goes first.
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore>() };
    hub::ui::MainComponent main { hub };
};
} // namespace

TEST_F (KeyboardOrderTest, EveryPageReadsLeftToRightThenTopToBottom)
{
    // Four stops above the cards, then two for each of the four products: "Ready to play" and
    // "Details" for the installed alpha, "Install" and "Details" for the others.
    const juce::StringArray library { "Pages", "text field", "Refresh", "chips", "Ready to play", "Details", "Install", "Details", "Install", "Details", "Install", "Details" };
    const std::pair<Page, juce::StringArray> pages[] = {
        { Page::library, library },
        { Page::updates, { "Pages", "Refresh" } },
        { Page::account, { "Pages", "Account page", "Sign out" } },
        { Page::settings, { "Pages", "segments", "switch", "Change...", "switch", "Check for updates", "Help and support", "Show the log", "Save a support report..." } },
    };
    for (const auto& [page, expected] : pages)
    {
        SCOPED_TRACE ((int) page);
        main.setPage (page);
        vandrell::test::render (main);
        EXPECT_EQ (tabOrder (main), text (expected));
        EXPECT_EQ (shiftTabOrder (main), text (expected));
    }
}

TEST_F (KeyboardOrderTest, TheDrawerAndTheDialogHoldTheirOwnStops)
{
    main.showProduct ("beta");
    // The stops are read only once the panel has stopped sliding.
    ASSERT_TRUE (vandrell::test::pumpUntil ([this] { return ! main.getPanel().isMoving(); }, 3000));
    EXPECT_EQ (tabOrder (main), "Pages, Close, Install") << "nothing of the page under the drawer";

    main.showProduct ("alpha");
    ASSERT_TRUE (vandrell::test::pumpUntil ([this] { return ! main.getPanel().isMoving(); }, 3000));
    EXPECT_EQ (tabOrder (main), "Pages, Close, Uninstall");

    bool signedOut = false;
    // Only one action is passed in; the "Cancel" expected below is added by the dialog, ahead of
    // it.
    main.ask ("Sign out?", "x", { { "Sign out", vandrell::ui::HubButton::Style::secondary, [&signedOut]
                                    { signedOut = true; } } });
    EXPECT_EQ (tabOrder (main.getDialog()), "Cancel, Sign out");
    EXPECT_EQ (tabOrder (main), "dialog, Cancel, Sign out") << "the dialog covers the rest of the window and keeps Tab";

    // The session ends under the dialog: it goes with the signed-in screen.
    hub.phase = hub::Hub::Phase::signedOut;
    main.refreshFromHub();
    EXPECT_FALSE (main.getDialog().isOpen());
    // Closing the dialog this way must not count as a click on its action.
    EXPECT_FALSE (signedOut);
}

TEST_F (KeyboardOrderTest, TheSignInStepsHoldOnlyWhatShows)
{
    // The fixture starts signed in, so the test has to go back to get the sign-in view.
    hub.phase = hub::Hub::Phase::signedOut;
    main.refreshFromHub();
    ASSERT_NE (main.getSignIn(), nullptr);
    auto& view = *main.getSignIn();
    view.emailField.setText ("anna@example.test");
    // The button becomes enabled only some time after the text is set, and it has to be enabled to
    // be among the stops expected below.
    vandrell::test::pumpUntil ([&view]
                               { return view.sendButton.isEnabled(); },
                               2000);
    EXPECT_EQ (tabOrder (main), "text field, Send the code") << "and never the hidden pages";
}

TEST_F (KeyboardOrderTest, FocusBelowTheFoldScrollsThePageToIt)
{
    // Smaller than the fixture's window, so that the support button starts outside the visible
    // part, which the first check confirms.
    main.setSize (1000, 680);
    main.setPage (Page::settings);
    auto& settings = main.getSettings();
    auto& support = settings.supportButton;
    auto* viewport = support.findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);
    // The button's bounds are converted to the coordinates of the viewed component, the ones
    // getViewArea uses.
    EXPECT_FALSE (viewport->getViewArea().contains (viewport->getViewedComponent()->getLocalArea (&support, support.getLocalBounds())));
    vandrell::ui::scrollIntoView (support);
    EXPECT_TRUE (viewport->getViewArea().contains (viewport->getViewedComponent()->getLocalArea (&support, support.getLocalBounds())));
}

TEST_F (KeyboardOrderTest, NoticesAndTooltipsFollowALanguageSwitch)
{
    hub.notify ("{0} was uninstalled.", { "Alpha" }, false);
    main.showProduct ("alpha");
    // Kept as text before the switch, since the same notice is asked again afterwards and must
    // then answer in Polish.
    const auto english = hub.notices.getLast().shown();
    hub::setLanguage ("pl");
    hub.sendSynchronousChangeMessage();
    EXPECT_NE (hub.notices.getLast().shown(), english);
    EXPECT_EQ (hub.notices.getLast().shown(), hub::tr ("{0} was uninstalled.", { "Alpha" }));
    EXPECT_EQ (main.getPanel().getCloseButton().getTooltip(), hub::tr ("Close"));
    EXPECT_EQ (main.getNavigation().getTitle(), hub::tr ("Pages"));
    // The language outlives the fixture, so the tests that run later need it back in English.
    hub::setLanguage ("en");
}
