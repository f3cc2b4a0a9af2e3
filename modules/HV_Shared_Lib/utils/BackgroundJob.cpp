#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include "HV_Shared_Lib/utils/MessageThreadAccess.h"

namespace halvane
{
namespace
{
    // Also a thread that holds the message thread's rights: waiting for it would wait for itself.
    bool isOnMessageThreadOrHasNone()
    {
        return MessageThreadAccess::isHeldByThisThread();
    }

    /** One function handed to the message thread; whoever moves it out of `pending` first decides
        whether it runs (message thread) or is dropped (cancelling job thread). */
    struct PendingCall
    {
        enum State
        {
            pending,
            running,
            cancelled
        };

        std::function<void()> function;
        std::atomic<int> state { pending };
        juce::WaitableEvent done;
    };
} // namespace

BackgroundJob::BackgroundJob() : juce::Thread ("HV_AlertWithThread") {}

BackgroundJob::~BackgroundJob()
{
    alive->store (false);
    stopThread (-1);
}

bool BackgroundJob::start (Job newJob, std::function<void()> finished)
{
    if (isThreadRunning())
        return false;

    // A previous run has returned from its job; reap the thread before starting again.
    stopThread (-1);

    job = std::move (newJob);
    onFinished = std::move (finished);
    progress.store (0.0);
    return startThread();
}

bool BackgroundJob::stop (int timeoutMs) { return stopThread (timeoutMs); }

void BackgroundJob::run()
{
    if (job)
        job (*this);

    if (onFinished)
    {
        juce::MessageManager::callAsync (
            [isAlive = alive, finished = onFinished]
            {
                if (isAlive->load())
                    finished();
            });
    }
}

bool BackgroundJob::callOnMessageThread (std::function<void()> function)
{
    if (isOnMessageThreadOrHasNone())
    {
        function();
        return true;
    }

    auto call = std::make_shared<PendingCall>();
    call->function = std::move (function);

    const bool posted = juce::MessageManager::callAsync (
        [call]
        {
            int expected = PendingCall::pending;

            if (call->state.compare_exchange_strong (expected, PendingCall::running))
            {
                call->function();
                call->done.signal();
            }
        });

    if (! posted)
        return false;

    while (! call->done.wait (20))
    {
        int expected = PendingCall::pending;

        if (threadShouldExit() && call->state.compare_exchange_strong (expected, PendingCall::cancelled))
            return false;
    }

    return true;
}

bool BackgroundJob::runOnMessageThread (BackgroundJob* job, std::function<void()> function)
{
    if (isOnMessageThreadOrHasNone())
    {
        function();
        return true;
    }

    if (job != nullptr)
        return job->callOnMessageThread (std::move (function));

    MessageThreadAccess::callOnMessageThread (function);
    return true;
}

} // namespace halvane
