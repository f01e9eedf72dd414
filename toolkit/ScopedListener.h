#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::ui
{
namespace listeners
{
/** How each kind of broadcaster takes and lets go of its listeners. */
inline void add (juce::ChangeBroadcaster& b, juce::ChangeListener& l) { b.addChangeListener (&l); }
inline void remove (juce::ChangeBroadcaster& b, juce::ChangeListener& l) { b.removeChangeListener (&l); }

inline void add (juce::Desktop& d, juce::FocusChangeListener& l) { d.addFocusChangeListener (&l); }
inline void remove (juce::Desktop& d, juce::FocusChangeListener& l) { d.removeFocusChangeListener (&l); }

/** Anything with addListener and removeListener, as most of the framework's classes have. */
template <typename Broadcaster, typename Listener>
auto add (Broadcaster& b, Listener& l) -> decltype (b.addListener (&l)) { return b.addListener (&l); }
template <typename Broadcaster, typename Listener>
auto remove (Broadcaster& b, Listener& l) -> decltype (b.removeListener (&l)) { return b.removeListener (&l); }
} // namespace listeners

/** A listener's registration with a broadcaster, for exactly as long as this object lives:
    it adds the listener when it is made and removes it when it goes.

    Hold it as a member declared after everything the listener's callback reads, so it goes
    before them:

        vandrell::ui::ScopedListener<juce::ChangeBroadcaster, juce::ChangeListener> hubChanges { hub, *this };

    The broadcaster must outlive it.
*/
template <typename Broadcaster, typename Listener>
class ScopedListener final
{
public:
    ScopedListener (Broadcaster& b, Listener& l)
        : broadcaster (b), listener (l)
    {
        listeners::add (broadcaster, listener);
    }

    ~ScopedListener() { listeners::remove (broadcaster, listener); }

private:
    Broadcaster& broadcaster;
    Listener& listener;

    JUCE_DECLARE_NON_COPYABLE (ScopedListener)
};

/** A view's registration for a model's change broadcasts. */
using ScopedChangeListener = ScopedListener<juce::ChangeBroadcaster, juce::ChangeListener>;
} // namespace vandrell::ui
