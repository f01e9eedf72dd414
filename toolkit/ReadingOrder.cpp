#include "toolkit/ReadingOrder.h"

#include <algorithm>

namespace vandrell::ui
{
namespace
{
bool isStop (const juce::Component& c)
{
    // A viewport draws no ring and has nothing to press: the keys its controls do not use
    // reach it all the same and scroll it.
    return c.getWantsKeyboardFocus() && c.getWidth() > 0 && c.getHeight() > 0 && dynamic_cast<const juce::Viewport*> (&c) == nullptr;
}

/** A later sibling that lies over all of c and takes the clicks there (a drawer over a
    page, a dialog over the window) hides it from the keyboard as it does from the mouse. */
bool isCovered (const juce::Component& c, const juce::Array<juce::Component*>& siblings)
{
    const auto index = siblings.indexOf (const_cast<juce::Component*> (&c));
    for (auto i = index + 1; i < siblings.size(); ++i)
    {
        auto* s = siblings.getUnchecked (i);
        bool clicksHere = false, clicksOnChildren = false;
        s->getInterceptsMouseClicks (clicksHere, clicksOnChildren);
        if (! s->isVisible() || ! clicksHere || ! s->getBounds().contains (c.getBounds()))
            continue;
        const auto centre = c.getBounds().getCentre() - s->getPosition();
        if (s->hitTest (centre.x, centre.y))
            return true;
    }
    return false;
}

/** The stops under parent; from, when given, counts as one even while disabled, so that the
    stop after a control that was just disabled can be found from its place. */
void collect (juce::Component& parent, std::vector<juce::Component*>& out, const juce::Component* from = nullptr)
{
    const auto& children = parent.getChildren();
    std::vector<juce::Component*> shown;
    for (auto* c : children)
        if (c->isVisible() && (c->isEnabled() || c == from) && c->getBounds().intersects (parent.getLocalBounds()) && ! isCovered (*c, children))
            shown.push_back (c);

    sortInReadingOrder (shown);

    for (auto* c : shown)
    {
        if (dynamic_cast<FocusSequence*> (c) != nullptr)
        {
            out.push_back (c);
            continue;
        }
        if (isStop (*c) || c == from)
            out.push_back (c);
        if (! c->isKeyboardFocusContainer())
            collect (*c, out, from);
    }
}

juce::Component* containerOf (juce::Component* current)
{
    return current == nullptr ? nullptr : current->findKeyboardFocusContainer();
}

/** The nearest FocusSequence holding c inside root, or null. */
juce::Component* sequenceOf (juce::Component* c, juce::Component* root)
{
    for (auto* p = c->getParentComponent(); p != nullptr && p != root; p = p->getParentComponent())
        if (dynamic_cast<FocusSequence*> (p) != nullptr)
            return p;
    return nullptr;
}

juce::Component* enter (juce::Component* entry, bool forwards)
{
    if (auto* sequence = dynamic_cast<FocusSequence*> (entry))
        return sequence->stepFocus (nullptr, forwards);
    return entry;
}
} // namespace

void sortInReadingOrder (std::vector<juce::Component*>& components)
{
    const auto order = [] (const juce::Component* c)
    {
        const auto o = c->getExplicitFocusOrder();
        return o > 0 ? o : std::numeric_limits<int>::max();
    };
    std::stable_sort (components.begin(), components.end(), [&] (auto* a, auto* b)
                      { return std::make_tuple (order (a), a->getY(), a->getX()) < std::make_tuple (order (b), b->getY(), b->getX()); });

    // Rows: a component whose middle lies within the first one's height reads beside it, so
    // a button a few pixels higher than its neighbour does not jump ahead of it.
    for (size_t start = 0; start < components.size();)
    {
        auto end = start + 1;
        const auto* first = components[start];
        while (end < components.size() && order (components[end]) == order (first)
               && components[end]->getBounds().getCentreY() < first->getBottom())
            ++end;
        std::stable_sort (components.begin() + (long) start, components.begin() + (long) end, [] (auto* a, auto* b)
                          { return a->getX() < b->getX(); });
        start = end;
    }
}

std::vector<juce::Component*> readingOrder (juce::Component& root)
{
    std::vector<juce::Component*> out;
    collect (root, out);
    return out;
}

juce::Component* ReadingOrderTraverser::getDefaultComponent (juce::Component* parent)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* entry : readingOrder (*parent))
        if (auto* c = enter (entry, true))
            return c;
    return nullptr;
}

juce::Component* ReadingOrderTraverser::getNextComponent (juce::Component* current)
{
    return step (current, true);
}

juce::Component* ReadingOrderTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, false);
}

juce::Component* ReadingOrderTraverser::step (juce::Component* current, bool forwards)
{
    // From a container itself (a dialog that was clicked beside its buttons) into its stops.
    if (current != nullptr && current->isKeyboardFocusContainer() && forwards)
        if (auto* first = getDefaultComponent (current))
            return first;

    auto* root = containerOf (current);
    if (root == nullptr)
        return nullptr;

    auto* here = current;
    if (auto* sequence = sequenceOf (current, root))
    {
        if (auto* next = dynamic_cast<FocusSequence*> (sequence)->stepFocus (current, forwards))
            return next;
        here = sequence;
    }

    std::vector<juce::Component*> entries;
    collect (*root, entries, here);
    const auto n = (int) entries.size();
    if (n == 0)
        return nullptr;

    auto index = (int) (std::find (entries.begin(), entries.end(), here) - entries.begin());
    if (index == n)
    {
        // The focus is on something that is no stop (a hidden control, the container
        // itself): start from the first stop that comes after it on the screen.
        index = forwards ? -1 : n;
    }

    for (int k = 1; k <= n; ++k)
    {
        const auto i = ((index + (forwards ? k : -k)) % n + n) % n;
        if (entries[(size_t) i] == here)
            continue;
        if (auto* c = enter (entries[(size_t) i], forwards))
            return c;
    }
    return nullptr;
}

std::vector<juce::Component*> ReadingOrderTraverser::getAllComponents (juce::Component* parent)
{
    std::vector<juce::Component*> out;
    if (parent == nullptr)
        return out;
    for (auto* entry : readingOrder (*parent))
    {
        if (auto* sequence = dynamic_cast<FocusSequence*> (entry))
        {
            for (auto* c = sequence->stepFocus (nullptr, true); c != nullptr; c = sequence->stepFocus (c, true))
                out.push_back (c);
        }
        else
            out.push_back (entry);
    }
    return out;
}

void scrollIntoView (juce::Component& c)
{
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        auto* viewport = dynamic_cast<juce::Viewport*> (p);
        if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
            continue;

        auto* viewed = viewport->getViewedComponent();
        const auto area = viewed->getLocalArea (&c, c.getLocalBounds());
        const auto view = viewport->getViewArea();
        auto x = view.getX(), y = view.getY();
        // A little room round the control, so its focus ring and its neighbours show too.
        const auto margin = 12;
        if (area.getBottom() + margin > view.getBottom())
            y = area.getBottom() + margin - view.getHeight();
        if (area.getY() - margin < y)
            y = area.getY() - margin;
        if (area.getRight() + margin > view.getRight())
            x = area.getRight() + margin - view.getWidth();
        if (area.getX() - margin < x)
            x = area.getX() - margin;
        viewport->setViewPosition (juce::jmax (0, x), juce::jmax (0, y));
    }
}

ScrollFocusIntoView::ScrollFocusIntoView (juce::Component& r)
    : root (r)
{
}

void ScrollFocusIntoView::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && root.isParentOf (focused))
        scrollIntoView (*focused);
}
} // namespace vandrell::ui
