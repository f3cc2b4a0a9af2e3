/*
 * Checks the reverb effect through its parameters: how presets are applied, when the echo arrives,
 * how the tail decays and what the loop filter does to it. The preset tests change a property in
 * the instance settings and count the parameter writes that follow. The audio tests set the
 * parameters first, then build a prepared reverb with its level already settled, render blocks
 * through it and measure the wet part, found by taking the dry signal away from the output.
 */
#include "EffectTestSupport.h"

#include "effects/Reverb.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct ReverbFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    double sampleRate = 48000.0;

    // Set the parameters before calling this: ReverbLevel is read here once and handed over as the
    // target, so a later change to it does not pass through this helper.
    std::unique_ptr<Reverb> makeReverb (int channels = 2)
    {
        auto reverb = std::make_unique<Reverb> (parameters);
        reverb->prepare (makeSpec (sampleRate, channels));
        reverb->setBypassed (false);
        reverb->reset();
        reverb->setLevelTarget (parameters["ReverbLevel"]);
        // This reset has to come after setLevelTarget; the one above ran before the target was
        // known, and a level still gliding would blur the measured peaks and levels.
        reverb->reset(); // level at its target from the first sample
        return reverb;
    }

    juce::AudioBuffer<float> renderImpulseWet (Reverb& reverb, int samples)
    {
        auto buffer = makeImpulse (samples);
        renderInBlocks (buffer, [&] (const auto& context) { reverb.process (context); });
        // The dry impulse comes through at full height on sample 0, so taking 1 off leaves the wet
        // signal alone. Both channels are touched, so the reverb must be a stereo one.
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, 0, buffer.getSample (channel, 0) - 1.0f);
        return buffer;
    }
};

struct PresetCase
{
    const char* name;
    float predelay, size, decay, modFreq, modDepth, filter, level;
};

// The five built-in presets as the instrument defines them.
constexpr PresetCase presetTable[] = {
    { "Slapback", 0.07999999821186066f, 0.0f, 0.429999977350235f, 1.919999957084656f, 0.3499999940395355f, 0.2799999713897705f, 0.5f },
    { "Small", 0.0f, 0.199999988079071f, 0.3599999845027924f, 0.7099999785423279f, 0.2800000011920929f, -0.2800000309944153f, 0.5f },
    { "Medium", 0.07999999821186066f, 0.6100000143051147f, 0.449999988079071f, 1.409999966621399f, 0.25f, -0.4800000190734863f,
      0.4899999797344208f },
    { "Large", 0.09999999403953552f, 0.699999988079071f, 0.5899999737739563f, 1.079999923706055f, 0.2800000011920929f,
      0.2099999189376831f, 0.4799999892711639f },
    { "Huge", 0.01999999955296516f, 0.3499999940395355f, 0.9799999594688416f, 2.43999981880188f, 0.1499999910593033f,
      -0.2100000381469727f, 0.5099999904632568f },
};
} // namespace

TEST_F (ReverbFixture, ChoosingEachPresetSetsItsSevenValues)
{
    // The choice starts at -1, outside the table, so the first real choice in the loop counts as a
    // change.
    parameters.instanceSettings.setProperty ("reverbPreset", -1, nullptr);
    Reverb reverb (parameters);
    EXPECT_EQ (parameters.setCount, 0); // attaching applies nothing

    // Each step picks an index different from the one before, which matters because a property set
    // to its present value notifies nobody.
    for (int index = 4; index >= 0; --index)
    {
        const auto& expected = presetTable[index];
        parameters.instanceSettings.setProperty ("reverbPreset", index, nullptr);
        EXPECT_FLOAT_EQ (parameters["ReverbPredelay"], expected.predelay) << expected.name;
        EXPECT_FLOAT_EQ (parameters["ReverbSize"], expected.size) << expected.name;
        EXPECT_FLOAT_EQ (parameters["ReverbDecay"], expected.decay) << expected.name;
        EXPECT_FLOAT_EQ (parameters["ReverbModFreq"], expected.modFreq) << expected.name;
        EXPECT_FLOAT_EQ (parameters["ReverbModDpth"], expected.modDepth) << expected.name;
        EXPECT_FLOAT_EQ (parameters["ReverbFilter"], expected.filter) << expected.name;
        EXPECT_FLOAT_EQ (parameters["ReverbLevel"], expected.level) << expected.name;

        const auto& tree = reverb.getPreset (index);
        EXPECT_TRUE (tree.hasType ("savedParams"));
        EXPECT_EQ (tree.getNumChildren(), 7);
        EXPECT_EQ (tree.getChild (0)["id"].toString(), "ReverbPredelay");
    }
}

TEST_F (ReverbFixture, LoadingFlagAndUnchangedChoiceApplyNothing)
{
    Reverb reverb (parameters);
    parameters.instanceSettings.setProperty ("reverbPreset", 2, nullptr);
    const auto afterFirst = parameters.setCount;
    EXPECT_EQ (afterFirst, 7);

    // Writing through the index operator does not raise setCount, so the counter still shows
    // preset writes alone.
    parameters["ReverbDecay"] = 0.123f; // edited after the choice
    // Choosing 2 again is no change, so the edited 0.123 must survive instead of being overwritten
    // by the preset's decay.
    parameters.instanceSettings.setProperty ("reverbPreset", 2, nullptr);
    EXPECT_EQ (parameters.setCount, afterFirst);
    EXPECT_FLOAT_EQ (parameters["ReverbDecay"], 0.123f);

    reverb.setLoading (true);
    // This is a real change from 2 to 4, so the loading flag alone holds the preset back.
    parameters.instanceSettings.setProperty ("reverbPreset", 4, nullptr);
    EXPECT_EQ (parameters.setCount, afterFirst);
    reverb.setLoading (false);

    parameters.instanceSettings.setProperty ("reverbPreset", 7, nullptr); // no such preset
    EXPECT_EQ (parameters.setCount, afterFirst);
}

TEST_F (ReverbFixture, PreDelayAddsItsSamples)
{
    parameters["ReverbLevel"] = 1.0f;
    const auto withoutPreDelay = [&]
    {
        auto reverb = makeReverb();
        const auto wet = renderImpulseWet (*reverb, 8000);
        return peakIndex (wet, 0, 1, 8000);
    }();
    parameters["ReverbPredelay"] = 0.1f;
    auto reverb = makeReverb();
    const auto wet = renderImpulseWet (*reverb, 8000);
    // Both searches start at sample 1, past the dry impulse, and their difference cancels the
    // reverb's own delay: 0.1 s * 48000 = 4800 samples.
    EXPECT_EQ (peakIndex (wet, 0, 1, 8000) - withoutPreDelay, 4800);
    // The wet signal cannot arrive before the pre-delay is over, so this stretch must be exactly
    // zero, not merely quiet.
    EXPECT_EQ (rms (wet, 0, 1, 4800), 0.0);
}

TEST_F (ReverbFixture, DecayZeroGivesOneEchoWithoutTail)
{
    parameters["ReverbLevel"] = 1.0f;
    auto reverb = makeReverb();
    const auto wet = renderImpulseWet (*reverb, 4800);
    // Line 0 is 7 ms long, less the left channel's 0.5 ms bias: 312 samples at 48 kHz.
    EXPECT_NEAR (peakIndex (wet, 0, 1, 4800), 312, 1);
    // Only the 20 Hz high-pass's slow settling remains after the echo.
    EXPECT_LT (rms (wet, 0, 1000, 3800), 5e-4);
}

TEST_F (ReverbFixture, MaximumDecayStaysBoundedFor60Seconds)
{
    for (const auto& [id, value] : { std::pair { "ReverbLevel", 1.0f }, { "ReverbDecay", 1.0f }, { "ReverbSize", 1.0f },
                                     { "ReverbModDpth", 1.0f }, { "ReverbModFreq", 5.0f } })
        parameters[id] = value;
    auto reverb = makeReverb (1); // one channel keeps a minute of audio quick to render

    // A tenth of a second of full-scale tone fills the loop; everything after it is silence, so
    // what is measured is the feedback alone.
    auto burst = makeSine (sampleRate, 330.0, 4800, 1.0f, 1);
    renderInBlocks (burst, [&] (const auto& context) { reverb->process (context); });
    juce::AudioBuffer<float> block (1, 48000);
    float peak = 0.0f;
    double lastRms = 0.0;
    for (int second = 0; second < 60; ++second)
    {
        // The block still holds the last second's output, which would be fed in again as input
        // without this clear.
        block.clear();
        renderInBlocks (block, [&] (const auto& context) { reverb->process (context); });
        ASSERT_TRUE (isFiniteAndNormal (block, peak)) << "second " << second;
        ASSERT_LT (peak, 10.0f) << "second " << second;
        lastRms = rms (block, 0, 0, 48000);
    }
    EXPECT_GT (lastRms, 0.0); // still ringing at full decay, yet bounded
}

TEST_F (ReverbFixture, FilterMinusOneAlmostSilencesTheWetSignal)
{
    parameters["ReverbLevel"] = 1.0f;
    parameters["ReverbDecay"] = 0.5f;
    // Returns the wet level as a share of the dry level. Each call builds a new reverb, so no tail
    // from the previous filter setting leaks into the next measurement.
    const auto wetLevel = [&] (float filter)
    {
        parameters["ReverbFilter"] = filter;
        auto reverb = makeReverb();
        auto buffer = makeSine (sampleRate, 1000.0, 48000);
        const auto dry = buffer;
        renderInBlocks (buffer, [&] (const auto& context) { reverb->process (context); });
        double wet = 0.0;
        // Only the second half is summed, which leaves the first half second for the loop to
        // settle.
        for (int n = 24000; n < 48000; ++n)
            wet += std::pow (buffer.getSample (0, n) - dry.getSample (0, n), 2.0);
        return std::sqrt (wet / 24000) / rms (dry, 0, 24000, 24000);
    };
    // The loop's low-pass at 20 Hz leaves a 1 kHz tone some 35 dB down; open, it is far louder.
    const auto closed = wetLevel (-1.0f);
    // A share of 0.03 is about 30 dB down, which leaves some margin above the expected 35 dB.
    EXPECT_LT (closed, 0.03);
    EXPECT_GT (wetLevel (0.0f), 10.0 * closed);
}
} // namespace osmira::dsp::test
