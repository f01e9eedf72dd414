/*
 * Drives a ProductPanel on a fixture Hub and checks its sliding, geometry, texts and buttons, plus
 * the helpers that turn catalog strings into plain text. Time comes from a member the tests move,
 * and the timer callback is called by hand, so each slide is stepped exactly. Products and tasks
 * are written straight into the Hub. They reach an open panel when a test calls
 * changeListenerCallback, or when the product is shown afresh. Button clicks arrive through the
 * message loop, so those tests pump it before they look at the result.
 */
#include "hub/Texts.h"
#include "tests/support/Mouse.h"
#include "tests/support/PipelineFixture.h"
#include "tests/support/Pixels.h"
#include "tests/support/Shots.h"
#include "toolkit/Theme.h"
#include "ui/CatalogText.h"
#include "ui/ProductPanel.h"

#include <gtest/gtest.h>

namespace
{
namespace colour = vandrell::ui::colour;
using hub::ui::ProductPanel;
using vandrell::test::mouseAt;

/** A panel on a Hub of fake products whose animation runs on a clock the test moves. */
struct Panel : public ::testing::Test
{
    // The clock reads the member on each call, so changing it is enough to move time for the
    // panel. The window of 1200 by 800 is what the fixed coordinates in several tests below count
    // from.
    Panel()
    {
        panel.clock = [this] { return now; };
        panel.setSize (1200, 800);
    }

    // The language outlives the fixture, so a test that switched it would otherwise change the
    // texts the next one compares.
    ~Panel() override { hub::setLanguage ("en"); }

    /** An installed plug-in whose newest release is the installed one. */
    hub::Product& addInstalledPlugin (const juce::String& code)
    {
        // No version is given here, so the release has the fixture's default one. The receipt
        // below must name that same version, 1.2.0, or the product would count as having an update
        // and show buttons.
        auto& p = fixture.addProduct (code, "Verb");
        p.type = "plugin";
        p.kind = "Algorithmic reverb";
        hub::Receipt receipt;
        receipt.product = code;
        receipt.version = "1.2.0";
        receipt.components.set ("vst3", "/Library/Audio/Plug-Ins/VST3/Verb.vst3");
        p.receipt = receipt;
        return p;
    }

    /** Moves the clock on and lets the timer tick once, as it would at that moment. */
    void advance (double ms)
    {
        // The callback runs directly, without the message loop. It is skipped when the panel is at
        // rest, just as a stopped timer would not tick, so a test can't push a resting panel on by
        // mistake.
        now += ms;
        if (panel.isMoving())
            panel.timerCallback();
    }

    // One step of the whole animation length lands on the end of the slide in a single tick. On a
    // panel that is already open, show swaps the product at once and only the clock moves.
    void openFully (const juce::String& code)
    {
        panel.show (code);
        advance (ProductPanel::animationMs);
    }

    /** The installation card's text, lines joined by "\n". */
    juce::String installationText() { return panel.getContent().installationLines().getText(); }

    // Members are built in this order and destroyed in reverse. The panel comes last because it
    // holds the Hub and the picture cache, and its callbacks use the clock, the counter and the
    // questions, which must all outlive it.
    vandrell::test::PipelineFixture fixture;
    hub::Hub& hub = fixture.hub;
    double now = 1000.0;
    int closedCalls = 0;
    // Each question the panel asks is kept here as its title and options instead of being shown. A
    // test answers by calling an option's action, and the message text is dropped.
    std::vector<std::pair<juce::String, std::vector<hub::ui::DialogOption>>> questions;
    hub::ui::ImageCache pictures;
    ProductPanel panel { hub, pictures, [this] { ++closedCalls; }, [this] (const juce::String& title, const juce::String&, std::vector<hub::ui::DialogOption> options)
                         { questions.emplace_back (title, std::move (options)); } };
};

// The expected widths follow the smaller of 540 and the window's width less 60, but not below 0:
// 500 gives 440, 599 gives 539, 600 gives 540, and 40 would give -20 and so gives 0.
TEST_F (Panel, DrawerIsNarrowerThanASmallWindowAndAtMost540Wide)
{
    fixture.addProduct ("verb", "Verb");
    openFully ("verb");

    // Only the first entry needs its type spelled out; it fixes the element type for the braced
    // entries after it.
    for (const auto& [width, drawerWidth] : { std::pair { 500, 440 }, { 599, 539 }, { 600, 540 }, { 1200, 540 }, { 40, 0 } })
    {
        panel.setSize (width, 700);
        // The drawer keeps to the right edge: at 1200 it starts at 660. Its content is 10 narrower
        // than the drawer, again held at 0 for the tiny window.
        EXPECT_EQ (panel.drawer(), juce::Rectangle<int> (width - drawerWidth, 0, drawerWidth, 700)) << width;
        EXPECT_EQ (panel.getContent().getWidth(), juce::jmax (0, drawerWidth - 10)) << width;
    }
}

// Two steps of 110 ms make one full slide, so the checks between them see the exact middle. The
// order matters: the close is counted only after the slide out has ended.
TEST_F (Panel, SlidesInAndOutOnlyWhileMovingAndReportsTheClose)
{
    fixture.addProduct ("verb", "Verb");
    EXPECT_FALSE (panel.isMoving());

    panel.show ("verb");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isMoving());
    // Until the first tick the panel is visible but the drawer lies wholly beyond the right edge,
    // at x 1200.
    EXPECT_FLOAT_EQ (panel.openAmount(), 0.0f);
    EXPECT_EQ (panel.drawer().getX(), 1200);

    // Ease-out: after half the time seven eighths of the way are done.
    advance (110);
    // A cubic ease-out at half time: 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_NEAR (panel.openAmount(), 0.875f, 1e-4);
    // 540 * 0.875 is 472.5, cut to 472, so the drawer's left edge is at 728. The expected value
    // has to cut in the same way, or it would be one pixel off.
    EXPECT_EQ (panel.drawer().getX(), 1200 - (int) (540 * 0.875f));
    EXPECT_EQ (panel.getViewport().getX(), panel.drawer().getX());

    advance (110);
    EXPECT_FALSE (panel.isMoving()) << "no timer once fully open";
    EXPECT_FLOAT_EQ (panel.openAmount(), 1.0f);
    EXPECT_EQ (panel.drawer().getX(), 660);
    // The button's right edge is at 1184, which leaves 16 to the window's edge, the same as above
    // it.
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (1200 - 56, 16, 40, 40));

    panel.close();
    EXPECT_TRUE (panel.isClosing());
    EXPECT_TRUE (panel.isMoving());
    advance (110);
    // The way out uses the same curve counted down from 1, 1 - 0.875 = 0.125, so it too moves
    // fastest at its start.
    EXPECT_NEAR (panel.openAmount(), 0.125f, 1e-4);
    // Asking to close does not report it yet. The owner hears of it once, when the drawer is gone,
    // and by then the panel is hidden and its product code empty.
    EXPECT_EQ (closedCalls, 0);

    advance (110);
    EXPECT_FALSE (panel.isMoving()) << "no timer once closed";
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.shownCode().isEmpty());
    EXPECT_EQ (closedCalls, 1);

    // Closing a closed panel changes nothing.
    panel.close();
    // Without a slide to run there is no timer to start, and the owner must not be told a second
    // time.
    EXPECT_FALSE (panel.isMoving());
    EXPECT_EQ (closedCalls, 1);
}

// Covers the three states in which show can be called: fully open, where the product changes in
// place; sliding out, where the slide in begins afresh; and with a code the Hub does not know,
// which is ignored.
TEST_F (Panel, ShowWhileOpenSwapsAtOnceAndShowWhileClosingOpensFromClosed)
{
    fixture.addProduct ("verb", "Verb");
    auto& delay = fixture.addProduct ("delay", "Delay");
    delay.summary = juce::String::repeatedString ("Long words. ", 400);
    openFully ("verb");

    // The content is made far taller than the window, or the viewport would clamp the scroll
    // position and 900 might not be reached. The new product must then start at the top again.
    panel.getContent().setSize (panel.getContent().getWidth(), 4000);
    panel.getViewport().setViewPosition (0, 900);
    panel.show ("delay");
    EXPECT_FALSE (panel.isMoving());
    EXPECT_EQ (panel.shownCode(), "delay");
    EXPECT_EQ (panel.getContent().shownProduct().name, "Delay");
    EXPECT_EQ (panel.getContent().getTitle(), "Delay") << "what a screen reader announces";
    EXPECT_EQ (panel.getViewport().getViewPosition(), juce::Point<int>());

    panel.close();
    // At 150 of 220 ms the drawer is nearly out but not yet gone: (1 - 150/220)^3 leaves about
    // 0.03 open. The show that follows starts from exactly 0, not from that rest.
    advance (150);
    ASSERT_TRUE (panel.isClosing());
    panel.show ("verb");
    EXPECT_FALSE (panel.isClosing());
    EXPECT_TRUE (panel.isMoving());
    EXPECT_FLOAT_EQ (panel.openAmount(), 0.0f);
    advance (ProductPanel::animationMs);
    EXPECT_FLOAT_EQ (panel.openAmount(), 1.0f);
    // The interrupted close never finished, so it must not be reported, or the owner would take an
    // open panel for a closed one.
    EXPECT_EQ (closedCalls, 0);

    // An unknown code leaves the panel as it is.
    panel.show ("nothing");
    EXPECT_EQ (panel.shownCode(), "verb");
}

TEST_F (Panel, EscapeAndAClickBesideTheDrawerCloseAndAClickInsideDoesNot)
{
    fixture.addProduct ("verb", "Verb");

    // Escape while closed is taken but does nothing.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The closed panel answers true to Escape yet starts no slide. Other keys return false and so
    // stay free for whoever handles them next.
    EXPECT_FALSE (panel.isMoving());
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));

    openFully ("verb");
    // The open drawer starts at x 660 in this window, so 700 is inside it and the 300 used further
    // down is beside it.
    panel.mouseUp (mouseAt (panel, { 700.0f, 400.0f }));
    EXPECT_FALSE (panel.isClosing());

    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (panel.isClosing());
    // Finishes the slide out, so that the next openFully starts from a closed panel.
    advance (ProductPanel::animationMs);

    openFully ("verb");
    panel.mouseUp (mouseAt (panel, { 300.0f, 400.0f }));
    EXPECT_TRUE (panel.isClosing());
    advance (ProductPanel::animationMs);

    openFully ("verb");
    panel.getCloseButton().triggerClick();
    // triggerClick only posts a message, so the loop has to run before the click is handled. The
    // panel's clock stands still meanwhile, so the slide can't reach its end before the check
    // below.
    vandrell::test::pumpUntil ([this] { return panel.isClosing(); }, 2000);
    EXPECT_TRUE (panel.isClosing());
}

// The task stays in its verifying state throughout, so the button can only lose its busy look
// because the panel closed, not because the work ended.
TEST_F (Panel, ClosedPanelKeepsNoTimerEvenWhenHiddenMidwayOrWithABusyButton)
{
    fixture.addProduct ("verb", "Verb");
    auto task = fixture.verifiedTask ("verb");
    task.state = hub::Task::verifying;
    // The task must be in place before the panel opens, since nothing tells the panel of it
    // afterwards.
    hub.tasks["verb"] = task;
    openFully ("verb");
    ASSERT_TRUE (panel.getContent().primaryButton.isBusy());

    panel.close();
    advance (ProductPanel::animationMs);
    EXPECT_FALSE (panel.isMoving());
    EXPECT_FALSE (panel.getContent().primaryButton.isBusy());

    // Hidden by the window while it slides in (a sign-out): closed, with nothing ticking,
    // and the next show slides in again.
    panel.show ("verb");
    // Hiding skips close and its slide altogether, yet has to leave the same state behind: no
    // movement, no product and no busy button.
    panel.setVisible (false);
    EXPECT_FALSE (panel.isMoving());
    EXPECT_TRUE (panel.shownCode().isEmpty());
    EXPECT_FALSE (panel.getContent().primaryButton.isBusy());
    panel.show ("verb");
    EXPECT_TRUE (panel.isMoving());
    EXPECT_FLOAT_EQ (panel.openAmount(), 0.0f);
    fixture.waitForJob();
}

TEST_F (Panel, ClosesWhenTheProductLeavesTheCatalogAndFollowsItsChanges)
{
    fixture.addProduct ("verb", "Verb");
    openFully ("verb");

    hub.products.getReference (0).name = "Verb Two";
    // Called directly in place of the Hub's change message, so the panel has followed the change
    // by the next line without any pumping.
    panel.changeListenerCallback (&hub);
    EXPECT_EQ (panel.getContent().shownProduct().name, "Verb Two");

    hub.products.clear();
    panel.changeListenerCallback (&hub);
    // The drawer slides out with the product it last showed instead of vanishing at once, so the
    // content must not depend on the catalog entry still being there.
    EXPECT_TRUE (panel.isClosing());
}

TEST_F (Panel, InstalledPluginWithoutUpdateShowsTheNoteInPlaceOfButtons)
{
    addInstalledPlugin ("verb");
    openFully ("verb");
    auto& content = panel.getContent();

    EXPECT_FALSE (content.primaryButton.isVisible());
    EXPECT_FALSE (content.secondaryButton.isVisible());
    // The note takes the place of the button row, and the installation card follows 56 below it.
    // With buttons the card starts at 506 instead, as the test of the unpublished release shows.
    EXPECT_FLOAT_EQ (content.noteY, 436.0f);
    EXPECT_FLOAT_EQ (content.installationArea.getY(), 492.0f);
    EXPECT_TRUE (content.uninstallButton.isVisible());
    EXPECT_FALSE (content.pageButton.isVisible());
    EXPECT_EQ (content.uninstallButton.getY(), (int) (content.installationArea.getBottom() - 50.0f));

    // Label and value are joined by two spaces, and the searches below rely on that. No task
    // exists for this product, hence no line that begins with Now.
    const auto text = installationText();
    EXPECT_TRUE (text.contains ("Installed version  1.2.0\n")) << text;
    EXPECT_TRUE (text.contains ("Newest  1.2.0")) << text;
    EXPECT_TRUE (text.contains ("VST3  /Library/Audio/Plug-Ins/VST3/Verb.vst3\n")) << text;
    EXPECT_FALSE (text.contains ("Now")) << text;

    // The green check sits where the buttons would be.
    const auto image = vandrell::test::render (content);
    // The searched square begins 4 below the note's top. Counting pixels near the green, rather
    // than comparing one, leaves room for smoothed edges.
    EXPECT_GT (vandrell::test::countNear (image, colour::green, { 34, 440, 20, 20 }, 30), 10);
}

TEST_F (Panel, ProductWithoutReleaseSaysWhyAndHasNoDownloadLine)
{
    using Status = hub::Product::Status;
    for (const auto& [status, line] : { std::pair { Status::comingSoon, "Version  coming soon\n" }, { Status::available, "Version  not available for this system yet\n" } })
    {
        // A code of its own for each case, because both products stay in the same Hub. The panel
        // is not closed in between, so the second one is swapped into the open drawer.
        const auto code = status == Status::comingSoon ? "coming-soon" : "available";
        auto& p = fixture.addProduct (code, "Soon");
        p.status = status;
        p.release.reset();
        // The first case has a page address and still gets no page button, as checked at the end
        // of the loop.
        p.url = status == Status::comingSoon ? "https://vandrell-audio.test/soon" : "";
        openFully (code);

        const auto text = installationText();
        EXPECT_TRUE (text.contains (line)) << text;
        EXPECT_FALSE (text.contains ("Download")) << text;
        EXPECT_FLOAT_EQ (panel.getContent().notesArea.getHeight(), 0.0f);
        EXPECT_FALSE (panel.getContent().pageButton.isVisible());
    }
}

TEST_F (Panel, UnpublishedReleaseAddsTheAmberLineAndATaskTheNowLine)
{
    // With a release but no receipt the product is not installed, which is why the main button
    // offers Install.
    auto& p = fixture.addProduct ("verb", "Verb", "2.0.0");
    p.release->published = false;
    // The date is filled in although the release is unpublished: the Release line must say so even
    // when there is a date it could have shown.
    p.release->date = "2026-03-04";
    p.release->size = 5 * 1024 * 1024;
    openFully ("verb");

    const auto& primary = panel.getContent().primaryButton;
    EXPECT_TRUE (primary.isVisible() && primary.isEnabled());
    EXPECT_EQ (primary.getButtonText(), "Install");
    EXPECT_EQ (primary.style, vandrell::ui::HubButton::Style::primary);
    EXPECT_FALSE (panel.getContent().secondaryButton.isVisible()) << "no Details button in the details";
    EXPECT_FLOAT_EQ (panel.getContent().installationArea.getY(), 506.0f);

    const auto& lines = panel.getContent().installationLines();
    const auto text = lines.getText();
    const auto at = text.indexOf ("not published yet (staff only)");
    ASSERT_GE (at, 0) << text;
    EXPECT_TRUE (text.contains ("Release  not published")) << text;
    EXPECT_TRUE (text.contains ("Download  ")) << text;

    auto amber = false;
    // The text carries its colours as ranges of characters. The range that holds the phrase's
    // first character decides, and if none does the flag stays false and the check fails.
    for (int i = 0; i < lines.getNumAttributes(); ++i)
        if (lines.getAttribute (i).range.contains (at))
            amber = lines.getAttribute (i).colour == colour::amber;
    EXPECT_TRUE (amber);

    auto task = fixture.verifiedTask ("verb", "2.0.0");
    task.state = hub::Task::failed;
    task.message = "The download was interrupted.";
    hub.tasks["verb"] = task;
    panel.changeListenerCallback (&hub);
    // The line appears for a task that started while the panel was open, so the text is built anew
    // on a change and not only on show.
    EXPECT_TRUE (installationText().contains ("Now  The download was interrupted.\n")) << installationText();
}

TEST_F (Panel, UninstallAsksFirstAndRemovesOnlyWhenConfirmed)
{
    addInstalledPlugin ("verb");
    openFully ("verb");

    panel.getContent().uninstallButton.triggerClick();
    vandrell::test::pumpUntil ([this] { return ! questions.empty(); }, 2000);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].first, "Uninstall Verb?");
    // The panel passes only the confirming option, so a dialog that is dismissed has no action to
    // run and the task list stays as it was.
    ASSERT_EQ (questions[0].second.size(), 1u);
    EXPECT_EQ (questions[0].second[0].label, "Uninstall");
    EXPECT_EQ (questions[0].second[0].style, vandrell::ui::HubButton::Style::danger);
    EXPECT_EQ (hub.tasks.count ("verb"), 0u) << "nothing happens before the answer";

    // Calling the action stands for the user's confirmation; only then does the task appear,
    // marked as an uninstall.
    questions[0].second[0].action();
    ASSERT_EQ (hub.tasks.count ("verb"), 1u);
    EXPECT_TRUE (hub.tasks["verb"].uninstall);
    // Waits here because the Hub and fixture are destroyed as soon as the test returns.
    fixture.waitForJob();
}

TEST_F (Panel, CatalogTextsWrapInsideTheDrawerWhateverTheyHold)
{
    auto& p = fixture.addProduct ("verb", "Verb");
    juce::StringArray words;
    for (int i = 0; i < 5000; ++i)
        words.add ("word" + juce::String (i % 37));
    // Each note strains the layout differently: thousands of words, 2000 letters with no place to
    // break, mixed line breaks with a tab, and markup that should remain plain text.
    p.release->notes = { words.joinIntoString (" "),
                         juce::String::repeatedString ("x", 2000),
                         "first\r\nsecond\tafter a tab\rthird",
                         "<b>not bold</b> [not a link](https://vandrell-audio.test)" };
    p.summary = juce::String::repeatedString ("W", 2000) + "\n\tnext line";
    p.fullName = "Verb\nwith a break";

    for (const auto width : { 500, 1200 })
    {
        panel.setSize (width, 800);
        openFully ("verb");
        const auto& content = panel.getContent();
        // The window of 500 gives a content width of 430 and a column of 362; the window of 1200
        // gives 530 and 462.
        const auto columnWidth = (float) content.getWidth() - 68.0f;

        // An ASSERT inside a lambda leaves only the lambda, so after a failure the remaining
        // layouts are still checked.
        const auto checkInside = [&] (const juce::TextLayout& layout, float room)
        {
            // Guards against an empty layout passing the loop below without a single line being
            // measured. The note with mixed breaks has just three lines, the fewest that pass.
            ASSERT_GT (layout.getNumLines(), 2);
            for (const auto& line : layout)
                EXPECT_LE (line.getLineBoundsX().getEnd(), room + 0.5f) << width;
        };

        checkInside (content.descriptionLayout(), columnWidth);
        const auto& notes = content.notesLayout();
        ASSERT_EQ (notes.size(), 4u);
        // The fourth note is left out, as it is short and need not reach three lines. The indent
        // comes off the column because a note's text starts further in than the description.
        for (const auto& note : { notes[0], notes[1], notes[2] })
            checkInside (note, columnWidth - hub::ui::ProductPanel::Content::noteIndent());
        EXPECT_GT (notes[0].getNumLines(), 100);
        // The scrolled content has to reach past the last note, or the end of long notes could not
        // be read.
        EXPECT_GT (content.getHeight(), (int) content.notesArea.getBottom());
        panel.close();
        advance (ProductPanel::animationMs);
    }
}

TEST_F (Panel, AFailedTasksWholeMessageWrapsInsideTheDrawerBesideCopyDetails)
{
    fixture.addProduct ("verb", "Verb", "2.0.0");
    auto task = fixture.verifiedTask ("verb", "2.0.0");
    task.state = hub::Task::failed;
    hub.tasks["verb"] = task;
    panel.setSize (500, 900);

    for (const auto* language : { "en", "pl" })
    {
        // The language is set before the message is built, since the translated sentence is put
        // into the task as finished text.
        hub::setLanguage (language);
        // The longest message a task can end with: a folder path inside a translated sentence.
        hub.tasks["verb"].message = hub::tr ("Cannot write to the folder {0}. Check that you may write to your home folder.",
                                             { "/Users/musician/Library/Caches/Vandrell Audio/Manager/Downloads/Sample Libraries" });
        openFully ("verb");
        const auto& content = panel.getContent();

        const auto text = content.installationLines().getText();
        EXPECT_TRUE (text.contains (hub.tasks["verb"].message)) << text;

        // Drawn whole: every line of the card's text stays inside the card's text column, and
        // the card is as tall as the text.
        const auto column = (float) content.getWidth() - 108.0f;
        // The card's own text is laid out a second time at the column width, 322 for this window.
        // That gives the height the card must hold, with 58 to spare for what surrounds the text.
        juce::TextLayout layout;
        layout.createLayout (content.installationLines(), column);
        EXPECT_GT (layout.getNumLines(), 5) << language;
        for (const auto& line : layout)
            EXPECT_LE (line.getLineBoundsX().getEnd(), column + 0.5f) << language;
        EXPECT_GE (content.installationArea.getHeight(), layout.getHeight() + 58.0f) << language;

        EXPECT_TRUE (content.copyButton.isVisible());
        EXPECT_EQ (content.copyButton.getButtonText(), hub::tr ("Copy details"));
        // The two buttons share a row: this one may not begin before the main button ends, nor
        // pass the content's right edge, in either language.
        EXPECT_GE (content.copyButton.getX(), content.primaryButton.getRight());
        EXPECT_LE (content.copyButton.getRight(), content.getWidth());

        vandrell::test::keepShot (panel.createComponentSnapshot (panel.getLocalBounds()), juce::String ("panel-failed-") + language);
        panel.close();
        advance (ProductPanel::animationMs);
    }

    // The panel was closed at the end of the loop, so opening it again is enough to pick up the
    // missing task.
    hub.tasks.erase ("verb");
    openFully ("verb");
    EXPECT_FALSE (panel.getContent().copyButton.isVisible()) << "only a failed task has details to copy";
}

TEST (CatalogText, LineBreaksTabsAndControlsAreLaidOutAsPlainText)
{
    using hub::ui::plainText;
    // The pair \r\n counts as one line break, not two, and a lone \r counts as one as well.
    EXPECT_EQ (plainText ("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ (plainText ("a\tb"), "a    b");
    // Only the control characters go. The printable rest of a terminal colour code, here [31m,
    // stays as ordinary text.
    EXPECT_EQ (plainText (juce::String ("a") + juce::String::charToString (0x07) + "b" + juce::String::charToString (0x1b) + "[31m"), "ab[31m");
    EXPECT_EQ (plainText ("<b>x</b> &amp; [l](https://x)"), "<b>x</b> &amp; [l](https://x)");

    EXPECT_EQ (hub::ui::oneLine ("  Verb\n\twith\r\n a break "), "Verb with a break");

    const auto f = vandrell::ui::font (14.0f, 500);
    EXPECT_EQ (hub::ui::breakLongWords ("short words stay", f, 200.0f), "short words stay");
    // Long words are broken by inserting spaces, so the layout can wrap there, while the line
    // break already in the text is kept.
    const auto broken = hub::ui::breakLongWords ("a " + juce::String::repeatedString ("m", 300) + "\nz", f, 100.0f);
    // With the spaces removed the text must be whole again, which shows that no letter was lost or
    // doubled. The space after the first letter goes too, so the expected text has none.
    EXPECT_EQ (broken.removeCharacters (" "), "a" + juce::String::repeatedString ("m", 300) + "\nz");
    auto tokens = juce::StringArray::fromTokens (broken, " \n", {});
    EXPECT_GT (tokens.size(), 5);
    // Each piece is measured in the same font it was broken for; the extra half pixel allows for
    // rounding in the sum of widths.
    for (const auto& t : tokens)
        EXPECT_LE (vandrell::ui::glyphWidth (f, t), 100.5f) << t;

    // A column narrower than one letter still ends, one letter a piece.
    EXPECT_EQ (hub::ui::breakLongWords ("mmm", f, 1.0f), "m m m");
}
} // namespace
