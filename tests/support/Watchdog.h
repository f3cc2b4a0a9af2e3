#pragma once

#include "TimeLimits.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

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

/** What a bounded run cost: its time and how far the process's resident memory rose above where it
    stood at the start. */
struct RunCost
{
    double milliseconds = 0.0;
    juce::int64 peakGrowthBytes = 0;
};

namespace detail
{
    /** The process's resident memory now, in bytes; 0 when /proc cannot tell. */
    inline juce::int64 residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        juce::int64 totalPages = 0, residentPages = 0;
        statm >> totalPages >> residentPages;
        return residentPages * (juce::int64) ::sysconf (_SC_PAGESIZE);
    }

    /** A field of /proc/self/status in bytes ("VmHWM"); 0 when it is not there. */
    inline juce::int64 statusBytes (const char* field)
    {
        std::ifstream status ("/proc/self/status");
        std::string name;

        while (status >> name)
        {
            if (name == std::string (field) + ":")
            {
                juce::int64 kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }

            status.ignore (1 << 16, '\n');
        }

        return 0;
    }
} // namespace detail

/** Runs `work` on this thread while a watcher ends the test process at once when the work runs
    longer than `limitMilliseconds` or the process's resident memory rises by more than
    `limitBytes`: a reader that expands entities without bound then fails the suite within moments
    instead of hanging it and filling the machine's memory. The watcher waits on the work's end and
    looks at the memory each millisecond meanwhile. The peak is the kernel's high-water mark, reset
    for the run where the system allows it, else the highest the watcher saw. */
inline RunCost runWithinBounds (const juce::String& what, int limitMilliseconds, juce::int64 limitBytes, const std::function<void()>& work)
{
    std::ofstream clearPeak ("/proc/self/clear_refs");
    clearPeak << "5" << std::flush;
    const bool peakReset = clearPeak.good();
    clearPeak.close();
    const auto startBytes = detail::residentBytes();
    const auto start = std::chrono::steady_clock::now();
    juce::int64 highestSeen = startBytes;

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    std::thread watcher ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (! finished.wait_for (lock, std::chrono::milliseconds (1), [&] { return done; }))
        {
            highestSeen = juce::jmax (highestSeen, detail::residentBytes());
            const auto elapsed = std::chrono::steady_clock::now() - start;

            if (highestSeen - startBytes > limitBytes || elapsed > std::chrono::milliseconds (limitMilliseconds))
            {
                std::fprintf (stderr, "BOUND EXCEEDED: %s took %lld ms and %lld bytes more memory (limits %d ms, %lld bytes)\n",
                              what.toRawUTF8(), (long long) std::chrono::duration_cast<std::chrono::milliseconds> (elapsed).count(),
                              (long long) (highestSeen - startBytes), limitMilliseconds, (long long) limitBytes);
                std::fflush (stderr);
                std::_Exit (3);
            }
        }
    });

    work();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    finished.notify_all();
    watcher.join();

    RunCost cost;
    cost.milliseconds = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    const auto peak = peakReset ? juce::jmax (highestSeen, detail::statusBytes ("VmHWM")) : highestSeen;
    cost.peakGrowthBytes = juce::jmax ((juce::int64) 0, peak - startBytes);
    return cost;
}
} // namespace osmira::testing
