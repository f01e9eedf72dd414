#pragma once

#include "ui/DialogOption.h"

#include "toolkit/ReadingOrder.h"

#include <memory>
#include <vector>

namespace hub::ui
{
/** The window-sized confirmation overlay: a dimmed window with a card holding a title, a
    wrapped text and a row of buttons, Cancel first, then one per option, flush right.
    Escape, Cancel or a click beside the card closes it; Return on the dialog itself does
    nothing. It opens with the focus on Cancel, the safe answer; Tab and the arrow keys move
    it among the buttons, Space or Return presses the focused one, and when the dialog closes
    the focus goes back to the control that had it before. */
class Dialog final : public juce::Component
{
public:
    /** A hidden dialog with its Cancel button. */
    Dialog();

    /** Shows the dialog with this title, text and options, replacing an open one. */
    void open (const juce::String& title, const juce::String& text, std::vector<DialogOption> options);

    /** Hides the dialog and forgets its options and their buttons. */
    void close();

    /** True while the dialog is open. */
    bool isOpen() const noexcept { return isVisible(); }

    /** The card's rectangle in the dialog's coordinates. */
    juce::Rectangle<float> card() const;

    /** The option buttons of the open dialog, in option order. */
    const std::vector<std::unique_ptr<vandrell::ui::HubButton>>& optionButtons() const noexcept { return buttons; }

    /** The Cancel button, left of the options. */
    vandrell::ui::HubButton& cancel() noexcept { return cancelButton; }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;
    /** @internal */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void layoutText();

    juce::String title;
    juce::String text;
    std::vector<DialogOption> options;
    std::vector<std::unique_ptr<vandrell::ui::HubButton>> buttons;
    vandrell::ui::HubButton cancelButton;
    juce::Component::SafePointer<juce::Component> opener;
    juce::TextLayout textLayout;
    float textHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
} // namespace hub::ui
