#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vandrell::ui
{
/** The timer of one component's animation (a spinner, a busy arc, a caret) that ticks only
    while the component can be seen: a window hidden in the menu bar wakes nobody. Once
    started it pauses while the component or a parent is hidden or off the desktop, and goes
    on by itself when they are shown again. A minimised window keeps ticking. */
class AnimationTimer final : private juce::Timer
{
public:
    /** A stopped timer for owner's animation; tick runs on the message thread. */
    AnimationTimer (juce::Component& owner, std::function<void()> tick);
    ~AnimationTimer() override;

    /** Wants ticks every intervalMs (60 a second by default), from now or once shown. */
    void start (int intervalMs = 1000 / 60);

    /** Wants no more ticks. */
    void stop();

    /** True between start and stop, whether or not it ticks now. */
    bool isStarted() const noexcept { return started; }

    /** True while it wakes the message thread. */
    bool isTicking() const noexcept { return isTimerRunning(); }

    /** How many animation timers of the process tick now. */
    static int tickingCount() noexcept;

private:
    class Watcher;

    void timerCallback() override;
    void update();
    bool canBeSeen() const;

    juce::Component& owner;
    std::function<void()> tick;
    std::unique_ptr<Watcher> watcher;
    int interval = 1000 / 60;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (AnimationTimer)
};
} // namespace vandrell::ui
