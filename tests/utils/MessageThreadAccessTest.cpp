#include "HV_Shared_Lib/utils/MessageThreadAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using halvane::MessageThreadAccess;

// The test runner's main thread is the message thread; it dispatches while a helper thread calls in.
void dispatchUntil (const std::atomic<bool>& done)
{
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

struct OtherThread
{
    template <typename Function>
    explicit OtherThread (Function&& function)
        : thread ([this, f = std::forward<Function> (function)] { f(); done = true; })
    {
    }

    ~OtherThread() { thread.join(); }

    std::atomic<bool> done { false };
    std::thread thread;
};
} // namespace

TEST (MessageThreadAccess, TheMessageThreadRunsTheWorkAtOnce)
{
    EXPECT_TRUE (MessageThreadAccess::isHeldByThisThread());

    bool ran = false;
    MessageThreadAccess::callOnMessageThread ([&] { ran = true; });
    EXPECT_TRUE (ran);
}

TEST (MessageThreadAccess, AnotherThreadHandsTheWorkToTheMessageThreadAndWaits)
{
    std::atomic<bool> ranOnMessageThread { false }, finishedBeforeReturn { false };

    OtherThread caller ([&]
    {
        EXPECT_FALSE (MessageThreadAccess::isHeldByThisThread());
        std::atomic<bool> finished { false };
        MessageThreadAccess::callOnMessageThread ([&]
        {
            ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            juce::Thread::sleep (20);
            finished = true;
        });
        finishedBeforeReturn = finished.load();
    });

    dispatchUntil (caller.done);
    EXPECT_TRUE (ranOnMessageThread);
    EXPECT_TRUE (finishedBeforeReturn);
}

// A host that waits for the calling thread on its message thread: the work runs on the calling
// thread after the time-out, once, and the late request does nothing when it finally arrives.
TEST (MessageThreadAccess, ABlockedMessageThreadLetsTheCallerDoTheWorkAfterTheTimeOut)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> ranOnCaller { false };

    {
        OtherThread caller ([&]
        {
            MessageThreadAccess::callOnMessageThread ([&]
            {
                ++runs;
                ranOnCaller = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
                EXPECT_TRUE (MessageThreadAccess::isHeldByThisThread());
            }, 100);
        });

        while (! caller.done.load()) // the message thread is blocked here, not dispatching
            juce::Thread::sleep (1);
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (runs.load(), 1);
    EXPECT_TRUE (ranOnCaller);
}

TEST (MessageThreadAccess, AScopeParksTheMessageThreadUntilReleased)
{
    std::atomic<bool> posted { false }, ranWhileHeld { false }, workRanAtOnce { false };
    std::atomic<bool> laterMessageRan { false };

    OtherThread holder ([&]
    {
        MessageThreadAccess::Scope scope;
        EXPECT_TRUE (MessageThreadAccess::isHeldByThisThread());

        juce::MessageManager::callAsync ([&] { laterMessageRan = true; });
        posted = true;
        juce::Thread::sleep (50);
        ranWhileHeld = laterMessageRan.load();

        // Work handed over inside the scope runs here, without waiting for the parked thread.
        MessageThreadAccess::callOnMessageThread ([&] { workRanAtOnce = true; });
    });

    dispatchUntil (holder.done);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_TRUE (posted);
    EXPECT_FALSE (ranWhileHeld);
    EXPECT_TRUE (workRanAtOnce);
    EXPECT_TRUE (laterMessageRan);
}

TEST (MessageThreadAccess, AScopeEndsItsWaitAfterTheTimeOutWhenTheMessageThreadIsBlocked)
{
    std::atomic<bool> held { false };

    {
        OtherThread holder ([&]
        {
            const MessageThreadAccess::Scope scope (100);
            held = MessageThreadAccess::isHeldByThisThread();
        });

        while (! holder.done.load())
            juce::Thread::sleep (1);
    }

    EXPECT_TRUE (held);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the late lock request is dropped
}
