// The voice sections and the layer's effects reach the processor's output from the parameters, as a
// patch sets them: each case changes one thing and checks what a listener would notice.

#include "processor/PluginProcessor.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 256;

using Settings = std::map<juce::String, float>; // full parameter ids, plain values

/** Plays note 57 in layer A for `heldSeconds`, then lets it ring for `tailSeconds`; returns the left
    channel. The settings are made before prepareToPlay, so smoothed values start where they are set. */
std::vector<float> play (const Settings& settings, double heldSeconds = 0.5, double tailSeconds = 0.0)
{
    std::unique_ptr<PluginProcessor> processor (dynamic_cast<PluginProcessor*> (createPluginFilter()));
    auto& parameters = processor->getParameters();

    Settings all { { "L1MixerNoiseLevel", 0.0f } };
    for (const auto& [id, value] : settings)
        all[id] = value;
    for (const auto& [id, value] : all)
    {
        auto* parameter = parameters.getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    processor->setRateAndBufferSizeDetails (sampleRate, hostBlock);
    processor->prepareToPlay (sampleRate, hostBlock);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, hostBlock);
    const auto heldBlocks = (int) (heldSeconds * sampleRate) / hostBlock;
    const auto allBlocks = heldBlocks + (int) (tailSeconds * sampleRate) / hostBlock;
    for (int block = 0; block < allBlocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.8f), 0);
        if (block == heldBlocks)
            midi.addEvent (juce::MidiMessage::noteOff (1, 57, 0.5f), 0);
        buffer.clear();
        processor->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlock);
    }
    return out;
}

/** Amplitude sum of harmonics 8 to 16 over that of harmonics 1 to 4 of 220 Hz: how bright it sounds. */
double brightness (const std::vector<float>& x)
{
    double high = 0.0, low = 0.0;
    for (int h = 1; h <= 16; ++h)
        (h >= 8 ? high : low) += h <= 4 || h >= 8 ? osmira::test::magnitudeAt (x, sampleRate, 220.0 * h) : 0.0;
    return high / juce::jmax (1.0e-12, low);
}

std::vector<float> steadyPart (const std::vector<float>& x)
{
    return osmira::test::slice (x, (size_t) (0.2 * sampleRate), x.size());
}
} // namespace

TEST (PluginProcessorSound, OscillatorLevelsAndWaveSwitchesReachTheOutput)
{
    const auto saw = steadyPart (play ({}));
    const auto none = steadyPart (play ({ { "L1MixerOsc1Level", 0.0f } }));
    const auto second = steadyPart (play ({ { "L1MixerOsc1Level", 0.0f }, { "L1MixerOsc2Level", 1.0f },
                                            { "L1Osc2Sawtooth", 1.0f }, { "L1Osc2KeyboardTracking", 1.0f } }));

    ASSERT_TRUE (osmira::test::isHealthy (saw));
    EXPECT_GT (osmira::test::rms (saw), 0.01);
    EXPECT_LT (osmira::test::rms (none), 1.0e-4) << "oscillator 1 down and nothing else on";
    EXPECT_GT (osmira::test::rms (second), 0.5 * osmira::test::rms (saw)) << "oscillator 2 alone plays its saw";
}

TEST (PluginProcessorSound, NoiseMakesTheSoundAperiodic)
{
    const auto noisy = steadyPart (play ({ { "L1MixerOsc1Level", 0.0f }, { "L1MixerNoiseLevel", 1.0f } }));
    ASSERT_TRUE (osmira::test::isHealthy (noisy));
    EXPECT_GT (osmira::test::rms (noisy), 0.01);
    EXPECT_GT (osmira::test::periodicResidual (noisy, sampleRate / 220.0), 0.5) << "nothing repeats at the note's period";
}

TEST (PluginProcessorSound, EitherFilterModelDarkensTheSawAtALowCutoff)
{
    for (const auto model : { 0.0f, 1.0f })
    {
        const auto open = steadyPart (play ({ { "L1FilterRev", model } }));
        const auto closed = steadyPart (play ({ { "L1FilterRev", model }, { "L1FilterCutoff", 0.5f } }));
        ASSERT_TRUE (osmira::test::isHealthy (closed)) << "model " << model;
        EXPECT_GT (osmira::test::rms (closed), 1.0e-3) << "model " << model;
        EXPECT_LT (brightness (closed), 0.25 * brightness (open)) << "model " << model;
    }
}

TEST (PluginProcessorSound, AmplifierAttackAndReleaseShapeTheNote)
{
    // Attack and release at mid travel last well over a tenth of a second.
    const auto slow = play ({ { "L1AmplifierAttack", 0.6f }, { "L1AmplifierRelease", 0.6f } }, 1.0, 1.0);
    const auto fast = play ({}, 1.0, 1.0);
    const auto window = [] (const std::vector<float>& x, double from, double to)
    { return osmira::test::rms (osmira::test::slice (x, (size_t) (from * sampleRate), (size_t) (to * sampleRate))); };

    EXPECT_LT (window (slow, 0.0, 0.03), 0.5 * window (fast, 0.0, 0.03)) << "the slow attack starts quieter";
    EXPECT_GT (window (slow, 1.05, 1.1), 0.1 * window (slow, 0.9, 1.0)) << "the slow release still sounds";
    EXPECT_LT (window (fast, 1.05, 1.1), 1.0e-3 * window (fast, 0.9, 1.0)) << "the fast release has ended";
}

TEST (PluginProcessorSound, LayerDelayEchoesTheNoteAtItsTime)
{
    // A short note, then the echo a quarter of a second later, once (feedback 0).
    const auto out = play ({ { "FxDelayEnableA", 1.0f }, { "DelayLevel", 1.0f }, { "DelayTimeL", 0.25f },
                             { "DelayTimeR", 0.25f }, { "DelayFb", 0.0f } },
                           0.05, 0.6);
    const auto window = [&] (double from, double to)
    { return osmira::test::rms (osmira::test::slice (out, (size_t) (from * sampleRate), (size_t) (to * sampleRate))); };

    ASSERT_TRUE (osmira::test::isHealthy (out));
    EXPECT_LT (window (0.12, 0.24), 0.01 * window (0.0, 0.05)) << "silence between the note and its echo";
    EXPECT_GT (window (0.26, 0.3), 0.1 * window (0.0, 0.05)) << "the echo";
    EXPECT_LT (window (0.55, 0.65), 0.01 * window (0.0, 0.05)) << "no second echo";
}
