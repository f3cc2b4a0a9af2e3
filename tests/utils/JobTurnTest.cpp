/*
 * Checks that a turn has one holder at a time, and how waiting for it depends on the caller. A
 * holder built with a job waits until the turn is free or the job is told to stop; one built
 * without a job takes the turn at once or not at all. The jobs run on their own threads and report
 * through atomics, while the test thread pumps messages until they have got far enough.
 */
#include "HV_Shared_Lib/utils/JobTurn.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using halvane::BackgroundJob;
using halvane::JobTurn;

using osmira::testing::pumpMessagesUntil;

TEST (JobTurnTest, ASecondJobGetsTheTurnOnlyAfterTheFirstLetsGo)
{
    JobTurn turn;
    BackgroundJob first, second;
    std::atomic<int> clock { 0 }, firstLetGoAt { 0 }, secondTookAt { 0 };
    std::atomic<bool> firstHolds { false }, secondStarted { false }, secondHeld { false };

    first.start ([&] (BackgroundJob& job)
                 {
                     const JobTurn::Holder holder (turn, &job);
                     firstHolds = holder.isHeld();

                     // Keeps the turn until the second job is running, so that the two overlap.
                     // The exit check lets the loop end if the test stops early.
                     while (! secondStarted && ! job.threadShouldExit())
                         juce::Thread::yield();

                     // The number is drawn while the holder is still alive, so with exclusive
                     // turns the first job gets 1 and the second gets 2.
                     firstLetGoAt = ++clock;
                 });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return firstHolds.load(); }));

    second.start ([&] (BackgroundJob& job)
                  {
                      secondStarted = true;
                      const JobTurn::Holder holder (turn, &job);
                      secondHeld = holder.isHeld();
                      secondTookAt = ++clock;
                  });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! first.isRunning() && ! second.isRunning(); }));
    EXPECT_TRUE (secondHeld);
    EXPECT_LT (firstLetGoAt.load(), secondTookAt.load()) << "the second job held the turn while the first still did";
}

TEST (JobTurnTest, AWaitingJobThatMustStopGivesUpWithoutTheTurn)
{
    JobTurn turn;
    const JobTurn::Holder messageThreadHolder (turn, nullptr);
    ASSERT_TRUE (messageThreadHolder.isHeld());

    // held starts out true, so a false at the end shows that the job got past its holder and wrote
    // the result.
    std::atomic<bool> started { false }, held { true };
    BackgroundJob waiting;
    waiting.start ([&] (BackgroundJob& job)
                   {
                       started = true;
                       const JobTurn::Holder holder (turn, &job);
                       held = holder.isHeld();
                   });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return started.load(); }));

    // As a closing editor does: the message thread stops the job while it waits for the turn.
    EXPECT_TRUE (waiting.stop (10000));
    EXPECT_FALSE (held);
}

TEST (JobTurnTest, WithoutAJobTheTurnIsTakenOnlyWhenFreeAndNeverWaitedFor)
{
    JobTurn turn;

    {
        const JobTurn::Holder first (turn, nullptr);
        const JobTurn::Holder second (turn, nullptr);
        EXPECT_TRUE (first.isHeld());
        EXPECT_FALSE (second.isHeld());
    }

    const JobTurn::Holder again (turn, nullptr);
    EXPECT_TRUE (again.isHeld()) << "the turn is free again once its holder is gone";
}
} // namespace
