#include "toolkit/CodeEntry.h"
#include "tests/support/Pixels.h"
#include "tests/support/Pump.h"
#include "toolkit/Theme.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;

namespace
{
class CodeEntryTest : public ::testing::Test
{
protected:
    CodeEntryTest()
    {
        entry.setSize (350, 58);
        entry.onComplete = [this]
        { ++completed; };
        entry.onChange = [this]
        { ++changed; };
    }

    /** Lets the editor's asynchronous change and Return messages arrive. */
    static void settle() { vandrell::test::pumpFor (50); }

    /** One key, then the messages it causes, as when a person types. */
    void type (juce::juce_wchar c)
    {
        entry.editor.keyPressed (juce::KeyPress (c, 0, c));
        settle();
    }
    void pressReturn() { entry.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }

    ui::CodeEntry entry;
    int completed = 0;
    int changed = 0;
};
} // namespace

TEST_F (CodeEntryTest, PastingKeepsOnlyTheDigitsAndCompletesOnce)
{
    entry.editor.insertTextAtCaret ("12-34 56");
    settle();
    EXPECT_EQ (entry.editor.getText(), "123456");
    EXPECT_EQ (completed, 1);
    EXPECT_EQ (changed, 1);
}

TEST_F (CodeEntryTest, RefusesASeventhDigitAndAnythingButDigits)
{
    for (auto c : juce::String ("12a3-4 56"))
        type (c);
    EXPECT_EQ (entry.editor.getText(), "123456");
    EXPECT_EQ (completed, 1);
    EXPECT_EQ (changed, 6);

    // Refused input changes nothing, so the full code is not completed again.
    type ('7');
    entry.editor.insertTextAtCaret ("89");
    settle();
    EXPECT_EQ (entry.editor.getText(), "123456");
    EXPECT_EQ (completed, 1);
    EXPECT_EQ (changed, 6);

    // Typing over a selection still replaces it.
    entry.editor.setHighlightedRegion ({ 5, 6 });
    type ('9');
    EXPECT_EQ (entry.editor.getText(), "123459");
    EXPECT_EQ (completed, 2);
}

TEST_F (CodeEntryTest, ReturnCompletesOnlyAFullCode)
{
    entry.editor.insertTextAtCaret ("12345");
    pressReturn();
    settle();
    EXPECT_EQ (completed, 0);

    type ('6');
    EXPECT_EQ (completed, 1);
    pressReturn();
    settle();
    EXPECT_EQ (completed, 2);
}

TEST_F (CodeEntryTest, ACallbackMayDeleteTheEntry)
{
    auto owned = std::make_unique<ui::CodeEntry>();
    auto completes = 0;
    owned->onChange = [&]
    { owned.reset(); };
    owned->onComplete = [&]
    { ++completes; };
    owned->editor.insertTextAtCaret ("123456");
    settle();
    EXPECT_EQ (owned, nullptr);
    EXPECT_EQ (completes, 0);
}

TEST_F (CodeEntryTest, DrawsSixBoxesWithTheDigitsTyped)
{
    entry.editor.setText ("42", false);
    const auto image = vandrell::test::render (entry);

    // Inside a 3 px margin cw = (350 - 6 - 50) / 6 = 49, so box i starts at 3 + 59 i.
    for (int i = 0; i < 6; ++i)
    {
        const juce::Rectangle<int> inside (i * 59 + 10, 10, 32, 38);
        EXPECT_TRUE (vandrell::test::near (image.getPixelAt (i * 59 + 7, 29), ui::colour::well, 2)) << i;
        const auto ink = vandrell::test::countNear (image, ui::colour::text, inside, 40);
        if (i < 2)
            EXPECT_GT (ink, 20) << i;
        else
            EXPECT_EQ (ink, 0) << i;
    }
    // The gaps between boxes stay clear: the hidden editor draws nothing of its own.
    EXPECT_EQ (image.getPixelAt (57, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (57, 53).getAlpha(), 0);
}

TEST_F (CodeEntryTest, KeysAndClicksKeepTheCaretAfterTheLastDigit)
{
    for (auto c : juce::String ("123"))
        type (c);
    for (auto key : { juce::KeyPress::leftKey, juce::KeyPress::homeKey, juce::KeyPress::upKey })
        entry.editor.keyPressed (juce::KeyPress (key));
    entry.editor.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (entry.editor.getCaretPosition(), 3);
    type ('4');
    EXPECT_EQ (entry.editor.getText(), "1234");

    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 20.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &entry.editor, &entry.editor, juce::Time::getCurrentTime(), { 10.0f, 20.0f }, juce::Time::getCurrentTime(), 1, false);
    entry.editor.mouseDown (click);
    entry.editor.mouseUp (click);
    EXPECT_EQ (entry.editor.getCaretPosition(), 4);

    // A selection of the whole code stays, so typing over it starts a new code.
    entry.editor.selectAll();
    entry.editor.mouseUp (click);
    type ('9');
    EXPECT_EQ (entry.editor.getText(), "9");
}
