#include "tests/support/Pump.h"
#include "toolkit/AnimationTimer.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;

TEST (AnimationTimer, TicksNeverForAComponentOffTheDesktop)
{
    juce::Component parent, owner;
    parent.setVisible (true);
    parent.addAndMakeVisible (owner);
    int ticks = 0;
    ui::AnimationTimer timer (owner, [&] { ++ticks; });

    timer.start();
    EXPECT_TRUE (timer.isStarted());
    EXPECT_FALSE (timer.isTicking());
    EXPECT_EQ (ui::AnimationTimer::tickingCount(), 0);

    // Shown and hidden inside a window that is not on the desktop: still nothing to see.
    owner.setVisible (false);
    owner.setVisible (true);
    vandrell::test::pumpFor (60);
    EXPECT_EQ (ticks, 0);
    EXPECT_FALSE (timer.isTicking());

    timer.stop();
    EXPECT_FALSE (timer.isStarted());
}
