#pragma once

#include <cstddef>

namespace osmira::testing
{
/** Counts heap allocations, frees and mutex locks made by one thread while it is armed. The test
    executable replaces malloc, free, operator new and delete and pthread_mutex_lock for this; the
    first offence's call stack is kept so a failing test can show where it happened.

    Arm and disarm on the thread under test; the counts may be read from any thread. */
class RealTimeTrap
{
public:
    struct Counts
    {
        size_t allocations = 0, frees = 0, locks = 0;
        size_t allowedLocks = 0; // of the mutexes inside the objects given to allowLocksInside
    };

    /** Starts counting on the calling thread (counts and the kept stack are cleared). */
    static void arm();
    /** Stops counting on the calling thread. */
    static void disarm();

    /** Locks of mutexes that lie inside this object (its members' mutexes) are counted apart, as
        allowed (at most eight objects, forgotten at disarm()). For locks the design takes on the
        rendering thread only, so they are never contended. */
    static void allowLocksInside (const void* object, size_t size);

    static Counts getCounts();
    /** Writes the call stack of the first offence to stderr (nothing when there was none). */
    static void printFirstOffence();

    /** false in builds where the hooks are left out (the sanitizers bring their own allocator). */
    static bool isAvailable();
};

/** Arms the trap for a scope. */
struct ScopedRealTimeTrap
{
    ScopedRealTimeTrap() { RealTimeTrap::arm(); }
    ~ScopedRealTimeTrap() { RealTimeTrap::disarm(); }
};
} // namespace osmira::testing
