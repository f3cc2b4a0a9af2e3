#pragma once

#include "TimeLimits.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace osmira::testing
{
/** Ends the test process when the scope is not left within the limit: a call that hangs (a FIFO
    opened for reading, a loop that never ends) then fails the suite at once instead of stalling it.
    It waits on a condition with a limit; nothing sleeps. The limit is in milliseconds of a release
    build and grows with the build's time factor. */
class ScopedWatchdog
{
public:
    ScopedWatchdog (int releaseLimitMilliseconds, juce::String whatRuns)
        : what (std::move (whatRuns)),
          watcher ([this, limitMilliseconds = hangLimitMs (releaseLimitMilliseconds)]
                   {
                       std::unique_lock<std::mutex> lock (mutex);

                       if (! finished.wait_for (lock, std::chrono::milliseconds (limitMilliseconds), [this] { return done; }))
                       {
                           std::fprintf (stderr, "HANG: %s did not finish within %d ms\n", what.toRawUTF8(), limitMilliseconds);
                           std::fflush (stderr);
                           std::_Exit (3);
                       }
                   })
    {
    }

    ~ScopedWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        finished.notify_all();
        watcher.join();
    }

private:
    juce::String what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};
} // namespace osmira::testing
