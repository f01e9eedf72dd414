#include "toolkit/CodeEntry.h"

#include "toolkit/Animation.h"
#include "toolkit/Theme.h"

namespace vandrell::ui
{
namespace
{
constexpr int codeLength = 6;
const char* const digits = "0123456789";
constexpr juce::int64 blinkMs = 530;

void scheduleNextBlink (AnimationTimer& timer)
{
    timer.start ((int) (blinkMs - (juce::int64) animationTime() % blinkMs) + 1);
}
} // namespace

CodeEntry::DigitEditor::DigitEditor()
{
    setText ({}, false);
    setInputRestrictions (codeLength, digits);

    for (int id : { (int) juce::TextEditor::textColourId,
                    (int) juce::TextEditor::backgroundColourId,
                    (int) juce::TextEditor::outlineColourId,
                    (int) juce::TextEditor::focusedOutlineColourId,
                    (int) juce::TextEditor::highlightColourId,
                    (int) juce::CaretComponent::caretColourId })
        setColour (id, juce::Colours::transparentBlack);
}

void CodeEntry::DigitEditor::insertTextAtCaret (const juce::String& text)
{
    // The editor would report a change even for a refused key, and a full code would then
    // be completed once more.
    juce::TextEditor::LengthAndCharacterRestriction restriction (codeLength, digits);
    if (restriction.filterNewText (*this, text).isEmpty() && getHighlightedRegion().isEmpty())
        return;

    juce::TextEditor::insertTextAtCaret (text);
}

bool CodeEntry::DigitEditor::keyPressed (const juce::KeyPress& key)
{
    const auto used = juce::TextEditor::keyPressed (key);
    keepCaretAtEnd();
    return used;
}

void CodeEntry::DigitEditor::mouseDown (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDown (e);
    keepCaretAtEnd();
}

void CodeEntry::DigitEditor::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDrag (e);
    keepCaretAtEnd();
}

void CodeEntry::DigitEditor::mouseUp (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseUp (e);
    keepCaretAtEnd();
}

void CodeEntry::DigitEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDoubleClick (e);
    keepCaretAtEnd();
}

void CodeEntry::DigitEditor::focusGained (FocusChangeType cause)
{
    focused = true;
    juce::TextEditor::focusGained (cause);
    keepCaretAtEnd();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void CodeEntry::DigitEditor::focusLost (FocusChangeType cause)
{
    focused = false;
    juce::TextEditor::focusLost (cause);
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void CodeEntry::DigitEditor::keepCaretAtEnd()
{
    const auto end = getTotalNumChars();
    const auto selection = getHighlightedRegion();
    if (end > 0 && selection == juce::Range<int> (0, end))
        return;
    if (getCaretPosition() != end || ! selection.isEmpty())
        setCaretPosition (end);
}

std::unique_ptr<juce::AccessibilityHandler> CodeEntry::DigitEditor::createAccessibilityHandler()
{
    // The digits as the field's value; setting a value types it, so only its digits count.
    struct Digits final : public juce::AccessibilityTextValueInterface
    {
        explicit Digits (DigitEditor& e)
            : editor (e) {}
        bool isReadOnly() const override { return ! editor.isEnabled(); }
        juce::String getCurrentValueAsString() const override { return editor.getText(); }
        void setValueAsString (const juce::String& value) override
        {
            editor.selectAll();
            editor.insertTextAtCaret (value);
        }
        DigitEditor& editor;
    };

    struct Field final : public juce::AccessibilityHandler
    {
        explicit Field (DigitEditor& e)
            : juce::AccessibilityHandler (e,
                                          juce::AccessibilityRole::editableText,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::focus, [&e]
                                                                                   { e.grabKeyboardFocus(); }),
                                          Interfaces { std::unique_ptr<juce::AccessibilityValueInterface> (new Digits (e)) })
        {
        }

        juce::String getTitle() const override
        {
            if (auto* entry = dynamic_cast<const CodeEntry*> (getComponent().getParentComponent()))
                if (entry->getTitle().isNotEmpty())
                    return entry->getTitle();
            return getComponent().getTitle();
        }
    };

    return std::make_unique<Field> (*this);
}

CodeEntry::CodeEntry()
{
    addAndMakeVisible (editor);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

CodeEntry::~CodeEntry()
{
    // The entry can go while its field has the focus (the sign-in page goes once signed in).
    // Let the focus go now, while the blink timer exists: the field gives it away as it is
    // destroyed too, and telling this entry so then would restart the timer already gone.
    if (editor.hasKeyboardFocus (false))
        editor.giveAwayKeyboardFocus();
}

void CodeEntry::paint (juce::Graphics& g)
{
    const auto text = editor.getText();
    const auto n = text.length();
    const auto focused = editor.isFocused();

    // The boxes sit haloMargin in from every edge, so the active box's halo is never cut off.
    const auto cw = ((float) getWidth() - 2.0f * haloMargin - 50.0f) / 6.0f;
    const auto step = cw + 10.0f;
    const auto bw = juce::jmax (cw - 1.0f, 0.0f);
    const auto bh = juce::jmax ((float) getHeight() - 2.0f * haloMargin - 1.0f, 0.0f);
    const auto caretOn = ((juce::int64) animationTime() / blinkMs) % 2 == 0;

    for (int i = 0; i < codeLength; ++i)
    {
        const juce::Rectangle<float> box (haloMargin + (float) i * step + 0.5f, haloMargin + 0.5f, bw, bh);
        const auto active = focused && (i == n || (i == codeLength - 1 && n == codeLength));

        g.setColour (colour::well);
        g.fillRoundedRectangle (box, 10.0f);

        if (active)
        {
            g.setColour (colour::copper);
            g.drawRoundedRectangle (box, 10.0f, 1.5f);
            g.setColour (colour::copper.withAlpha (0.16f));
            g.drawRoundedRectangle (box.expanded (1.5f), 11.5f, 3.0f);
        }
        else
        {
            g.setColour (i < n ? colour::lineHi.brighter (0.15f) : colour::line);
            g.drawRoundedRectangle (box, 10.0f, 1.0f);
        }

        if (i < n)
        {
            g.setColour (colour::text);
            g.setFont (font (26.0f, 600));
            g.drawText (juce::String::charToString (text[i]), box, juce::Justification::centred, false);
        }
        else if (active && caretOn)
        {
            const auto caretHeight = bh * 0.42f;
            g.setColour (colour::copper);
            g.fillRect (juce::Rectangle<float> (box.getX() + bw / 2.0f - 1.0f, box.getCentreY() - caretHeight / 2.0f, 2.0f, caretHeight));
        }
    }
}

void CodeEntry::resized()
{
    editor.setBounds (getLocalBounds());
}

void CodeEntry::mouseDown (const juce::MouseEvent&)
{
    editor.grabKeyboardFocus();
}

void CodeEntry::focusOfChildComponentChanged (FocusChangeType)
{
    if (editor.isFocused())
        scheduleNextBlink (blink);
    else
        blink.stop();
    repaint();
}

void CodeEntry::textEditorTextChanged (juce::TextEditor&)
{
    repaint();

    // Either callback may take this component away (a finished code often changes the page).
    juce::Component::SafePointer<CodeEntry> alive (this);
    if (onChange)
        onChange();
    if (alive != nullptr && onComplete && editor.getText().length() == codeLength)
        onComplete();
}

void CodeEntry::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (onComplete && editor.getText().length() == codeLength)
        onComplete();
}

std::unique_ptr<juce::AccessibilityHandler> CodeEntry::createAccessibilityHandler()
{
    // The hidden editor is the field a screen reader works with; the boxes are its picture.
    return createIgnoredAccessibilityHandler (*this);
}

void CodeEntry::blinked()
{
    repaint();
    scheduleNextBlink (blink);
}
} // namespace vandrell::ui
