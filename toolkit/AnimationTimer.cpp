#include "toolkit/AnimationTimer.h"

#include <atomic>

namespace vandrell::ui
{
namespace
{
std::atomic<int> ticking { 0 };
} // namespace

/** Hears the owner or a parent being shown, hidden or put on another native window; it
    exists only while the timer is started, so idle controls listen to nothing. */
class AnimationTimer::Watcher final : public juce::ComponentMovementWatcher
{
public:
    explicit Watcher (AnimationTimer& t) : juce::ComponentMovementWatcher (&t.owner), timer (t) {}

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { timer.update(); }
    void componentVisibilityChanged() override { timer.update(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    AnimationTimer& timer;
};

AnimationTimer::AnimationTimer (juce::Component& o, std::function<void()> t)
    : owner (o), tick (std::move (t))
{
}

AnimationTimer::~AnimationTimer()
{
    stop();
}

void AnimationTimer::start (int intervalMs)
{
    interval = juce::jmax (1, intervalMs);
    started = true;
    if (watcher == nullptr)
        watcher = std::make_unique<Watcher> (*this);

    if (isTimerRunning())
        startTimer (interval); // a new interval
    else
        update();
}

void AnimationTimer::stop()
{
    started = false;
    watcher.reset();
    update();
}

bool AnimationTimer::canBeSeen() const
{
    for (auto* c = &owner; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return owner.getPeer() != nullptr;
}

void AnimationTimer::update()
{
    const auto wanted = started && canBeSeen();
    if (wanted == isTimerRunning())
        return;

    if (wanted)
    {
        startTimer (interval);
        ++ticking;
    }
    else
    {
        stopTimer();
        --ticking;
    }
}

void AnimationTimer::timerCallback()
{
    // A hidden parent does not always say so (a window hidden while minimised).
    if (! canBeSeen())
    {
        update();
        return;
    }

    tick();
}

int AnimationTimer::tickingCount() noexcept
{
    return ticking.load();
}
} // namespace vandrell::ui
