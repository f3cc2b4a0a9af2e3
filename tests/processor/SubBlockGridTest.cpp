#include "processor/SubBlockGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Named, not anonymous: the suite compiles in batches with other files.
namespace subBlockGridTest
{
constexpr int size = SubBlockGrid::size;

/** Writes, for every sample it renders, 1 + the sample's time on its own clock (sub-blocks rendered so
    far x 32 + index), and records every event at that clock's time. */
struct ClockRenderer : SubBlockGrid::Renderer
{
    bool renderSubBlock (juce::AudioBuffer<float>& destination, int destinationStart, const juce::MidiBuffer& midi,
                         int inputStart) override
    {
        for (const auto metadata : midi)
        {
            positions.push_back (metadata.samplePosition);
            eventTimes.push_back (renderedSamples + metadata.samplePosition);
            eventNotes.push_back (metadata.getMessage().getNoteNumber());
        }

        inputStarts.push_back (inputStart);
        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
            for (int i = 0; i < size; ++i)
                destination.addSample (channel, destinationStart + i, (float) (1 + renderedSamples + i));

        renderedSamples += size;
        return true;
    }

    int renderedSamples = 0;
    std::vector<int> positions, eventTimes, eventNotes, inputStarts;
};

/** Feeds the grid blocks of the given lengths, with a note (numbered by its time) at every event time
    given, and returns the left channel of everything that came out. */
std::vector<float> run (SubBlockGrid& grid, ClockRenderer& renderer, const std::vector<int>& lengths, const std::vector<int>& eventTimes)
{
    std::vector<float> out;
    int blockStart = 0;
    size_t nextEvent = 0;

    for (const auto length : lengths)
    {
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        juce::MidiBuffer midi;
        for (; nextEvent < eventTimes.size() && eventTimes[nextEvent] < blockStart + std::max (length, 1); ++nextEvent)
            midi.addEvent (juce::MidiMessage::noteOn (1, eventTimes[nextEvent] % 128, 1.0f), eventTimes[nextEvent] - blockStart);

        grid.process (buffer, midi, renderer);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
            out.push_back (buffer.getSample (0, i));
        }
        blockStart += length;
    }
    return out;
}

// Whatever lengths the host's blocks have, even none, the output is the rendered clock one sub-block
// late, every sub-block is rendered whole and once, and every event reaches it at its own time.
TEST (SubBlockGrid, AnyBlockLengthsGiveTheSameSubBlocksOneSubBlockLate)
{
    std::mt19937 random (7);
    std::vector<int> lengths { 1, 31, 33, 0, 272, 752, 1000, 4096, 0, 16, 48, 100 };
    for (int i = 0; i < 200; ++i)
        lengths.push_back (std::uniform_int_distribution<int> (0, 300) (random));

    int total = 0;
    for (const auto length : lengths)
        total += length;

    std::vector<int> eventTimes;
    for (int time = 3; time < total - size; time += std::uniform_int_distribution<int> (1, 700) (random))
        eventTimes.push_back (time);

    SubBlockGrid grid;
    grid.prepare (2, 512);
    ClockRenderer renderer;
    const auto out = run (grid, renderer, lengths, eventTimes);

    ASSERT_EQ ((int) out.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (out[(size_t) i], i < SubBlockGrid::latency ? 0.0f : (float) (1 + i - SubBlockGrid::latency)) << "sample " << i;

    EXPECT_EQ (renderer.renderedSamples, ((total - SubBlockGrid::latency) / size + 1) * size);
    EXPECT_EQ (renderer.eventTimes, eventTimes);
    for (const auto position : renderer.positions)
        EXPECT_TRUE (position >= 0 && position < size);
}

TEST (SubBlockGrid, ASubBlockTakesTheEventsOfItsRangeOnlyTimedFromItsStart)
{
    SubBlockGrid grid;
    grid.prepare (2, 128);
    ClockRenderer renderer;
    run (grid, renderer, { 128 }, { 5, 31, 32, 40, 95, 96 });

    // The block completes the sub-blocks from 0 to 96; each starts 32 samples before its output.
    EXPECT_EQ (renderer.inputStarts, (std::vector<int> { 0, 32, 64, 96 }));
    EXPECT_EQ (renderer.positions, (std::vector<int> { 5, 31, 0, 8, 31, 0 }));
}

TEST (SubBlockGrid, EventsOfABlockThatCompletesNoSubBlockWaitForTheirOwn)
{
    SubBlockGrid grid;
    grid.prepare (1, 64);
    ClockRenderer renderer;
    run (grid, renderer, { 10, 0, 5 }, { 2, 10, 14 });
    EXPECT_EQ (renderer.renderedSamples, 0);
    EXPECT_EQ (grid.getNumSamplesAhead(), 32 - 15);

    // A prepare between blocks lets the grid run on and loses no event.
    grid.prepare (1, 64);
    EXPECT_EQ (grid.getNumSamplesAhead(), 32 - 15);
    juce::AudioBuffer<float> buffer (1, 32);
    juce::MidiBuffer none;
    grid.process (buffer, none, renderer);
    EXPECT_EQ (renderer.eventNotes, (std::vector<int> { 2, 10, 14 }));
    EXPECT_EQ (renderer.eventTimes, (std::vector<int> { 2, 10, 14 }));

    // Prepared for another number of channels, it starts again with a sub-block of silence.
    grid.prepare (2, 64);
    EXPECT_EQ (grid.getNumSamplesAhead(), 32);
}

TEST (SubBlockGrid, ARendererThatAddsNothingLeavesExactSilence)
{
    struct Silent : SubBlockGrid::Renderer
    {
        bool renderSubBlock (juce::AudioBuffer<float>&, int, const juce::MidiBuffer&, int) override { return false; }
    } silent;

    SubBlockGrid grid;
    grid.prepare (2, 100);
    for (const auto length : { 100, 7, 0, 45 })
    {
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        juce::MidiBuffer midi;
        EXPECT_TRUE (grid.process (buffer, midi, silent));
        EXPECT_EQ (buffer.getMagnitude (0, length), 0.0f);
    }
}
} // namespace subBlockGridTest
