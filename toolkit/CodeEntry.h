#pragma once

#include "toolkit/AnimationTimer.h"
#include "toolkit/ScopedListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vandrell::ui
{
/** The six boxes of a six-digit sign-in code. The digits live in a hidden single-line
    editor that covers the component and takes the keys; pasted text keeps only its digits,
    and the caret stays after the last digit, where the active box shows it. The boxes keep
    a margin of their own inside the bounds for the active box's halo. Screen readers see the
    editor as a text field named after this component's title, with the digits as its value. */
class CodeEntry final : public juce::Component, public juce::TextEditor::Listener
{
public:
    /** The editor that holds the digits: invisible, it only receives keys. */
    class DigitEditor final : public juce::TextEditor
    {
    public:
        DigitEditor();

        /** Inserts the digits of text that fit. A key or paste that adds nothing (a letter,
            a seventh digit) leaves the editor as it is and announces no change. */
        void insertTextAtCaret (const juce::String& text) override;

        /** @internal The boxes are the only outline, so the editor's own focus ring stays away. */
        void paintOverChildren (juce::Graphics&) override {}

        /** @internal */
        bool keyPressed (const juce::KeyPress& key) override;
        /** @internal */
        void mouseDown (const juce::MouseEvent& e) override;
        /** @internal */
        void mouseDrag (const juce::MouseEvent& e) override;
        /** @internal */
        void mouseUp (const juce::MouseEvent& e) override;
        /** @internal */
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        /** @internal */
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        /** @internal */
        void focusGained (FocusChangeType cause) override;
        /** @internal */
        void focusLost (FocusChangeType cause) override;

        /** True between the editor's focus gain and loss: the boxes show the active one. */
        bool isFocused() const noexcept { return focused; }

    private:
        bool focused = false;

        /** Puts the caret back after the last digit; a selection of the whole code stays, so
            that typing or pasting over it replaces the code. */
        void keepCaretAtEnd();
    };

    CodeEntry();
    ~CodeEntry() override;

    /** Called when the code has six digits (typed, pasted, or Return pressed on a full code). */
    std::function<void()> onComplete;

    /** Called after every change of the digits. */
    std::function<void()> onChange;

    /** Holds the digits; owners read, clear and set its text and give it keyboard focus. */
    DigitEditor editor;

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    /** @internal */
    void textEditorTextChanged (juce::TextEditor&) override;
    /** @internal */
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Room the boxes keep free on every side for the active box's halo. */
    static constexpr float haloMargin = 3.0f;

private:
    void blinked();

    /** Repaints at each change of the caret's blink phase while the editor has focus. */
    AnimationTimer blink { *this, [this] { blinked(); } };

    // Last, so the editor stops reporting to this entry before anything else goes.
    ScopedListener<juce::TextEditor, juce::TextEditor::Listener> editorChanges { editor, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeEntry)
};
} // namespace vandrell::ui
