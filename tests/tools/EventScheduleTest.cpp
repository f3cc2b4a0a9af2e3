// Timed events land on the sample nearest their time, however a render cuts its blocks.

#include "EventSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** Where each event of the sequence lands when the schedule is asked for blocks of this length. */
std::vector<juce::int64> landings (const juce::MidiMessageSequence& sequence, double sampleRate, int blockSize, juce::int64 totalSamples)
{
    EventSchedule schedule (sequence, sampleRate);
    std::vector<juce::int64> samples;
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalSamples; position += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, totalSamples - position);
        midi.clear();
        schedule.addBlock (midi, position, numSamples);

        for (const auto metadata : midi)
        {
            EXPECT_GE (metadata.samplePosition, 0);
            EXPECT_LT (metadata.samplePosition, numSamples);
            samples.push_back (position + metadata.samplePosition);
        }
    }
    return samples;
}
} // namespace

// Times that binary fractions cannot hold (2.3 s is 110,399.99999999999 samples at 48 kHz) and times
// exactly half-way between two samples at 44.1 kHz.
TEST (EventSchedule, EveryEventLandsOnTheNearestSampleAtEveryBlockLength)
{
    const double times[] = { 0.0, 0.7, 1.1, 2.3, 4.6, 0.5 / 44100.0, 1000.5 / 44100.0 };

    for (const auto sampleRate : { 48000.0, 44100.0 })
    {
        juce::MidiMessageSequence sequence;
        for (const auto seconds : times)
            sequence.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), seconds);
        sequence.sort();

        const auto totalSamples = (juce::int64) std::ceil (5.0 * sampleRate);
        const auto expected = landings (sequence, sampleRate, 1, totalSamples);
        ASSERT_EQ (expected.size(), std::size (times));

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_LE (std::abs ((double) expected[i] - sequence.getEventTime ((int) i) * sampleRate), 0.5)
                << "event at " << sequence.getEventTime ((int) i) << " s, " << sampleRate << " Hz";

        for (const auto blockSize : { 37, 64, 100, 512, 1000, 4096 })
            EXPECT_EQ (landings (sequence, sampleRate, blockSize, totalSamples), expected) << "blocks of " << blockSize << ", " << sampleRate << " Hz";
    }
}

TEST (EventSchedule, TimesBeforeZeroPlayAtTheFirstSampleAndNoneIsLostOrRepeated)
{
    juce::MidiMessageSequence sequence;
    for (const auto seconds : { -3.0, -1.0e-9, 0.0, 1.0e-9, 0.01, 0.01 })
        sequence.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), seconds);
    sequence.sort();

    EXPECT_EQ (landings (sequence, 48000.0, 7, 480 + 7), (std::vector<juce::int64> { 0, 0, 0, 0, 480, 480 }));
    EXPECT_EQ (EventSchedule::sampleOf (1.0, 0.0), 0);
    EXPECT_EQ (EventSchedule::sampleOf (std::nan (""), 48000.0), 0);
}
