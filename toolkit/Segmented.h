#pragma once

#include "toolkit/FocusRing.h"

#include <functional>
#include <memory>
#include <vector>

namespace vandrell::ui
{
/** A row of mutually exclusive choices in a rounded well. The owner fills items, sets
    selected and assigns onChange; a click selects on mouse-up. From the keyboard the control
    is one Tab stop: the arrow keys move the focus ring among the segments and Space or Return
    selects the one it is on. The ring is drawn round the focused segment only, apart from the
    selected segment's raised fill. Screen readers see a group named after the component's
    title (owners set one) holding one radio item per segment. */
class Segmented final : public juce::Component, public juce::SettableTooltipClient
{
public:
    Segmented();
    ~Segmented() override;

    /** Called with the new index after a click changed the selection. */
    std::function<void (int)> onChange;

    /** The segments' labels. */
    juce::StringArray items;

    /** Index of the selected segment. */
    int selected = 0;

    /** The segment the keyboard is on: the selected one when the focus arrives. */
    int focusedSegment() const noexcept { return focused; }

    /** True while the focus ring is drawn. */
    bool showsFocusRing() const noexcept { return focusRing.isShown(); }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;
    /** @internal */
    void resized() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    void focusGained (FocusChangeType cause) override;
    /** @internal */
    void focusLost (FocusChangeType cause) override;
    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One item as a screen reader sees it: an invisible child over its segment, a radio item
        that selects the segment when pressed. It draws nothing and lets clicks through. */
    class Segment final : public juce::Component
    {
    public:
        Segment (Segmented& owner, int index);

        /** @internal */
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        Segmented& owner;
        const int index;
    };

private:
    juce::Rectangle<float> segmentBounds (int index) const;
    void select (int index);
    /** Keeps one invisible child per item, for screen readers: owners change items directly. */
    void syncSegments();

    std::vector<std::unique_ptr<Segment>> segments;
    FocusRing focusRing;
    int focused = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace vandrell::ui
