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

struct Played
{
    std::vector<float> output;
    bool layerPlays[2] {};
};

/** Plays note 69 for half a second through the processor (host blocks of 512) with "soloedLayer" and
    "LayerMode" set; returns the left output and whether each layer's first voice plays the note. */
Played playThroughProcessor (int soloedLayer, int layerMode)
{
    std::unique_ptr<PluginProcessor> processor (dynamic_cast<PluginProcessor*> (createPluginFilter()));
    processor->getInstanceSettings().getTree().setProperty ("soloedLayer", soloedLayer, nullptr);
    auto* mode = processor->getParameters().getParameter ("LayerMode");
    mode->setValueNotifyingHost (mode->convertTo0to1 ((float) layerMode));
    for (const auto* noise : { "L1MixerNoiseLevel", "L2MixerNoiseLevel" }) // oscillators alone
        processor->getParameters().getParameter (noise)->setValueNotifyingHost (0.0f);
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

    Played played { out, {} };
    played.layerPlays[0] = processor->getSynth (osmira::Enums::layerA).getLayerVoice (0).getCurrentlyPlayingNote() == 69;
    played.layerPlays[1] = processor->getSynth (osmira::Enums::layerB).getLayerVoice (0).getCurrentlyPlayingNote() == 69;
    return played;
}
} // namespace

// Layer mode A with layer A soloed, mode B with layer B soloed, and Stack with no solo: the note sounds
// at its pitch each time (stacked, the two layers' oscillators start at their own phases, so the sum is
// checked for its period rather than its zero crossings).
TEST (PluginProcessorLayers, ANoteSoundsAtItsPitchInEachLayerAndStacked)
{
    struct Case
    {
        int solo, layerMode;
        bool aPlays, bPlays;
    };
    const Case cases[] { { 1, 0, true, false }, { 2, 1, false, true }, { 0, 2, true, true } };
    double level[3] {};
    for (const auto& c : cases)
    {
        const auto solo = c.solo;
        const auto played = playThroughProcessor (c.solo, c.layerMode);
        const auto& out = played.output;
        EXPECT_TRUE (played.layerPlays[0] || ! c.aPlays) << "solo " << solo;
        EXPECT_TRUE (played.layerPlays[1] || ! c.bPlays) << "solo " << solo;
        const auto steady = osmira::test::slice (out, 4800, out.size());
        ASSERT_TRUE (osmira::test::isHealthy (out)) << "solo " << solo;
        const auto f = voiceZeroFrequency (69.0);
        if (solo != 0)
            EXPECT_NEAR (osmira::test::measureFrequency (steady, 48000.0), f, 0.1) << "solo " << solo;
        EXPECT_LT (osmira::test::periodicResidual (steady, 48000.0 / f), 0.1) << "solo " << solo;
        // A semitone away the residual is large whatever the layers' random start phases (at 3 % it
        // sat near 0.3 for some phase pairs, too close to tell a wrong pitch from a right one).
        EXPECT_GT (osmira::test::periodicResidual (steady, 48000.0 / (f * std::exp2 (1.0 / 12.0))), 0.3) << "solo " << solo;
        level[solo] = osmira::test::rms (steady);
        EXPECT_GT (level[solo], 0.01) << "solo " << solo;
    }

    EXPECT_NEAR (level[1], level[2], 0.05 * level[1]) << "both layers play the default sound alike";
}
