#pragma once

#include "toolkit/ScopedListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vandrell::ui
{
/** A component whose keyboard stops are the items of a model, only some of which exist as
    children at a time (a grid that builds cards for its visible rows only). The reading order
    asks it for the stop after or before one of its own, in the model's order; it may build
    that item, lay it out and scroll it into view before it returns it. */
class FocusSequence
{
public:
    virtual ~FocusSequence() = default;

    /** The stop inside this component after (forwards) or before current, a stop inside it;
        with current null, its first (forwards) or last stop. Null when there is none. */
    virtual juce::Component* stepFocus (juce::Component* current, bool forwards) = 0;
};

/** Tab order as the user reads the window: every visible, enabled control that wants the
    keyboard focus, left to right in rows and the rows top to bottom, each component's stops
    in place of it. Controls covered by an overlay that takes the clicks over them (a drawer
    over a page, a dialog over the window), controls outside their parent or with no size
    and viewports are not stops, but controls scrolled out of a viewport's view are; a component that is a FocusSequence gives its stops
    itself. Tab past the last stop comes back to the first. */
class ReadingOrderTraverser final : public juce::ComponentTraverser
{
public:
    /** @internal */
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    /** @internal */
    juce::Component* getNextComponent (juce::Component* current) override;
    /** @internal */
    juce::Component* getPreviousComponent (juce::Component* current) override;
    /** @internal */
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    juce::Component* step (juce::Component* current, bool forwards);
};

/** The stops under root in reading order, with a FocusSequence in place of its own stops. */
std::vector<juce::Component*> readingOrder (juce::Component& root);

/** Children in reading order: rows of components whose vertical middles fall within the
    first of the row, top to bottom, each row left to right. An explicit focus order, where a
    component has one, comes first. */
void sortInReadingOrder (std::vector<juce::Component*>& components);

/** Scrolls every viewport that holds c so that c is in its visible part. */
void scrollIntoView (juce::Component& c);

/** While it exists, a control inside root that gets the keyboard focus is scrolled into view. */
class ScrollFocusIntoView final : private juce::FocusChangeListener
{
public:
    explicit ScrollFocusIntoView (juce::Component& root);

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& root;
    ScopedListener<juce::Desktop, juce::FocusChangeListener> focusChanges { juce::Desktop::getInstance(), *this };

    JUCE_DECLARE_NON_COPYABLE (ScrollFocusIntoView)
};
} // namespace vandrell::ui
