/*
 * Opens Dialog components directly, with no window around them, and checks their layout, closing
 * rules and drawing. A dialog is sized first, then open() gives it a title, a body and options,
 * and the checks read the resulting card and buttons. Button clicks go through a helper that runs
 * the message loop, while key presses and mouse releases are passed straight to the dialog's
 * handlers.
 */
#include "tests/support/Mouse.h"
#include "tests/support/Pixels.h"
#include "tests/support/Pump.h"
#include "tests/support/Shots.h"
#include "hub/Texts.h"
#include "toolkit/Theme.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

using hub::ui::Dialog;
using hub::ui::DialogOption;
using Style = vandrell::ui::HubButton::Style;

namespace
{
const juce::String longText = "Removing it deletes the plug-in from every folder it was installed into; "
                              "projects that use it will open without it until it is installed again.";

// Gives each option the secondary style and an empty action, for tests that care about labels and
// layout; choosing one merely closes the dialog.
std::vector<DialogOption> options (std::initializer_list<const char*> labels)
{
    std::vector<DialogOption> result;
    for (const auto* label : labels)
        result.push_back ({ label, Style::secondary, {} });
    return result;
}

/** Clicks a button as the user does and lets the click arrive. */
void click (juce::Button& button)
{
    // triggerClick() only posts the click as a message, so without running the loop for a moment
    // the checks after it would still see the old state.
    button.triggerClick();
    vandrell::test::pumpFor (30);
}
} // namespace

TEST (Dialog, CardIsAtMost520WideCentredAndWrapsTheTextInside)
{
    struct Case
    {
        int width;
        float cardWidth;
    };
    // The expected widths follow min(520, width - 60): 1240 hits the limit, 580 - 60 is exactly
    // 520, and 400 - 60 gives 340.
    for (const auto c : { Case { 1240, 520.0f }, Case { 580, 520.0f }, Case { 400, 340.0f } })
    {
        Dialog dialog;
        dialog.setSize (c.width, 700);
        dialog.open ("Uninstall Echo Delay?", longText, options ({ "Uninstall" }));
        const auto card = dialog.card();
        EXPECT_FLOAT_EQ (card.getWidth(), c.cardWidth) << c.width;
        EXPECT_FLOAT_EQ (card.getCentreX(), (float) c.width / 2.0f) << c.width;
        EXPECT_NEAR (card.getCentreY(), 350.0f, 0.01f) << c.width;
        EXPECT_GT (card.getHeight(), 186.0f + 15.0f) << "the body adds its height";
    }

    // At 400 wide the text wraps at 276: more lines than in a 520-wide card.
    Dialog wide, narrow;
    // Both dialogs get the same title and text and no options, so a difference in height can come
    // only from the wrapping.
    wide.setSize (800, 700);
    narrow.setSize (400, 700);
    wide.open ("T", longText, {});
    narrow.open ("T", longText, {});
    EXPECT_GT (narrow.card().getHeight(), wide.card().getHeight());
}

TEST (Dialog, ButtonsAreFilledFromTheRightWithCancelLeftmost)
{
    Dialog dialog;
    dialog.setSize (1000, 700);
    dialog.open ("Sign out?", "You can sign in again at any time.", options ({ "Keep", "Sign out" }));
    const auto card = dialog.card();
    const auto& buttons = dialog.optionButtons();
    ASSERT_EQ (buttons.size(), 2u);

    // Buttons are anchored to the card's right padding of 32 and placed leftwards with gaps of 10;
    // the tolerance of 1 absorbs rounding from float bounds to whole pixels.
    const auto right = (int) (card.getRight() - 32.0f);
    EXPECT_NEAR (buttons[1]->getRight(), right, 1);
    EXPECT_NEAR (buttons[0]->getRight(), buttons[1]->getX() - 10, 1);
    EXPECT_NEAR (dialog.cancel().getRight(), buttons[0]->getX() - 10, 1);
    EXPECT_EQ (dialog.cancel().getButtonText(), "Cancel");
    for (const juce::Button* b : { (juce::Button*) buttons[0].get(), (juce::Button*) buttons[1].get(), (juce::Button*) &dialog.cancel() })
    {
        EXPECT_EQ (b->getHeight(), 44);
        EXPECT_EQ (b->getY(), (int) (card.getBottom() - 70.0f));
    }
    EXPECT_GE (buttons[0]->getWidth(), 110) << "short labels still get the minimum width";

    // Too many options for a narrow card: the rightmost keep their width, the leftmost and
    // Cancel share what is left, down to nothing.
    dialog.setSize (400, 700);
    dialog.open ("T", "x", options ({ "One", "Two", "Three", "Four" }));
    const auto available = (int) dialog.card().getWidth() - 64;
    EXPECT_EQ (available, 276);
    // The two rightmost take at least 110 + 10 each, so at most 276 - 240 = 36 pixels remain for
    // "Two"; it uses them up, leaving zero for "One" and Cancel.
    EXPECT_GE (buttons[3]->getWidth(), 110);
    EXPECT_GE (buttons[2]->getWidth(), 110);
    EXPECT_LT (buttons[1]->getWidth(), 110);
    EXPECT_EQ (buttons[0]->getWidth(), 0);
    EXPECT_EQ (dialog.cancel().getWidth(), 0);
    EXPECT_GE (buttons[1]->getX(), (int) dialog.card().getX() + 32);
}

TEST (Dialog, OptionsCloseBeforeTheirActionRuns)
{
    Dialog dialog;
    dialog.setSize (900, 700);
    bool ran = false;
    // The action opens another dialog from inside the first one's click. If closing came after the
    // action, it would take the second dialog down with it.
    dialog.open ("First", "x", { { "Next", Style::primary, [&]
                                   {
                                       ran = true;
                                       EXPECT_FALSE (dialog.isOpen());
                                       dialog.open ("Second", "y", options ({ "Done" }));
                                   } } });
    click (*dialog.optionButtons()[0]);
    EXPECT_TRUE (ran);
    ASSERT_TRUE (dialog.isOpen()) << "the action's own dialog stays open";
    ASSERT_EQ (dialog.optionButtons().size(), 1u);
    EXPECT_EQ (dialog.optionButtons()[0]->getButtonText(), "Done");

    // An option without an action only closes.
    click (*dialog.optionButtons()[0]);
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_TRUE (dialog.optionButtons().empty());
}

TEST (Dialog, EscapeCancelAndAClickBesideTheCardClose)
{
    Dialog dialog;
    dialog.setSize (900, 700);
    bool ran = false;
    // Each way of closing needs a freshly opened dialog. All of them share one flag, so the single
    // check of ran at the end covers them together.
    const auto openIt = [&]
    { dialog.open ("Quit?", "x", { { "Quit", Style::danger, [&] { ran = true; } } }); };

    openIt();
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (dialog.isOpen()) << "Return chooses nothing";
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isOpen());

    openIt();
    dialog.mouseUp (vandrell::test::mouseAt (dialog, dialog.card().getCentre()));
    EXPECT_TRUE (dialog.isOpen()) << "a click on the card itself";
    // The card is 520 wide in 900, so its left edge is at 190 and (5, 5) lies well outside it.
    dialog.mouseUp (vandrell::test::mouseAt (dialog, { 5.0f, 5.0f }));
    EXPECT_FALSE (dialog.isOpen());

    openIt();
    click (dialog.cancel());
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_FALSE (ran);
}

TEST (Dialog, DimsTheWindowAndDrawsTheCard)
{
    Dialog dialog;
    dialog.setSize (900, 700);
    dialog.open ("Uninstall Echo Delay?", longText, options ({ "Uninstall" }));
    const auto image = vandrell::test::render (dialog, juce::Colours::white);
    const auto card = dialog.card().toNearestInt();

    // Black at 0.62 over white.
    EXPECT_TRUE (vandrell::test::near (image.getPixelAt (3, 3), juce::Colour (0xff616161)));
    // The card's own fill just inside its left edge, halfway down the title.
    EXPECT_TRUE (vandrell::test::near (image.getPixelAt (card.getX() + 12, card.getY() + 100), juce::Colour (0xff12161b), 8));
    // The title's text is light on the card.
    EXPECT_GT (vandrell::test::countNear (image, vandrell::ui::colour::text, { card.getX() + 32, card.getY() + 30, 300, 30 }, 40), 20);
}

TEST (Dialog, LooksRightInBothLanguages)
{
    for (const auto* language : { "en", "pl" })
    {
        hub::setLanguage (language);
        Dialog dialog;
        dialog.setSize (1240, 820);
        dialog.open (hub::tr ("Sign out?"), longText, { { hub::tr ("Sign out"), Style::danger, {} }, { "Keep everything", Style::primary, {} } });
        vandrell::test::keepShot (vandrell::test::render (dialog, vandrell::ui::colour::bg), juce::String ("dialog-") + language);
        EXPECT_EQ (dialog.cancel().getButtonText(), juce::String (language) == "pl" ? "Anuluj" : "Cancel");
    }
    // The language outlives this test, and others in the same process expect the English "Cancel".
    hub::setLanguage ("en");
}
