#include "toolkit/Segmented.h"

#include "toolkit/Theme.h"

#include <cmath>

namespace vandrell::ui
{
Segmented::Segment::Segment (Segmented& o, int i)
    : owner (o)
    , index (i)
{
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> Segmented::Segment::createAccessibilityHandler()
{
    struct Handler final : public juce::AccessibilityHandler
    {
        explicit Handler (Segment& s)
            : juce::AccessibilityHandler (s,
                                          juce::AccessibilityRole::radioButton,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&s]
                                                                                  { s.owner.select (s.index); }))
            , segment (s)
        {
        }

        juce::String getTitle() const override { return segment.owner.items[segment.index]; }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            if (segment.owner.selected == segment.index)
                state = state.withChecked();
            return state;
        }

        Segment& segment;
    };
    return std::make_unique<Handler> (*this);
}

Segmented::Segmented()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

Segmented::~Segmented() = default;

juce::Rectangle<float> Segmented::segmentBounds (int i) const
{
    const auto r = halfPixelInset (getLocalBounds().toFloat());
    const auto sw = r.getWidth() / (float) juce::jmax (1, items.size());
    return { r.getX() + (float) i * sw + 3.0f, r.getY() + 3.0f, juce::jmax (sw - 6.0f, 0.0f), juce::jmax (r.getHeight() - 6.0f, 0.0f) };
}

void Segmented::syncSegments()
{
    if ((int) segments.size() != items.size())
    {
        segments.clear();
        for (int i = 0; i < items.size(); ++i)
        {
            segments.push_back (std::make_unique<Segment> (*this, i));
            addAndMakeVisible (*segments.back());
        }
        invalidateAccessibilityHandler();
    }
    for (auto& segment : segments)
        segment->setBounds (segmentBounds (segment->index).getSmallestIntegerContainer());
}

void Segmented::resized()
{
    syncSegments();
}

std::unique_ptr<juce::AccessibilityHandler> Segmented::createAccessibilityHandler()
{
    struct Selection final : public juce::AccessibilityTextValueInterface
    {
        explicit Selection (Segmented& s)
            : owner (s) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return owner.items[owner.selected]; }
        void setValueAsString (const juce::String&) override {}
        Segmented& owner;
    };

    syncSegments();
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::group,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::unique_ptr<juce::AccessibilityValueInterface> (new Selection (*this)) });
}

void Segmented::paint (juce::Graphics& g)
{
    const auto r = halfPixelInset (getLocalBounds().toFloat());
    g.setColour (colour::well);
    g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
    g.setColour (colour::line);
    g.drawRoundedRectangle (r, r.getHeight() / 2.0f, 1.0f);

    const auto n = items.size();
    if ((int) segments.size() != n)
    {
        // The owner changed the items since the last layout.
        juce::Component::SafePointer<Segmented> self (this);
        juce::MessageManager::callAsync ([self]
                                         { if (self != nullptr) self->syncSegments(); });
    }
    if (n <= 0)
        return;

    const auto enabled = isEnabled();

    for (int i = 0; i < n; ++i)
    {
        const auto segment = segmentBounds (i);
        const auto isSelected = i == selected;

        if (isSelected)
        {
            const auto corner = segment.getHeight() / 2.0f;
            g.setColour (enabled ? colour::cardHi.brighter (0.08f) : colour::cardHi);
            g.fillRoundedRectangle (segment, corner);
            g.setColour (enabled ? colour::copper.withAlpha (0.55f) : colour::lineHi);
            g.drawRoundedRectangle (segment, corner, 1.0f);
        }

        if (i == focused && focusRing.isShown())
            drawFocusRing (g, segment.reduced (ringMargin), segment.getHeight() / 2.0f - ringMargin);

        g.setFont (font (13.5f, isSelected ? 600 : 500));
        g.setColour (isSelected ? (enabled ? colour::text : colour::text3) : (enabled ? colour::text3 : colour::text4));
        g.drawText (items[i], segment, juce::Justification::centred, false);
    }
}

void Segmented::mouseUp (const juce::MouseEvent& e)
{
    const auto n = items.size();
    if (n <= 0 || ! isEnabled() || getWidth() <= 0)
        return;

    focused = juce::jlimit (0, n - 1, (int) std::floor (e.position.x / ((float) getWidth() / (float) n)));
    select (focused);
}

bool Segmented::keyPressed (const juce::KeyPress& key)
{
    const auto n = items.size();
    focusRing.keyUsed (*this);
    if (n <= 0)
        return false;

    if (const auto step = arrowStep (key); step != 0)
    {
        const auto next = juce::jlimit (0, n - 1, focused + step);
        if (next != focused)
        {
            focused = next;
            repaint();
        }
        return true;
    }
    if (isPressKey (key))
    {
        select (focused);
        return true;
    }
    return false;
}

void Segmented::focusGained (FocusChangeType cause)
{
    focused = juce::jlimit (0, juce::jmax (0, items.size() - 1), selected);
    focusRing.focusGained (*this, cause);
}

void Segmented::focusLost (FocusChangeType)
{
    focusRing.focusLost (*this);
}

void Segmented::select (int index)
{
    if (index == selected || index < 0 || index >= items.size() || ! isEnabled())
        return;

    selected = index;
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    if (onChange)
        onChange (index);
}
} // namespace vandrell::ui
