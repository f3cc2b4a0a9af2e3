/*
 * Passes job indices through two queues under one mutex: the caller queues loaded instruments in
 * ready, workers render them and report through finished, and the caller then frees those
 * instruments and tops the queue up. Each sound goes into the slot of its index, so the results
 * keep their order whichever render ends first.
 */
#include "ParallelAuditions.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace osmira::factorycheck
{
std::vector<juce::AudioBuffer<float>> ParallelAuditions::render (const std::vector<Job>& jobs, int numThreads, std::vector<size_t>& failed)
{
    std::vector<juce::AudioBuffer<float>> results (jobs.size());
    std::vector<std::unique_ptr<PatchAudition>> auditions (jobs.size());

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<size_t> ready, finished;
    bool stopping = false;

    const auto worker = [&]
    {
        for (;;)
        {
            size_t index;
            {
                std::unique_lock lock (mutex);
                changed.wait (lock, [&] { return stopping || ! ready.empty(); });
                if (ready.empty())
                    return;
                index = ready.front();
                ready.pop_front();
            }

            // Rendered without the lock, so workers overlap. The slot was filled before its index
            // was queued, and the caller leaves it alone until the index reaches finished.
            auto sound = auditions[index]->render();

            {
                const std::scoped_lock lock (mutex);
                results[index] = std::move (sound);
                finished.push_back (index);
            }
            // Workers and caller wait on the same condition variable, so waking just one thread
            // could pick a worker and leave the caller asleep.
            changed.notify_all();
        }
    };

    const auto threads = std::max (1, numThreads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back (worker);

    // A couple of instruments wait ready per worker, so building the next one never holds a worker up.
    const auto mostInFlight = (size_t) (2 * threads);
    // Only the caller touches these counters. inFlight covers jobs queued, rendering or not yet
    // collected: 4 threads allow 8.
    size_t next = 0, inFlight = 0, done = 0;

    while (done < jobs.size())
    {
        while (next < jobs.size() && inFlight < mostInFlight)
        {
            const auto& job = jobs[next];
            auto audition = std::make_unique<PatchAudition> (job.patch, job.phrase, job.seconds, job.sampleRate);

            if (! audition->isLoaded())
            {
                failed.push_back (next++);
                ++done;
                continue;
            }

            {
                const std::scoped_lock lock (mutex);
                auditions[next] = std::move (audition);
                ready.push_back (next++);
            }
            ++inFlight;
            changed.notify_all();
        }

        std::deque<size_t> collected;
        {
            std::unique_lock lock (mutex);
            // The second condition covers final jobs that all fail to load: nothing is in flight
            // then, so no worker would ever wake the caller.
            changed.wait (lock, [&] { return ! finished.empty() || (inFlight == 0 && next >= jobs.size()); });
            collected.swap (finished);
        }

        for (auto index : collected)
        {
            auditions[index].reset();
            --inFlight;
            ++done;
        }
    }

    {
        const std::scoped_lock lock (mutex);
        stopping = true;
    }
    changed.notify_all();
    for (auto& thread : workers)
        thread.join();

    return results;
}
} // namespace osmira::factorycheck
