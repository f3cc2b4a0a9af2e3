#include "BenchPatch.h"
#include "RealTimeTrap.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <thread>

namespace osmira::testing
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlockSize = 512;

/** The full-load patch prepared and warmed up by one block, with the notes of each block ready
    beforehand (building a MIDI buffer allocates, and only processBlock is under test). */
struct FullLoad
{
    explicit FullLoad (bool rev3Filter)
    {
        EXPECT_TRUE (bench::applyFullLoadPatch (processor, { rev3Filter, true }).isEmpty());
        processor.setRateAndBufferSizeDetails (sampleRate, hostBlockSize);
        processor.prepareToPlay (sampleRate, hostBlockSize);

        juce::MidiBuffer warmUp;
        processor.processBlock (buffer, warmUp);
    }

    /** Block b's events: the notes at the start, channel pressure in the middle, the mod wheel and
        pitch bend moving, every note released at the release block. With MPE on, a controller also
        announces new zones and pitch-bend ranges while the notes sound. */
    std::vector<juce::MidiBuffer> makeMidi (int numBlocks, int releaseBlock, bool mpe) const
    {
        std::vector<juce::MidiBuffer> blocks ((size_t) numBlocks);
        for (int i = 0; i < bench::maximumHeldNotes; ++i)
            blocks[0].addEvent (juce::MidiMessage::noteOn (1, bench::getHeldNote (i), 0.8f), 3 * i);

        blocks[(size_t) numBlocks / 3].addEvent (juce::MidiMessage::channelPressureChange (1, 90), 200);
        for (int b = 1; b < numBlocks; b += 7)
        {
            blocks[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, 1, (b * 5) % 128), 100);
            blocks[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (1, (b * 397) % 16384), 300);
        }
        if (mpe)
        {
            blocks[(size_t) numBlocks / 4].addEvents (juce::MPEMessages::setLowerZone (7, 24, 2), 0, -1, 50);
            blocks[(size_t) numBlocks / 2].addEvents (juce::MPEMessages::setUpperZone (5), 0, -1, 50);
        }
        for (int i = 0; i < bench::maximumHeldNotes; ++i)
            blocks[(size_t) releaseBlock].addEvent (juce::MidiMessage::noteOff (1, bench::getHeldNote (i)), 7 * i);

        for (auto& block : blocks)
            block.ensureSize (4096); // the processor may rewrite the buffer in place
        return blocks;
    }

    PluginProcessor processor;
    juce::AudioBuffer<float> buffer { 2, hostBlockSize };
};

struct TrapCase
{
    bool rev3Filter, mpe;
    const char* name;
};

void PrintTo (const TrapCase& trapCase, std::ostream* out)
{
    *out << trapCase.name;
}

class RealTimeSafety : public ::testing::TestWithParam<TrapCase>
{
};

// Two seconds of the full-load benchmark, with notes starting and ending, channel pressure and (with
// MPE on) zone messages, must neither allocate, free nor take a mutex on the rendering thread. Allowed are each layer's own locks
// (the framework synthesiser's voice lock, the MPE instrument's): only the audio thread and the
// preparation, which never overlaps a block, take them. Incoming mod-wheel and pitch-wheel messages
// move their parameters too: the value is stored at once, the notification waits for the message thread.
TEST_P (RealTimeSafety, FullLoadRendersWithoutAllocatingFreeingOrLocking)
{
    if (! RealTimeTrap::isAvailable())
        GTEST_SKIP() << "the real-time trap is left out of sanitizer builds";

    FullLoad load (GetParam().rev3Filter);
    if (GetParam().mpe)
    {
        load.processor.getInstanceSettings().getTree().setProperty ("enableMpe", true, nullptr);
        juce::MidiBuffer none;
        load.processor.processBlock (load.buffer, none);
    }
    const int numBlocks = (int) (2.0 * sampleRate / hostBlockSize);
    auto midi = load.makeMidi (numBlocks, numBlocks * 2 / 3, GetParam().mpe);
    float peak = 0.0f;

    // A thread of its own, as in a host: the message thread's shortcuts (direct listener calls) are not taken.
    std::thread audioThread ([&]
    {
        ScopedRealTimeTrap trap;
        for (auto layer : { Enums::layerA, Enums::layerB })
            RealTimeTrap::allowLocksInside (&load.processor.getSynth (layer), sizeof (synth::Synth));

        for (auto& events : midi)
        {
            load.processor.processBlock (load.buffer, events);
            peak = std::max (peak, load.buffer.getMagnitude (0, hostBlockSize));
        }
    });
    audioThread.join();

    const auto counts = RealTimeTrap::getCounts();
    if (counts.allocations + counts.frees + counts.locks > 0)
        RealTimeTrap::printFirstOffence();

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.frees, 0u);
    EXPECT_EQ (counts.locks, 0u);
    EXPECT_GT (counts.allowedLocks, 0u) << "the voice locks were not seen: is the trap's lock hook working?";
    EXPECT_GT (peak, 0.01f) << "the full load must really sound";
    if (GetParam().mpe)
    {
        const auto zones = load.processor.getSynth (Enums::layerA).getMpeInstrument().getZoneLayout();
        EXPECT_EQ (zones.getUpperZone().numMemberChannels, 5) << "the zone messages were followed";
    }
}

INSTANTIATE_TEST_SUITE_P (FilterModels, RealTimeSafety,
                          ::testing::Values (TrapCase { false, false, "Rev12" }, TrapCase { true, false, "Rev3" },
                                             TrapCase { false, true, "Rev12WithMpeZoneMessages" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The trap itself must see what it is meant to catch, or the test above proves nothing.
TEST (RealTimeTrap, CatchesAllocationsFreesAndLocksOnTheArmedThreadOnly)
{
    if (! RealTimeTrap::isAvailable())
        GTEST_SKIP() << "the real-time trap is left out of sanitizer builds";

    std::mutex mutex;
    {
        ScopedRealTimeTrap trap;
        auto* memory = new std::vector<int> (100);
        delete memory;
        const std::lock_guard<std::mutex> guard (mutex);
    }
    const auto armedCounts = RealTimeTrap::getCounts();
    EXPECT_GE (armedCounts.allocations, 2u);
    EXPECT_GE (armedCounts.frees, 2u);
    EXPECT_EQ (armedCounts.locks, 1u);

    // Another thread's allocations are not counted: it waits until this thread is armed.
    std::atomic<int> stage { 0 };
    std::thread other ([&stage]
    {
        while (stage.load() == 0)
            std::this_thread::yield();
        for (int i = 0; i < 100; ++i)
            delete new int (i);
        stage = 2;
    });
    {
        ScopedRealTimeTrap trap;
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ (RealTimeTrap::getCounts().allocations, 0u);
}
} // namespace
} // namespace osmira::testing
