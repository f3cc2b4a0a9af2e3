#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace halvane
{
/** Gives code on any thread the message thread's rights over message-thread state (value trees,
    their listeners, asynchronous updaters, timers), without deadlocking when the caller already has
    them.

    A thread has them when it is the message thread, holds the framework's message manager lock (as
    some plug-in wrappers do around host calls), or runs inside an access granted here. Any other
    thread waits for the message thread: either hands a function over to it (callOnMessageThread),
    or parks the message thread between two of its messages for a while (Scope).

    A message thread that does not take the request within the time-out is taken as blocked by the
    calling thread's own caller (a host waiting for this call on its message thread); the work then
    runs on the calling thread, which is safe for exactly that reason, and the late request is
    dropped when it arrives. */
class MessageThreadAccess
{
public:
    static constexpr int defaultTimeoutMs = 5000;

    /** True when this thread may touch message-thread state now. */
    static bool isHeldByThisThread();

    /** Runs work with the message thread's rights and returns when it is done: at once when this
        thread has them, else on the message thread while this thread waits. */
    static void callOnMessageThread (const std::function<void()>& work, int timeoutMs = defaultTimeoutMs);

    /** Parks the message thread between two messages for the scope's lifetime, unless this thread
        already has its rights. Scopes nest. */
    class Scope
    {
    public:
        explicit Scope (int timeoutMs = defaultTimeoutMs);
        ~Scope();

        /** Takes the access again after release (nothing when it is held). */
        void acquire (int timeoutMs = defaultTimeoutMs);

        /** Lets the message thread go before the scope ends. */
        void release();

    private:
        struct Gate;
        std::shared_ptr<Gate> gate;
        bool granted = false;

        JUCE_DECLARE_NON_COPYABLE (Scope)
    };
};
} // namespace halvane
