#pragma once

#include "toolkit/FocusRing.h"

#include <functional>

namespace vandrell::ui
{
/** The keyboard's way into a group of items that its owner paints and clicks itself (a
    sidebar's items, a row of filter chips): one Tab stop over the group, the arrow keys move
    among the items, Space or Return presses the one the ring is on. It draws only the ring
    and lets every click through to the owner. */
class FocusGroup final : public juce::Component
{
public:
    /** A group with no items; the owner sets the callbacks and lays it over the items. */
    FocusGroup();

    /** The number of items and where item i is, in this component's coordinates. */
    std::function<int()> itemCount;
    std::function<juce::Rectangle<float> (int)> itemBounds;

    /** The item the focus starts on when the group gets it (the selected one, say). */
    std::function<int()> startItem;

    /** Corner radius of the ring round an item. */
    float corner = 10.0f;

    /** Called with the index of the item that Space or Return pressed. */
    std::function<void (int)> onPress;

    /** The item the keyboard is on. */
    int focusedItem() const noexcept { return focused; }

    /** True while the focus ring is drawn. */
    bool showsFocusRing() const noexcept { return focusRing.isShown(); }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    void focusGained (FocusChangeType cause) override;
    /** @internal */
    void focusLost (FocusChangeType cause) override;

private:
    int count() const { return itemCount ? juce::jmax (0, itemCount()) : 0; }

    FocusRing focusRing;
    int focused = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusGroup)
};
} // namespace vandrell::ui
