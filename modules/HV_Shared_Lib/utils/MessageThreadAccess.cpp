#include "HV_Shared_Lib/utils/MessageThreadAccess.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace halvane
{
namespace
{
// Accesses granted to this thread by a scope or a call that fell back to it.
thread_local int grantedDepth = 0;

struct GrantedHere
{
    GrantedHere() { ++grantedDepth; }
    ~GrantedHere() { --grantedDepth; }
};
} // namespace

bool MessageThreadAccess::isHeldByThisThread()
{
    if (grantedDepth > 0)
        return true;

    // Without a message manager, or once it is shutting down, no message thread runs anything.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->hasStopMessageBeenSent()
        || messageManager->currentThreadHasLockedMessageManager();
}

void MessageThreadAccess::callOnMessageThread (const std::function<void()>& work, int timeoutMs)
{
    if (isHeldByThisThread())
        return work();

    struct Call
    {
        enum class State { waiting, running, done, abandoned };
        std::mutex mutex;
        std::condition_variable changed;
        State state = State::waiting;
        const std::function<void()>* work = nullptr;
    };

    auto call = std::make_shared<Call>();
    call->work = &work;

    const bool posted = juce::MessageManager::callAsync ([call]
    {
        {
            const std::lock_guard<std::mutex> lock (call->mutex);
            if (call->state != Call::State::waiting)
                return; // the caller stopped waiting and did the work itself
            call->state = Call::State::running;
        }

        (*call->work)();

        {
            const std::lock_guard<std::mutex> lock (call->mutex);
            call->state = Call::State::done;
        }
        call->changed.notify_all();
    });

    if (posted)
    {
        std::unique_lock<std::mutex> lock (call->mutex);

        if (call->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return call->state != Call::State::waiting; }))
        {
            call->changed.wait (lock, [&] { return call->state == Call::State::done; });
            return;
        }

        call->state = Call::State::abandoned;
    }

    // No message loop takes the work: nothing runs there now, so it is done here.
    const GrantedHere granted;
    work();
}

//==============================================================================
struct MessageThreadAccess::Scope::Gate
{
    juce::MessageManager::Lock lock;
    bool locked = false;
};

MessageThreadAccess::Scope::Scope (int timeoutMs)
{
    acquire (timeoutMs);
}

void MessageThreadAccess::Scope::acquire (int timeoutMs)
{
    if (granted || isHeldByThisThread())
        return;

    gate = std::make_shared<Gate>();

    // The framework's own lock, so that code of the framework that locks again on this thread goes on;
    // a watchdog ends the wait when the message thread does not come.
    std::mutex mutex;
    std::condition_variable finished;
    bool isFinished = false;

    std::thread watchdog ([&, lockToAbort = gate]
    {
        std::unique_lock<std::mutex> waitLock (mutex);
        if (! finished.wait_for (waitLock, std::chrono::milliseconds (timeoutMs), [&] { return isFinished; }))
            lockToAbort->lock.abort();
    });

    gate->locked = gate->lock.tryEnter();

    {
        const std::lock_guard<std::mutex> waitLock (mutex);
        isFinished = true;
    }
    finished.notify_all();
    watchdog.join();

    granted = true;
    ++grantedDepth;
}

MessageThreadAccess::Scope::~Scope()
{
    release();
}

void MessageThreadAccess::Scope::release()
{
    if (! granted)
        return;

    granted = false;
    --grantedDepth;

    if (gate != nullptr && gate->locked)
        gate->lock.exit();

    gate.reset();
}
} // namespace halvane
