/*
 * Checks that a timer stops itself, at its first tick without a callback or once its callback
 * returns true.
 */
#include "HV_Shared_Lib/gui/Timer.h"

#include <gtest/gtest.h>

TEST (Timer, WithoutCallbackStopsAtItsFirstTick)
{
    halvane::Timer timer;
    timer.startTimer (1000);
    // Called directly, so no message loop has to run.
    timer.timerCallback();
    EXPECT_FALSE (timer.isTimerRunning());
}

TEST (Timer, RunsUntilItsCallbackReportsTheWorkDone)
{
    halvane::Timer timer;
    int ticks = 0;
    timer.callback = [&ticks] { return ++ticks == 3; };
    timer.startTimer (1);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    EXPECT_EQ (ticks, 3);
    EXPECT_FALSE (timer.isTimerRunning());
}
