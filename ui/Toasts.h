#pragma once

#include "hub/Hub.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace hub::ui
{
/** The window-sized overlay that shows the Hub's notices as a stack of cards in the
    bottom-right corner, the newest lowest. A click on a card dismisses its notice; clicks
    anywhere else pass through to the views below. */
class Toasts final : public juce::Component
{
public:
    /** An overlay showing this Hub's notices. */
    explicit Toasts (hub::Hub& hub);

    /** Repaints the stack when the Hub's notices have changed since the last call. */
    void update();

    /** The notice ids and card rectangles of the last paint, newest first. */
    const std::vector<std::pair<int32_t, juce::Rectangle<float>>>& rects() const noexcept { return toastRects; }

    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;
    /** @internal */
    void paint (juce::Graphics& g) override;

private:
    hub::Hub& hub;
    std::vector<std::pair<int32_t, juce::Rectangle<float>>> toastRects;
    juce::String lastNotices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toasts)
};
} // namespace hub::ui
