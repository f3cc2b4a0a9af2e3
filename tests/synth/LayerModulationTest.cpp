#include "LayerRig.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using osmira::synth::ModulationSource;
using osmira::test::LayerRig;

namespace
{
constexpr int windowLength = 480; // 10 ms at 48 kHz

/** RMS of consecutive 10 ms windows. */
std::vector<double> windowedRms (const std::vector<float>& x)
{
    std::vector<double> out;
    for (size_t start = 0; start + windowLength <= x.size(); start += windowLength)
        out.push_back (osmira::test::rms (osmira::test::slice (x, start, start + windowLength)));
    return out;
}

/** A saw through a half-closed filter whose cutoff the wheel may move by a square LFO of one beat
    (0.5 s at 120 BPM), with the LFO alone as the wheel's source. */
struct WheelToFilter
{
    explicit WheelToFilter (int wheel)
    {
        rig.set ("FilterCutoff", 0.35f);
        rig.set ("LfoSquare", 1.0f);
        rig.set ("LfoSync", 1.0f);
        rig.set ("LfoFrequency", 8.0f / 17.0f); // one beat
        rig.set ("LfoInitialAmount", 1.0f);
        rig.set ("WheelModSourceMix", 0.0f);
        rig.set ("WheelModFilter", 1.0f);
        rig.controller (1, wheel);
        rig.noteOn (48);
        rig.render (9600);
    }

    LayerRig rig;
};
} // namespace

TEST (LayerModulation, WheelAtFullSendsTheLfoToTheFilter)
{
    WheelToFilter still (0);
    WheelToFilter moving (127);

    // Without the wheel only the LFO amount's half of the level remains: a quarter of the depth.
    still.rig.set ("LfoInitialAmount", 0.0f);
    still.rig.render (4800);

    const auto quiet = windowedRms (still.rig.render (96000));
    const auto loud = windowedRms (moving.rig.render (96000));

    // Depth of the brightness at the LFO's rate (2 Hz), relative to the mean level.
    const auto depthAtLfoRate = [] (const std::vector<double>& w) {
        const std::vector<float> series (w.begin(), w.end());
        const auto mean = std::accumulate (w.begin(), w.end(), 0.0) / (double) w.size();
        return osmira::test::magnitudeAt (series, 48000.0 / windowLength, 2.0) / mean;
    };
    EXPECT_LT (depthAtLfoRate (quiet), 0.02);
    EXPECT_GT (depthAtLfoRate (loud), 0.3);

    // The brightness follows the LFO: it rises once per beat.
    const auto threshold = std::sqrt (*std::max_element (loud.begin(), loud.end()) * *std::min_element (loud.begin(), loud.end()));
    std::vector<size_t> rises;
    for (size_t i = 1; i < loud.size(); ++i)
        if (loud[i - 1] < threshold && loud[i] >= threshold)
            rises.push_back (i);

    ASSERT_GE (rises.size(), 3u);
    for (size_t k = 1; k < rises.size(); ++k)
        EXPECT_NEAR ((double) (rises[k] - rises[k - 1]) * windowLength, 24000.0, 2.0 * windowLength);
}

TEST (LayerModulation, VelocityAmountOpensTheFilterOfItsVoice)
{
    const auto levelAt = [] (float amount, int velocity7Bit) {
        LayerRig rig;
        rig.set ("FilterCutoff", 0.2f);
        rig.set ("VDAmFilterCutoff", amount);
        rig.event (juce::MidiMessage::noteOn (1, 48, (juce::uint8) velocity7Bit));
        const auto velocity = (float) velocity7Bit / 127.0f;
        rig.render (4800);
        const auto level = osmira::test::rms (rig.render (24000));

        // The voice that plays publishes its amounts for display, and clears them when it ends.
        const auto& readout = rig.model.parameters.getModulationReadout()[0];
        EXPECT_NEAR (readout[ModulationSource::filterCutoff].load(), amount * velocity, 1.0e-6f);
        rig.event (juce::MidiMessage::allNotesOff (1));
        rig.event (juce::MidiMessage::allSoundOff (1));
        rig.render (64);
        EXPECT_EQ (readout[ModulationSource::filterCutoff].load(), 0.0f);
        return level;
    };

    EXPECT_GT (levelAt (0.5f, 127), 1.3 * levelAt (0.5f, 25));
    EXPECT_NEAR (levelAt (0.0f, 127) / levelAt (0.0f, 25), 1.0, 0.05);
}

TEST (LayerModulation, AftertouchRaisesTheLayerLfoAmountAndRate)
{
    LayerRig rig;
    rig.set ("ADALfo", 0.5f);
    rig.set ("ADALfoFreq", 0.25f);
    rig.set ("LfoFrequency", 0.5f);
    rig.noteOn (60);
    rig.event (juce::MidiMessage::channelPressureChange (1, 127));
    rig.render (3200); // past the 50 ms aftertouch ramp

    auto& modulation = rig.synth.getModulation();
    const auto& readout = rig.model.parameters.getModulationReadout()[0];
    EXPECT_FLOAT_EQ (readout[ModulationSource::lfoAmount].load(), 0.5f);
    EXPECT_FLOAT_EQ (readout[ModulationSource::lfoFrequency].load(), 0.25f);
    EXPECT_NEAR (modulation.getLfo().getWheelModState().lfoAmount, 0.5f * 127.0f / 120.0f, 1.0e-5f);
    EXPECT_NEAR (modulation.getLfo().getRateValue(), 0.75f, 1.0e-5f);

    // An amount beyond the top is held at 1; the top 7/127 of the source mix's travel already give 1.
    rig.set ("LfoInitialAmount", 1.0f);
    rig.set ("WheelModSourceMix", 120.0f / 127.0f);
    rig.render (32);
    EXPECT_EQ (modulation.getLfo().getWheelModState().lfoAmount, 1.0f);
    EXPECT_NEAR (modulation.getLfo().getWheelModState().sourceMix, 1.0f, 1.0e-6f);
}

TEST (LayerModulation, TogglingSyncReappliesBothRatesInTheNewMode)
{
    LayerRig rig;
    rig.set ("LfoFrequency", 1.0f);
    rig.set ("LfoShRate", 1.0f);
    rig.render (32);

    auto& lfo = rig.synth.getModulation().getLfo();
    EXPECT_NEAR (lfo.getCycleLength(), 48000.0 / 28.0, 0.5);

    rig.set ("LfoSync", 1.0f);
    rig.render (32);
    EXPECT_DOUBLE_EQ (lfo.getCycleLength(), 3000.0); // 1/32 note at 120 BPM
    EXPECT_DOUBLE_EQ (lfo.getSampleAndHoldStepLength(), 3000.0);
}
