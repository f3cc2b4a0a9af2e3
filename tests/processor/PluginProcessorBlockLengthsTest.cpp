// The processor sounds the same whatever lengths the host's blocks have: every length from 1 sample
// to past the announced maximum, a different one every call, calls with no samples at all, and a
// new prepareToPlay between blocks. Held notes keep their pitch and never fall silent for a moment.

#include "processor/PluginProcessor.h"

#include "AudioAnalysis.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

// Named, not anonymous: the suite compiles in batches with other files.
namespace processorBlockLengthsTest
{
constexpr double sampleRate = 48000.0;
constexpr int preparedBlockSize = 512;
constexpr std::uint64_t seed = 20261218;

/** C3 on voice 0 of layer A: the tuning law (the keyboard's stretch and voice 0's detune of 0.034
    semitones around 440 Hz), 131.3 Hz against the equal-tempered 130.81 Hz. */
double voiceZeroFrequency (double note)
{
    const auto stretched = note + 2.0 * std::pow (note / 127.0 - 0.5, 2.0);
    return 440.0 * std::exp2 ((stretched + 0.034 - 69.0) / 12.0);
}

struct Event
{
    int time;
    juce::MidiMessage message;
};

/** A seeded processor playing layer A alone with noise, noise-like wheel modulation and the layer's
    delay and reverb, so any difference between two renders shows. */
std::unique_ptr<PluginProcessor> makeProcessor (bool withEffects)
{
    auto processor = std::make_unique<PluginProcessor>();
    processor->setRandomSeed (seed);
    auto set = [&] (const char* id, float plainValue)
    {
        auto* parameter = processor->getParameters().getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    };

    if (withEffects)
    {
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "L1MixerNoiseLevel", 0.4f }, { "L1WheelModFilter", 1.0f }, { "L1WheelModSourceMix", 0.5f },
                 { "L1LfoTriangle", 1.0f }, { "FxDelayEnableA", 1.0f }, { "DelayLevel", 0.6f }, { "DelayFb", 0.5f },
                 { "FxReverbEnableA", 1.0f }, { "ReverbLevel", 0.5f }, { "ReverbDecay", 0.6f } })
            set (id, value);
    }
    else
    {
        set ("L1MixerNoiseLevel", 0.0f); // the oscillators alone, for the pitch
    }
    return processor;
}

void prepare (PluginProcessor& processor, double rate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

/** Renders `total` samples in blocks of the lengths nextLength gives call by call, with the events at
    their times (a call with no samples gets those at its time); returns the left channel. */
std::vector<float> render (PluginProcessor& processor, const std::vector<Event>& events, int total,
                           const std::function<int (int)>& nextLength)
{
    std::vector<float> out;
    size_t nextEvent = 0;
    for (int time = 0, call = 0; time < total; ++call)
    {
        const auto length = std::min (nextLength (call), total - time);
        juce::AudioBuffer<float> buffer (2, length);
        juce::MidiBuffer midi;
        for (; nextEvent < events.size() && events[nextEvent].time < time + std::max (length, 1); ++nextEvent)
            midi.addEvent (events[nextEvent].message, events[nextEvent].time - time);

        processor.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
        time += length;
    }
    return out;
}

/** A made-up host's changing block lengths: 1 to 700 samples, and now and then none. */
std::function<int (int)> changingLengths (unsigned seedOfLengths)
{
    return [random = std::mt19937 (seedOfLengths)] (int) mutable { return std::uniform_int_distribution<int> (0, 700) (random); };
}

std::vector<Event> heldC3 (int offTime)
{
    return { { 100, juce::MidiMessage::noteOn (1, 48, 0.8f) }, { offTime, juce::MidiMessage::noteOff (1, 48, 0.5f) } };
}

// A held C3 plays at its pitch, never drops out for even a few samples, and comes out sample for sample
// as in blocks of 32, whether the host's blocks are shorter than a sub-block, cut across sub-blocks, or
// longer than the size announced in prepareToPlay.
TEST (PluginProcessorBlockLengths, AHeldNoteIsTheSameAtEveryBlockLength)
{
    osmira::testing::ScopedTestHome home;
    constexpr int total = 24000;
    const auto events = heldC3 (total);

    auto referenceProcessor = makeProcessor (false);
    prepare (*referenceProcessor, sampleRate, preparedBlockSize);
    const auto reference = render (*referenceProcessor, events, total, [] (int) { return 32; });

    const auto held = osmira::test::slice (reference, 4800, (size_t) total);
    ASSERT_TRUE (osmira::test::isHealthy (reference));
    EXPECT_GT (osmira::test::rms (held), 0.01);
    EXPECT_NEAR (osmira::test::measureFrequency (held, sampleRate), voiceZeroFrequency (48.0), 0.1);
    EXPECT_NEAR (osmira::test::measureFrequency (held, sampleRate), 130.81, 0.01 * 130.81);
    EXPECT_LE (osmira::test::longestZeroRun (osmira::test::slice (reference, 200, (size_t) total)), 2u);

    for (const int length : { 1, 16, 31, 33, 48, 100, 272, 752, 1000, 4096 })
    {
        SCOPED_TRACE (length);
        auto processor = makeProcessor (false);
        prepare (*processor, sampleRate, preparedBlockSize);
        const auto out = render (*processor, events, total, [length] (int) { return length; });
        ASSERT_EQ (out.size(), reference.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], reference[i]) << "sample " << i;
    }
}

// Noise, wheel noise, delay and reverb tails, a chord and a pitch bend, in blocks whose length changes
// every call (none among them), come out sample for sample as in blocks of 256.
TEST (PluginProcessorBlockLengths, ChangingBlockLengthsWithEmptyCallsSoundAsFixedOnes)
{
    osmira::testing::ScopedTestHome home;
    constexpr int total = 48000;
    const std::vector<Event> events {
        { 100, juce::MidiMessage::noteOn (1, 48, 0.8f) },     { 1000, juce::MidiMessage::noteOn (1, 55, 0.7f) },
        { 1000, juce::MidiMessage::controllerEvent (1, 1, 90) }, { 7001, juce::MidiMessage::pitchWheel (1, 12000) },
        { 9999, juce::MidiMessage::noteOn (1, 64, 0.9f) },    { 15000, juce::MidiMessage::noteOff (1, 48, 0.5f) },
        { 15013, juce::MidiMessage::noteOff (1, 55, 0.5f) },   { 16000, juce::MidiMessage::noteOff (1, 64, 0.5f) },
    };

    auto fixedProcessor = makeProcessor (true);
    prepare (*fixedProcessor, sampleRate, preparedBlockSize);
    const auto fixed = render (*fixedProcessor, events, total, [] (int) { return 256; });

    const std::vector<int> firstLengths { 1, 31, 33, 0, 272, 752, 0, 1000, 4096 };
    auto changingProcessor = makeProcessor (true);
    prepare (*changingProcessor, sampleRate, preparedBlockSize);
    const auto changing = render (*changingProcessor, events, total, [&, later = changingLengths (5)] (int call) mutable {
        return call < (int) firstLengths.size() ? firstLengths[(size_t) call] : later (call);
    });

    ASSERT_TRUE (osmira::test::isHealthy (fixed));
    EXPECT_GT (osmira::test::rms (osmira::test::slice (fixed, 20000, (size_t) total)), 1.0e-3) << "the effects' tails must sound";
    ASSERT_EQ (changing.size(), fixed.size());
    for (size_t i = 0; i < fixed.size(); ++i)
        ASSERT_EQ (changing[i], fixed[i]) << "sample " << i;
}

// Two instances with the same seed render the same; another seed, or none, gives other noise.
TEST (PluginProcessorBlockLengths, TheSameSeedGivesTheSameSoundAndAnotherSeedOtherNoise)
{
    osmira::testing::ScopedTestHome home;
    constexpr int total = 9600;
    const auto events = heldC3 (total);
    const auto blocks = [] (int) { return 512; };

    auto first = makeProcessor (true);
    auto second = makeProcessor (true);
    auto reseeded = makeProcessor (true);
    reseeded->setRandomSeed (seed + 1);
    for (auto* processor : { first.get(), second.get(), reseeded.get() })
        prepare (*processor, sampleRate, preparedBlockSize);
    const auto a = render (*first, events, total, blocks);
    const auto b = render (*second, events, total, blocks);
    const auto c = render (*reseeded, events, total, blocks);

    EXPECT_GT (osmira::test::rms (a), 0.01);
    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
}

// A host may prepare again between any two blocks, with another size or rate: the notes after it play
// at their pitch for the new rate, without a gap, in blocks of any length, exactly as in blocks of 32.
TEST (PluginProcessorBlockLengths, APrepareBetweenBlocksWithAnotherSizeOrRateLeavesTheNextNotesRight)
{
    osmira::testing::ScopedTestHome home;
    for (const double newRate : { 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (newRate);
        const auto total = (int) newRate / 2;
        const auto events = heldC3 (total);

        std::vector<float> outputs[2];
        for (const bool fixed : { true, false })
        {
            auto processor = makeProcessor (false);
            prepare (*processor, sampleRate, preparedBlockSize);
            render (*processor, heldC3 (100000), 7001, changingLengths (11)); // a note is sounding here
            prepare (*processor, newRate, fixed ? 32 : 64);
            outputs[fixed ? 0 : 1] = render (*processor, events, total, fixed ? std::function<int (int)> ([] (int) { return 32; }) : changingLengths (12));
        }

        const auto& out = outputs[1];
        ASSERT_TRUE (osmira::test::isHealthy (out));
        const auto held = osmira::test::slice (out, (size_t) total / 5, (size_t) total);
        EXPECT_NEAR (osmira::test::measureFrequency (held, newRate), voiceZeroFrequency (48.0), 0.1);
        EXPECT_LE (osmira::test::longestZeroRun (osmira::test::slice (out, 200 + PluginProcessor::maxSubBlockSize, (size_t) total)), 2u);
        EXPECT_EQ (out, outputs[0]);
    }
}
} // namespace processorBlockLengthsTest
