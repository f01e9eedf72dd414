#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vandrell::ui
{
/** What a screen reader learns about one of the toolkit's buttons: its role, a title (the
    component's title, else its label, else its name), its tooltip as help, a press action,
    for toggles the checked state and a toggle action, and an optional read-only value. */
class ButtonAccessibility final : public juce::AccessibilityHandler
{
public:
    /** value gives the text a screen reader reads as the button's value; none when empty. */
    ButtonAccessibility (juce::Button& button, juce::AccessibilityRole role, std::function<juce::String()> value = {});

    /** @internal */
    juce::AccessibleState getCurrentState() const override;
    /** @internal */
    juce::String getTitle() const override;
    /** @internal */
    juce::String getHelp() const override;

private:
    juce::Button& button;
};
} // namespace vandrell::ui
