/*
 * Checks that both scoped registrations deliver notices inside their block and none after it. The
 * same two changes are made inside and outside the block, and counting listeners show which of
 * them were heard.
 */
#include "tests/support/Pump.h"
#include "toolkit/ScopedListener.h"

#include <gtest/gtest.h>

namespace
{
struct Changes final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct Edits final : juce::TextEditor::Listener
{
    void textEditorTextChanged (juce::TextEditor&) override { ++count; }
    int count = 0;
};
} // namespace

TEST (ScopedListener, HearsTheBroadcasterOnlyWhileItLives)
{
    juce::ChangeBroadcaster broadcaster;
    Changes changes;
    juce::TextEditor editor;
    Edits edits;

    {
        vandrell::ui::ScopedChangeListener registration { broadcaster, changes };
        vandrell::ui::ScopedListener<juce::TextEditor, juce::TextEditor::Listener> editing { editor, edits };
        broadcaster.sendSynchronousChangeMessage();
        editor.setText ("1", true);
        // The editor posts its text change, so it arrives only when messages are pumped; the
        // broadcaster's call is synchronous.
        EXPECT_TRUE (vandrell::test::pumpUntil ([&] { return edits.count == 1; }));
        EXPECT_EQ (changes.count, 1);
    }

    broadcaster.sendSynchronousChangeMessage();
    editor.setText ("12", true);
    // Gives a wrongly delivered notice time to arrive before the counts are checked.
    vandrell::test::pumpFor (50);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (edits.count, 1);
}
