/*
 * Runs short jobs on a background thread and checks where each callback runs and what happens when
 * the job is stopped or destroyed early. The tests themselves run on the message thread, so
 * nothing posted there is delivered until they pump messages. Some tests pump to let a job finish,
 * others hold back on purpose to provoke a deadlock or a late callback. Variables captured by
 * reference are declared outside the job's scope, so they outlive it.
 */
#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using osmira::testing::pumpMessagesUntil;

TEST (BackgroundJobTest, RunsTheJobOnItsNamedThreadAndFinishesOnTheMessageThread)
{
    halvane::BackgroundJob job;
    std::atomic<bool> ranOnJobThread { false };
    // Written on the job thread without a lock, which works because the test reads it only after
    // the completion callback has been seen.
    juce::String threadName;
    bool finishedOnMessageThread = false;
    bool finished = false;

    ASSERT_TRUE (job.start (
        [&] (halvane::BackgroundJob& self)
        {
            threadName = juce::Thread::getCurrentThread()->getThreadName();
            ranOnJobThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
            self.setProgress (0.5);
        },
        [&]
        {
            finishedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            finished = true;
        }));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished; }));
    EXPECT_TRUE (ranOnJobThread);
    EXPECT_EQ (threadName, "HV_AlertWithThread");
    EXPECT_TRUE (finishedOnMessageThread);
    EXPECT_DOUBLE_EQ (job.getProgress(), 0.5);
}

TEST (BackgroundJobTest, HandsWorkToTheMessageThreadAndWaitsForIt)
{
    halvane::BackgroundJob job;
    std::atomic<bool> calledOnMessageThread { false }, returnedTrue { false }, finished { false };

    job.start (
        [&] (halvane::BackgroundJob& self)
        {
            returnedTrue = self.callOnMessageThread (
                [&] { calledOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });
        },
        [&] { finished = true; });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.load(); }));
    EXPECT_TRUE (calledOnMessageThread);
    EXPECT_TRUE (returnedTrue);
}

TEST (BackgroundJobTest, AStopWhileWaitingForTheMessageThreadCancelsTheCallInsteadOfDeadlocking)
{
    // The result starts as true so that the false expected below can only have come from
    // callOnMessageThread.
    std::atomic<bool> called { false }, returned { false }, result { true };

    {
        halvane::BackgroundJob job;
        job.start (
            [&] (halvane::BackgroundJob& self)
            {
                result = self.callOnMessageThread ([&] { called = true; });
                returned = true;
            });

        // The message thread never pumps here: it blocks in stop() as a closing editor would.
        juce::Thread::sleep (50);
        // By now the job should be waiting for a call that only this blocked thread could deliver.
        // Stopping within the limit therefore means that the wait was given up, not served.
        EXPECT_TRUE (job.stop (2000));
    }

    EXPECT_TRUE (returned);
    EXPECT_FALSE (result);

    // The posted call is still queued; it must stay dropped.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (called);
}

TEST (BackgroundJobTest, NoCompletionAfterTheRunnerIsGone)
{
    bool finished = false;

    {
        halvane::BackgroundJob job;
        job.start ([] (halvane::BackgroundJob&) {}, [&] { finished = true; });

        // Sleeping instead of pumping lets the thread end while its completion stays undelivered.
        // The job is then destroyed first, and the dispatch loop below gives any leftover message
        // its chance to run.
        while (job.isRunning())
            juce::Thread::sleep (1);
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (finished);
}

TEST (BackgroundJobTest, RunOnMessageThreadRunsAtOnceOnTheMessageThread)
{
    bool called = false;
    // No job is needed here, so null is passed. The flag is checked without pumping, which shows
    // that the call ran before the function returned.
    EXPECT_TRUE (halvane::BackgroundJob::runOnMessageThread (nullptr, [&] { called = true; }));
    EXPECT_TRUE (called);
}

} // namespace
