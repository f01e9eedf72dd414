#pragma once

#include "toolkit/AnimationTimer.h"

namespace vandrell::ui
{
/** A copper arc that turns while the spinner is started and can be seen: the loading
    indicator. */
class Spinner final : public juce::Component
{
public:
    /** Starts turning at once. */
    Spinner();

    /** Turns again. */
    void start() { turning.start(); }

    /** Stops turning. */
    void stop() { turning.stop(); }

    /** True while it turns, or would if it could be seen. */
    bool isTurning() const noexcept { return turning.isStarted(); }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    AnimationTimer turning { *this, [this] { repaint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};
} // namespace vandrell::ui
