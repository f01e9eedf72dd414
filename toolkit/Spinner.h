#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::ui
{
/** A copper arc that turns while the spinner exists: the loading indicator. */
class Spinner final : public juce::Component, public juce::Timer
{
public:
    /** Starts turning at once. */
    Spinner();

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void timerCallback() override;
    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};
} // namespace vandrell::ui
