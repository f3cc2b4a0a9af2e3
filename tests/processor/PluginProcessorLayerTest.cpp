#include "processor/PluginProcessor.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
/** Oscillator 1's frequency for a note on voice 0 (the tuning law with that voice's detune of 0.034
    semitones, reference 440 Hz). */
double voiceZeroFrequency (double note)
{
    const auto stretched = note + 2.0 * std::pow (note / 127.0 - 0.5, 2.0);
    return 440.0 * std::exp2 ((stretched + 0.034 - 69.0) / 12.0);
}

/** RMS of the difference between the signal and itself delayed by a (fractional) period, relative to its
    RMS: near 0 for a signal periodic at that period, whatever the mix of phases in it. */
double periodicResidual (const std::vector<float>& x, double period)
{
    const auto whole = (size_t) period;
    const auto fraction = period - (double) whole;
    double difference = 0.0, energy = 0.0;
    for (size_t i = whole + 1; i < x.size(); ++i)
    {
        const auto delayed = (1.0 - fraction) * x[i - whole] + fraction * x[i - whole - 1];
        difference += (x[i] - delayed) * (x[i] - delayed);
        energy += (double) x[i] * x[i];
    }
    return energy > 0.0 ? std::sqrt (difference / energy) : 1.0;
}

/** Plays note 69 for half a second through the processor (host blocks of 512) with "soloedLayer" set,
    and returns the left output. */
std::vector<float> playThroughProcessor (int soloedLayer)
{
    std::unique_ptr<PluginProcessor> processor (dynamic_cast<PluginProcessor*> (createPluginFilter()));
    processor->getInstanceSettings().getTree().setProperty ("soloedLayer", soloedLayer, nullptr);
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 48; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.8f), 0);
        buffer.clear();
        processor->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return out;
}
} // namespace

// "soloedLayer" 1 hears layer A alone, 2 layer B alone, 0 both layers stacked on the same keys.
TEST (PluginProcessorLayers, ANoteSoundsAtItsPitchInEachLayerAndStacked)
{
    double level[3] {};
    for (const int solo : { 1, 2, 0 })
    {
        const auto out = playThroughProcessor (solo);
        const auto steady = osmira::test::slice (out, 4800, out.size());
        ASSERT_TRUE (osmira::test::isHealthy (out)) << "solo " << solo;
        const auto f = voiceZeroFrequency (69.0);
        if (solo != 0)
            EXPECT_NEAR (osmira::test::measureFrequency (steady, 48000.0), f, 0.1) << "solo " << solo;
        EXPECT_LT (periodicResidual (steady, 48000.0 / f), 0.1) << "solo " << solo;
        EXPECT_GT (periodicResidual (steady, 48000.0 / (f * 1.03)), 0.3) << "solo " << solo;
        level[solo] = osmira::test::rms (steady);
        EXPECT_GT (level[solo], 0.01) << "solo " << solo;
    }

    EXPECT_NEAR (level[1], level[2], 0.05 * level[1]) << "both layers play the default sound alike";
    EXPECT_GT (level[0], 1.5 * level[1]) << "stacked, both layers sound";
}
