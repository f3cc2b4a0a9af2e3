/*
 * Checks the queue that carries parameter changes from any number of marking threads to one
 * draining thread. A mark stores no value: the drain calls updateForBlock, which reads the newest
 * source value at that moment. Repeated marks before a drain therefore collapse into one update.
 * The last test runs producers and a drain at the same time and checks that the final values
 * arrive.
 */
#include "parameters/ParameterBase.h"
#include "parameters/ParameterChangeQueue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace osmira;

namespace
{
/** A parameter stand-in: copies its source value into the block value on every update. */
struct Probe : ParameterBase
{
    void parameterValueChanged (int, float) override {}
    void setSampleRate (float rate) override { sampleRate = rate; }

    void updateForBlock (int) override
    {
        blockValue = source.load();
        ++updates;
        if (requeueOnce)
        {
            // Cleared before marking, so the probe requeues itself once and not on each later
            // update.
            requeueOnce = false;
            markChanged();
        }
    }

    std::atomic<float> source { 0.0f };
    int updates = 0;
    bool requeueOnce = false;
};
} // namespace

TEST (ParameterChangeQueue, TwoChangesBeforeADrainGiveOneUpdateWithTheNewestValue)
{
    Probe probe;
    ParameterChangeQueue queue;
    queue.setParameters ({ &probe }, nullptr);
    // The first drain after setParameters updates parameters that nobody marked, as the next test
    // shows. It is used up here so that the count covers just the marks below.
    queue.processChangedParameters (32);
    probe.updates = 0;

    probe.source = 0.3f;
    probe.markChanged();
    probe.source = 0.6f;
    probe.markChanged();
    EXPECT_EQ (queue.getNumQueued(), 1u);

    queue.processChangedParameters (32);
    EXPECT_EQ (probe.updates, 1);
    EXPECT_EQ (probe.getBlockValue(), 0.6f);

    queue.processChangedParameters (32);
    EXPECT_EQ (probe.updates, 1);
}

TEST (ParameterChangeQueue, AParameterThatRequeuesItselfIsUpdatedInTheNextDrain)
{
    Probe a, b;
    ParameterChangeQueue queue;
    queue.setParameters ({ &a, &b }, nullptr);
    a.requeueOnce = true;

    queue.processChangedParameters (32);
    EXPECT_EQ (a.updates, 1);
    EXPECT_EQ (b.updates, 1);
    // Had the drain kept going until the queue was empty, a would already have two updates and no
    // longer be queued.
    EXPECT_TRUE (queue.isQueued (0));

    queue.processChangedParameters (32);
    EXPECT_EQ (a.updates, 2);
    EXPECT_EQ (b.updates, 1);
}

TEST (ParameterChangeQueue, OutOfRangeIndicesAreRefused)
{
    Probe probe;
    ParameterChangeQueue queue;
    queue.setParameters ({ &probe }, nullptr);
    // With one parameter the sole valid index is 0, so 1 is the first one past the end.
    EXPECT_FALSE (queue.markChanged (1));
    EXPECT_FALSE (queue.markChanged (12345));
}

TEST (ParameterChangeQueue, ManyProducersAndOneDrainLoseNoFinalValue)
{
    constexpr int numProducers = 4;
    constexpr int numProbes = 64;
    constexpr int changesPerProducer = 40000;

    std::vector<std::unique_ptr<Probe>> probes;
    std::vector<ParameterBase*> pointers;
    for (int i = 0; i < numProbes; ++i)
    {
        probes.push_back (std::make_unique<Probe>());
        pointers.push_back (probes.back().get());
    }

    ParameterChangeQueue queue;
    queue.setParameters (pointers, nullptr);

    std::atomic<bool> producing { true };
    std::atomic<int> refusals { 0 };

    std::thread audio ([&]
    {
        while (producing.load())
            queue.processChangedParameters (32);
    });

    std::vector<std::thread> producers;
    for (int p = 0; p < numProducers; ++p)
    {
        // p is captured by value because the loop goes on changing it while the thread runs.
        producers.emplace_back ([&, p]
        {
            for (int i = 0; i < changesPerProducer; ++i)
            {
                // 7 and 64 share no factor, so each producer visits all 64 probes every 64 steps,
                // starting at probe 0, 13, 26 or 39.
                const auto index = (size_t) ((i * 7 + p * 13) % numProbes);
                // The value must be stored before the mark. In the other order a drain could
                // consume the mark, read the old value and leave the new one undelivered. The
                // values stay below 160000, so a float holds each one exactly.
                probes[index]->source.store ((float) (p * changesPerProducer + i));
                if (! queue.markChanged (index))
                    refusals.fetch_add (1);
            }
        });
    }

    for (auto& producer : producers)
        producer.join();

    producing.store (false);
    audio.join();
    // Runs after the join, so there is still one drain at a time, and collects marks made after
    // the audio thread's last pass.
    queue.processChangedParameters (32); // the audio thread's next block

    EXPECT_EQ (refusals.load(), 0);
    EXPECT_EQ (queue.getNumQueued(), 0u);
    // Which producer writes a probe last depends on timing, so the block value is compared with
    // the source and not with a fixed number.
    for (int i = 0; i < numProbes; ++i)
        EXPECT_EQ (probes[(size_t) i]->getBlockValue(), probes[(size_t) i]->source.load()) << i;
}
