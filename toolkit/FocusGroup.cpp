#include "toolkit/FocusGroup.h"

namespace vandrell::ui
{
FocusGroup::FocusGroup()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
}

void FocusGroup::paint (juce::Graphics& g)
{
    if (! focusRing.isShown() || ! itemBounds || focused >= count())
        return;
    drawFocusRing (g, itemBounds (focused).reduced (ringMargin + 0.5f), juce::jmax (0.0f, corner - ringMargin));
}

bool FocusGroup::keyPressed (const juce::KeyPress& key)
{
    focusRing.keyUsed (*this);
    const auto n = count();
    if (const auto step = arrowStep (key); step != 0)
    {
        const auto next = juce::jlimit (0, juce::jmax (0, n - 1), focused + step);
        if (next != focused)
        {
            focused = next;
            repaint();
        }
        return true;
    }
    if (isPressKey (key) && focused < n)
    {
        if (onPress)
            onPress (focused);
        return true;
    }
    return false;
}

void FocusGroup::focusGained (FocusChangeType cause)
{
    focused = juce::jlimit (0, juce::jmax (0, count() - 1), startItem ? startItem() : 0);
    focusRing.focusGained (*this, cause);
    repaint();
}

void FocusGroup::focusLost (FocusChangeType)
{
    focusRing.focusLost (*this);
    repaint();
}
} // namespace vandrell::ui
