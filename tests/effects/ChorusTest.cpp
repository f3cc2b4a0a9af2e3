#include "EffectTestSupport.h"

#include "effects/Chorus.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct ChorusFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    static constexpr double sampleRate = 48000.0;

    /** Delay in ms of the chorus's delayed copy on the right output, for left-only impulses every 40 ms
        (after the 0.1 s mix fade-in), one value per impulse. */
    std::vector<double> measureTapDelays (double seconds)
    {
        osmira::dsp::Chorus chorus (parameters);
        chorus.prepare (makeSpec (sampleRate));
        const auto spacing = (int) (0.04 * sampleRate);
        const auto samples = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        for (int n = spacing * 4; n < samples - spacing; n += spacing)
            buffer.setSample (0, n, 1.0f);
        processAsEnabledSlot (chorus, buffer);

        // The right output's largest value after each impulse, skipping the first millisecond (dry
        // leakage through the filters); the oversampler round trip adds its latency to both paths.
        std::vector<double> delays;
        const auto latency = (double) chorus.getLatencySamples();
        for (int n = spacing * 4; n < samples - spacing; n += spacing)
        {
            const auto peak = peakIndex (buffer, 1, n + 48, n + spacing);
            delays.push_back ((peak - n - latency) / sampleRate * 1000.0);
        }
        return delays;
    }
};
} // namespace

TEST_F (ChorusFixture, TapsSitAtTheCentreDelay)
{
    parameters["ChorusMix"] = 1.0f;
    parameters["ChorusDpth"] = 0.0f; // 0.2 ms either side
    parameters["ChorusRate"] = 0.1f;
    for (const auto delay : measureTapDelays (1.0))
        EXPECT_NEAR (delay, 9.5, 0.25 + 1000.0 / sampleRate);
}

TEST_F (ChorusFixture, TapsSweepTwoMillisecondsEitherSideAtTheRate)
{
    parameters["ChorusMix"] = 1.0f;
    parameters["ChorusDpth"] = 1.0f; // 2 ms either side
    parameters["ChorusRate"] = 1.0f;
    const auto delays = measureTapDelays (2.2);
    const auto [lowest, highest] = std::minmax_element (delays.begin(), delays.end());
    const auto tolerance = 0.15 + 1000.0 / sampleRate;
    EXPECT_NEAR (*lowest, 7.5, tolerance);
    EXPECT_NEAR (*highest, 11.5, tolerance);

    // One triangle per second: delays one second apart match.
    const auto perSecond = (size_t) 25; // impulses 40 ms apart
    for (size_t i = 0; i + perSecond < delays.size(); ++i)
        EXPECT_NEAR (delays[i], delays[i + perSecond], 0.1) << i;
}

TEST_F (ChorusFixture, MixZeroPassesTheInputThroughTheOversampler)
{
    osmira::dsp::Chorus chorus (parameters);
    chorus.prepare (makeSpec (sampleRate));
    const auto input = makeSine (sampleRate, 440.0, 9600, 0.5f);
    auto output = input;
    processAsEnabledSlot (chorus, output);
    EXPECT_FALSE (chorus.getEngine().isActive());
    // Compare against the input delayed by the round trip's latency.
    const auto latency = chorus.getLatencySamples();
    double error = 0.0;
    for (int n = 4800; n < 9600; ++n)
    {
        const auto position = n - latency;
        const auto i = (int) std::floor (position);
        const auto f = position - (float) i;
        const auto expected = input.getSample (0, i) * (1.0f - f) + input.getSample (0, i + 1) * f;
        error += std::pow (output.getSample (0, n) - expected, 2.0);
    }
    EXPECT_LT (std::sqrt (error / 4800), 0.01 * rms (input, 0, 4800, 4800));
}

TEST_F (ChorusFixture, FullMixSetsTheEngineGains)
{
    parameters["ChorusMix"] = 1.0f;
    parameters["ChorusMode"] = 2.0f;
    osmira::dsp::Chorus chorus (parameters);
    chorus.prepare (makeSpec (sampleRate));
    auto buffer = makeSine (sampleRate, 220.0, 9600, 0.5f);
    processAsEnabledSlot (chorus, buffer);
    EXPECT_TRUE (chorus.getEngine().isActive());
    float peak = 0.0f;
    EXPECT_TRUE (isFiniteAndNormal (buffer, peak));
    EXPECT_GT (rms (buffer, 0, 4800, 4800), 0.1);
}
} // namespace osmira::dsp::test
