#include "HV_Shared_Lib/gui/DisplayPoll.h"

#include <gtest/gtest.h>

namespace
{
using halvane::gui::DisplayPoll;

/** A display whose audio side the test moves: each poll reports whether `changing` was set. */
class PolledDisplay : public ::testing::Test
{
public:
    PolledDisplay()
    {
        parent.addAndMakeVisible (display);
        parent.setVisible (true);
    }

    /** Starts the poll, which reads the real clock; the test's clock goes on from that moment, so a
        slow start under load never eats into the hold the test counts in ticks. */
    void startPoll()
    {
        poll.start();
        now = juce::Time::getMillisecondCounterHiRes();
    }

    /** The idle ticks of the process's timer, `stepMs` apart, starting after the last one. */
    void idleTicks (int count, double stepMs = DisplayPoll::idleIntervalMs)
    {
        for (int i = 0; i < count; ++i)
        {
            now += stepMs;
            poll.handleIdleTick (now);
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent, display;
    bool changing = false;
    int polls = 0;
    double now = juce::Time::getMillisecondCounterHiRes();
    DisplayPoll poll { display, [this] { ++polls; return changing; } };
};

TEST_F (PolledDisplay, RestsAfterTheHoldWithoutChangeAndMovesAgainOnAChange)
{
    startPoll();
    EXPECT_TRUE (poll.isMoving()) << "a display that starts settles first";

    const auto ticksOfHold = (int) std::ceil (DisplayPoll::activeHoldMs / DisplayPoll::idleIntervalMs);
    idleTicks (ticksOfHold + 1);
    EXPECT_FALSE (poll.isMoving());
    EXPECT_EQ (polls, ticksOfHold + 1);

    changing = true;
    idleTicks (1);
    EXPECT_TRUE (poll.isMoving());

    changing = false;
    idleTicks (ticksOfHold - 1);
    EXPECT_TRUE (poll.isMoving()) << "still within the hold";
    idleTicks (2);
    EXPECT_FALSE (poll.isMoving());

    poll.wake();
    EXPECT_TRUE (poll.isMoving());
}

TEST_F (PolledDisplay, NothingIsPolledWhileStoppedOrHidden)
{
    changing = true;
    idleTicks (3);
    EXPECT_EQ (polls, 0) << "not started";

    startPoll();
    idleTicks (2);
    EXPECT_EQ (polls, 2);

    for (auto* hidden : { &display, &parent })
    {
        hidden->setVisible (false);
        idleTicks (3);
        EXPECT_EQ (polls, 2);
        hidden->setVisible (true);
    }

    idleTicks (1);
    EXPECT_EQ (polls, 3) << "shown again";

    poll.stop();
    EXPECT_FALSE (poll.isRunning());
    EXPECT_FALSE (poll.isMoving());
    idleTicks (3);
    poll.wake();
    EXPECT_FALSE (poll.isMoving());
    EXPECT_EQ (polls, 3);
}

TEST_F (PolledDisplay, VerticalBlanksPollAMovingDisplayAtFrameRateAndTheTimerSkipsIt)
{
    startPoll();
    changing = true;

    // Blanks every 10 ms: with at least 25 ms between polls, every third blank polls; the timer adds none.
    for (int i = 0; i < 10; ++i)
    {
        now += 10.0;
        poll.handleVBlank (now);
        poll.handleIdleTick (now);
    }
    static_assert (DisplayPoll::activeIntervalMs > 20.0 && DisplayPoll::activeIntervalMs <= 30.0);
    EXPECT_EQ (polls, 4);

    // At rest the blanks do nothing; only the timer looks.
    changing = false;
    now += DisplayPoll::activeHoldMs + DisplayPoll::idleIntervalMs;
    poll.handleIdleTick (now);
    ASSERT_FALSE (poll.isMoving());
    const auto pollsAtRest = polls;
    for (int i = 0; i < 10; ++i)
        poll.handleVBlank (now += 10.0);
    EXPECT_EQ (polls, pollsAtRest);
}

TEST_F (PolledDisplay, ThePollsOwnTimerReachesADisplayWithoutAWindow)
{
    changing = true;
    poll.start();
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (polls < 2 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_GE (polls, 2);
}
} // namespace
