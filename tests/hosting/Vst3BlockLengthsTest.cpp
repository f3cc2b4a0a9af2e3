// One performance played through the built VST3, loaded as a host loads it: once in blocks of 256
// samples, once in blocks whose length changes every call (1 to 4096 samples, and calls with none).
// Notes, a chord, pitch bend, the mod wheel, automation of several parameters, the arpeggiator and
// the effects' tails: the two outputs match sample for sample.

#include "AudioAnalysis.h"
#include "HostedOsmira.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int fixedLength = 256;
constexpr int longestBlock = 4096;
constexpr int totalSamples = 6 * 48000;
// Hosts move parameters at the start of a block, and JUCE's hosting (like many hosts) hands a VST3
// plug-in its controllers and pitch bend the same way, as parameter changes at the start of the block:
// every automation point and controller event starts a block in both runs.
constexpr int automationStart = 94 * fixedLength; // after the block lengths every run must include

struct TimedMessage
{
    int time;
    juce::MidiMessage message;
};

struct Automation
{
    int time;
    const char* name;
    float value;
};

/** Layer A arpeggiates a held chord, layer B plays the notes through its chorus, delay and reverb
    (layers stacked); the last notes end well before the end, so the tails are part of the output. */
std::vector<TimedMessage> performance()
{
    std::vector<TimedMessage> events;
    const auto add = [&] (int time, const juce::MidiMessage& message) { events.push_back ({ time, message }); };

    add (100, juce::MidiMessage::noteOn (1, 48, 0.8f));
    add (1000, juce::MidiMessage::noteOn (1, 55, 0.7f));
    add (6185, juce::MidiMessage::noteOn (1, 60, 0.75f)); // arrives in a call with no samples
    add (36 * fixedLength, juce::MidiMessage::controllerEvent (1, 1, 70));
    for (int step = 0; step < 40; ++step)
        add ((118 + 3 * step) * fixedLength, juce::MidiMessage::pitchWheel (1, 8192 + 150 * (step % 20) - 1500));
    add (70003, juce::MidiMessage::noteOff (1, 55, 0.4f));
    add (80000, juce::MidiMessage::noteOn (1, 67, 0.9f));
    add (120017, juce::MidiMessage::noteOff (1, 48, 0.5f));
    add (120017, juce::MidiMessage::noteOff (1, 60, 0.5f));
    add (150000, juce::MidiMessage::noteOn (1, 43, 0.6f));
    add (190031, juce::MidiMessage::noteOff (1, 67, 0.5f));
    add (200001, juce::MidiMessage::noteOff (1, 43, 0.5f));
    add (782 * fixedLength, juce::MidiMessage::controllerEvent (1, 1, 0));

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
    return events;
}

std::vector<Automation> automation()
{
    std::vector<Automation> points;
    for (int k = 0; k < 12; ++k)
    {
        const auto time = automationStart + k * 40 * fixedLength;
        points.push_back ({ time, "Layer A Cutoff", 0.3f + 0.05f * (float) (k % 7) });
        points.push_back ({ time, "Layer B Cutoff", 0.7f - 0.04f * (float) (k % 5) });
        if (k % 3 == 0)
            points.push_back ({ time, "Master Volume", 0.6f + 0.1f * (float) (k % 4) });
        if (k % 4 == 1)
            points.push_back ({ time, "Layer B LFO Frequency", 0.2f + 0.1f * (float) k / 4.0f });
        if (k == 8)
            points.push_back ({ time, "Layer A Arp Enable", 0.0f }); // the arpeggiator stops
    }
    return points;
}

/** The settings before the first block, as plain normalised values of the parameters hosts see. */
std::vector<Automation> setup()
{
    return {
        { 0, "Layer Mode", 0.5f },                // Stack (0 .. 4)
        { 0, "Layer A Arp Enable", 1.0f },        // the arpeggiator
        { 0, "Layer A Arp Rate", 12.0f / 15.0f }, // 1/16
        { 0, "Layer A Arp Mode", 2.0f / 4.0f },   // Up/Down
        { 0, "Layer A Arp Octave", 3.0f / 4.0f }, // one octave up
        { 0, "Layer B Mixer Noise Level", 0.3f },
        { 0, "Layer B LFO Triangle", 1.0f },
        { 0, "Layer B Wheel-Mod Filter", 1.0f },
        { 0, "Fx Slot 1 Enable B", 1.0f },
        { 0, "Delay Enable B", 1.0f },
        { 0, "Delay Level", 0.7f },
        { 0, "Delay Feedback", 0.5f },
        { 0, "Reverb Enable B", 1.0f },
        { 0, "Reverb Level", 0.6f },
        { 0, "Reverb Decay", 0.5f },
    };
}

juce::AudioProcessorParameter* find (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;
    return nullptr;
}

/** Plays the performance through a fresh seeded instance in blocks of the given lengths (each block
    gets the events of its samples; a call with none gets those at its time); both channels. */
std::vector<float> play (const std::vector<int>& lengths, int maximumBlockSize)
{
    auto instance = osmira::test::loadOsmiraVst3 (sampleRate, maximumBlockSize);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "the VST3 does not load";
        return {};
    }

    for (const auto& setting : setup())
    {
        auto* parameter = find (*instance, setting.name);
        EXPECT_NE (parameter, nullptr) << setting.name;
        if (parameter != nullptr)
            parameter->setValue (setting.value);
    }
    instance->prepareToPlay (sampleRate, maximumBlockSize);

    const auto events = performance();
    const auto points = automation();
    std::vector<float> out;
    out.reserve (2 * (size_t) totalSamples);
    size_t nextEvent = 0, nextPoint = 0;
    int time = 0;

    for (const auto length : lengths)
    {
        for (; nextPoint < points.size() && points[nextPoint].time == time; ++nextPoint)
            if (auto* parameter = find (*instance, points[nextPoint].name))
                parameter->setValue (points[nextPoint].value);

        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        juce::MidiBuffer midi;
        for (; nextEvent < events.size() && events[nextEvent].time < time + std::max (length, 1); ++nextEvent)
            midi.addEvent (events[nextEvent].message, events[nextEvent].time - time);

        instance->processBlock (buffer, midi);
        for (int i = 0; i < length; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
        time += length;
    }

    EXPECT_EQ (nextPoint, points.size()) << "every automation point starts a block";
    instance->releaseResources();
    return out;
}

/** Lengths 1 .. 4096 drawn at random, after the ones every run must include (zero among them), cut
    wherever an automation point or a controller event falls inside a block. */
std::vector<int> changingLengths()
{
    const std::vector<int> required { 1, 31, 33, 272, 752, 1000, 4096, 0 };
    std::vector<int> blockStarts;
    for (const auto& point : automation())
        blockStarts.push_back (point.time);
    for (const auto& event : performance())
        if (event.message.isController() || event.message.isPitchWheel())
            blockStarts.push_back (event.time);

    std::mt19937 random (2024);
    std::vector<int> lengths;
    size_t nextRequired = 0;
    for (int time = 0; time < totalSamples;)
    {
        auto length = nextRequired < required.size() ? required[nextRequired++] : std::uniform_int_distribution<int> (1, longestBlock) (random);
        if (random() % 50 == 0)
            lengths.push_back (0); // now and then a call with no samples

        length = std::min (length, totalSamples - time);
        for (const auto start : blockStarts)
            if (start > time && start < time + length)
                length = std::min (length, start - time);

        lengths.push_back (length);
        time += length;
    }
    return lengths;
}
} // namespace

TEST (Vst3BlockLengths, ChangingBlockLengthsSoundExactlyAsFixedOnes)
{
    // Repeatable randomness for this process's instances: the engine's noise, phases and the rest.
    ASSERT_EQ (setenv ("OSMIRA_SEED", "424242", 1), 0);

    const auto changing = changingLengths();
    int lengthOfChangingRun = 0;
    for (const auto length : changing)
        lengthOfChangingRun += length;
    ASSERT_EQ (lengthOfChangingRun, totalSamples);
    for (const auto required : { 0, 1, 31, 33, 272, 752, 1000, 4096 })
        EXPECT_NE (std::find (changing.begin(), changing.end(), required), changing.end()) << required;

    const auto fixed = play (std::vector<int> ((size_t) totalSamples / fixedLength, fixedLength), fixedLength);
    const auto changed = play (changing, longestBlock);
    unsetenv ("OSMIRA_SEED");

    ASSERT_EQ (fixed.size(), 2 * (size_t) totalSamples);
    ASSERT_EQ (changed.size(), fixed.size());
    ASSERT_TRUE (osmira::test::isHealthy (fixed));
    EXPECT_GT (osmira::test::peak (fixed), 0.05f) << "the performance must really sound";
    const auto tail = osmira::test::slice (fixed, 2 * (size_t) 215000, fixed.size());
    EXPECT_GT (osmira::test::rms (tail), 1.0e-4) << "the delay and reverb tails sound after the last note";

    for (size_t i = 0; i < fixed.size(); ++i)
        ASSERT_EQ (changed[i], fixed[i]) << "sample " << i / 2 << ", channel " << i % 2;
}
