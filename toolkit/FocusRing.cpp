#include "toolkit/FocusRing.h"

#include "toolkit/Theme.h"

namespace vandrell::ui
{
namespace
{
bool keyboard = false;
} // namespace

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> shape, float corner)
{
    // Centred 1.5 px out from the outline, 2 px wide: half a pixel clear of the shape, and on
    // a shape inset by ringMargin plus the usual half pixel it ends exactly on the bounds.
    g.setColour (colour::copper.withAlpha (0.9f));
    g.drawRoundedRectangle (shape.expanded (1.5f), corner + 1.5f, 2.0f);
}

bool isPressKey (const juce::KeyPress& key)
{
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown();
    return plain && (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey));
}

int arrowStep (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return 0;
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::upKey))
        return -1;
    if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::downKey))
        return 1;
    return 0;
}

bool FocusRing::keyboardInUse() noexcept
{
    return keyboard;
}

void FocusRing::setKeyboardInUse (bool inUse) noexcept
{
    keyboard = inUse;
}

void FocusRing::focusGained (juce::Component& owner, juce::Component::FocusChangeType cause)
{
    if (cause == juce::Component::focusChangedByTabKey)
        keyboard = true;
    else if (cause == juce::Component::focusChangedByMouseClick)
        keyboard = false;
    set (owner, cause == juce::Component::focusChangedByTabKey || (cause == juce::Component::focusChangedDirectly && keyboard));
}

void FocusRing::focusLost (juce::Component& owner)
{
    set (owner, false);
}

void FocusRing::keyUsed (juce::Component& owner)
{
    keyboard = true;
    set (owner, true);
}

void FocusRingButton::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (*this, cause);
    juce::Button::focusGained (cause);
}

void FocusRingButton::focusLost (FocusChangeType cause)
{
    focusRing.focusLost (*this);
    juce::Button::focusLost (cause);

    // Disabled while it had the focus (an Install button while its download runs): the
    // framework drops the focus altogether, so give it to the control that Tab would reach
    // from here.
    if (! isEnabled())
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<juce::Component> (this)]
                                         {
                                             if (self == nullptr || ! self->isShowing() || juce::Component::getCurrentlyFocusedComponent() != nullptr)
                                                 return;
                                             if (auto traverser = self->createKeyboardFocusTraverser())
                                                 if (auto* next = traverser->getNextComponent (self))
                                                     next->grabKeyboardFocus(); });
}

bool FocusRingButton::keyPressed (const juce::KeyPress& key)
{
    focusRing.keyUsed (*this);
    if (isPressKey (key))
    {
        // Space presses as Return does, as with full keyboard access; a disabled button
        // takes the key all the same, so it presses nothing behind it.
        if (isEnabled())
            triggerClick();
        return true;
    }
    return juce::Button::keyPressed (key);
}

void FocusRing::set (juce::Component& owner, bool b)
{
    if (b == shown)
        return;
    shown = b;
    owner.repaint();
}
} // namespace vandrell::ui
