// Both layers play through the hosted VST3 in every layer mode. Layer A is an octave up with a saw,
// layer B plays a square (odd harmonics only), so the note's fundamental tells that layer B plays and
// twice that frequency tells that layer A plays.

#include "AudioAnalysis.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class HostedInstance
{
public:
    HostedInstance()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, OSMIRA_VST3_BUNDLE);
        if (descriptions.isEmpty())
            return;

        juce::String error;
        instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    }

    ~HostedInstance()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    bool isLoaded() const { return instance != nullptr; }

    /** Sets a parameter by the name the host shows to a normalised value (hosts see only those). */
    void set (const juce::String& name, float value)
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (128) == name)
                return parameter->setValueNotifyingHost (value);
        ADD_FAILURE() << "no parameter named " << name;
    }

    void prepare() { instance->prepareToPlay (sampleRate, blockSize); }

    /** Plays the note for 0.3 s, releases it and lets it ring out; returns the held part (left). */
    std::vector<float> play (int note)
    {
        std::vector<float> held;
        juce::AudioBuffer<float> buffer (2, blockSize);
        const int heldBlocks = (int) (0.3 * sampleRate) / blockSize;
        for (int block = 0; block < heldBlocks + 20; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            if (block == heldBlocks)
                midi.addEvent (juce::MidiMessage::noteOff (1, note, 0.5f), 0);
            buffer.clear();
            instance->processBlock (buffer, midi);
            if (block < heldBlocks)
                held.insert (held.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return held;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

double noteFrequency (int note)
{
    return 440.0 * std::exp2 ((note - 69) / 12.0);
}

struct Heard
{
    bool layerA = false, layerB = false;
};

Heard listen (const std::vector<float>& held, int note)
{
    const auto steady = osmira::test::slice (held, (size_t) (0.05 * sampleRate), held.size());
    EXPECT_TRUE (osmira::test::isHealthy (steady));
    const auto fB = noteFrequency (note);
    const auto b = osmira::test::magnitudeAt (steady, sampleRate, fB);
    const auto a = osmira::test::magnitudeAt (steady, sampleRate, 2.0 * fB);
    const auto loudest = std::max (a, b);
    if (loudest < 1.0e-3)
        return {};
    return { a > 0.3 * loudest, b > 0.3 * loudest };
}
} // namespace

TEST (Vst3Hosting, BothLayersPlayInEveryLayerMode)
{
    struct Case
    {
        int layerMode;
        int note;
        bool aPlays, bPlays;
    };
    // Modes: 0 A, 1 B, 2 Stack, 3 Split at note 60 (below to A, from 60 on to B), 4 Alternate.
    const std::vector<std::vector<Case>> sequences {
        { { 0, 57, true, false } },
        { { 1, 57, false, true } },
        { { 2, 57, true, true } },
        { { 3, 59, true, false }, { 3, 60, false, true } },
        { { 4, 57, true, false }, { 4, 57, false, true }, { 4, 57, true, false } },
    };

    for (const auto& sequence : sequences)
    {
        HostedInstance host;
        ASSERT_TRUE (host.isLoaded());
        host.set ("Layer Mode", (float) sequence.front().layerMode / 4.0f);        // 0 .. 4
        host.set ("Keyboard Split Note", 60.0f / 127.0f);                          // 0 .. 127
        host.set ("Layer A Octave Transpose", 3.0f / 4.0f);                        // -2 .. 2: +1
        host.set ("Layer A Mixer Noise Level", 0.0f);
        host.set ("Layer B Mixer Noise Level", 0.0f);
        host.set ("Layer B Osc 1 Sawtooth", 0.0f);
        host.set ("Layer B Osc 1 Square", 1.0f);
        host.prepare();

        for (const auto& step : sequence)
        {
            const auto heard = listen (host.play (step.note), step.note);
            EXPECT_EQ (heard.layerA, step.aPlays) << "layer mode " << step.layerMode << ", note " << step.note;
            EXPECT_EQ (heard.layerB, step.bPlays) << "layer mode " << step.layerMode << ", note " << step.note;
        }
    }
}
