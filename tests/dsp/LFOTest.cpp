#include "dsp/LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using osmira::dsp::DawSyncHandler;
using osmira::dsp::LFO;
using osmira::dsp::WheelDestination;

namespace
{
constexpr int lfoBlockSize = 32;

/** One layer LFO prepared for 32-sample sub-blocks, with helpers that render it like the layer does. */
struct LfoFixture : ::testing::Test
{
    DawSyncHandler tempo;
    LFO lfo { tempo };

    void prepare (double sampleRate) { lfo.prepare (sampleRate, lfoBlockSize); }

    /** Renders the given number of samples in sub-blocks and calls visit (sampleIndex, value). */
    template <typename Visit>
    void run (long long numSamples, Visit&& visit)
    {
        long long done = 0;
        while (done < numSamples)
        {
            const auto n = (int) std::min<long long> (lfoBlockSize, numSamples - done);
            lfo.render (n);
            for (int i = 0; i < n; ++i)
                visit (done + i, lfo.getBuffer()[i]);
            done += n;
        }
    }

    std::vector<float> renderVector (int numSamples)
    {
        std::vector<float> out;
        out.reserve ((size_t) numSamples);
        run (numSamples, [&] (long long, float v) { out.push_back (v); });
        return out;
    }

    /** Sample positions where the square wave alone (0 .. 2) rises through 1. */
    std::vector<long long> risingEdges (long long numSamples)
    {
        std::vector<long long> edges;
        float previous = lfo.getOutput();
        run (numSamples, [&] (long long index, float v) {
            if (previous < 1.0f && v >= 1.0f)
                edges.push_back (index);
            previous = v;
        });
        return edges;
    }

    void squareOnly()
    {
        lfo.setSawMode (LFO::sawOff);
        lfo.setTriangle (false);
        lfo.setSquare (true);
        lfo.setSampleAndHold (false);
    }
};
} // namespace

TEST_F (LfoFixture, SyncedRatesAt120BpmSpan384000To3000SamplesPerCycle)
{
    prepare (48000.0);
    squareOnly();
    lfo.setSync (true);

    struct Case { float position; double samplesPerCycle; };
    for (const auto c : { Case { 0.0f, 384000.0 }, Case { 1.0f, 3000.0 } })
    {
        lfo.setFrequency (c.position, true);
        EXPECT_DOUBLE_EQ (lfo.getCycleLength(), c.samplesPerCycle);

        const auto edges = risingEdges ((long long) (c.samplesPerCycle * 3.5));
        ASSERT_GE (edges.size(), 3u);
        for (size_t i = 1; i < edges.size(); ++i)
            EXPECT_NEAR ((double) (edges[i] - edges[i - 1]), c.samplesPerCycle, 1.0) << "position " << c.position;
    }
}

TEST_F (LfoFixture, SyncedRateFollowsTheHostTempo)
{
    prepare (48000.0);
    lfo.setSync (true);
    lfo.setFrequency (8.0f / 17.0f, true); // the 1 beat entry

    EXPECT_DOUBLE_EQ (lfo.getCycleLength(), 24000.0); // one beat at 120 BPM
    tempo.setTempo (60.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (lfo.getCycleLength(), 48000.0);
}

TEST_F (LfoFixture, FreeRateEndsAre0Point04762And28Hertz)
{
    constexpr double sampleRate = 48000.0;
    prepare (sampleRate);
    squareOnly();

    struct Case { float position; double hertz; double seconds; };
    for (const auto c : { Case { 0.0f, 0.04762, 70.0 }, Case { 1.0f, 28.0, 10.0 } })
    {
        lfo.setFrequency (c.position, true);
        const auto edges = risingEdges ((long long) (c.seconds * sampleRate));
        ASSERT_GE (edges.size(), 3u);
        const auto cycles = (double) (edges.size() - 1);
        const auto measured = cycles * sampleRate / (double) (edges.back() - edges.front());
        EXPECT_NEAR (measured, c.hertz, c.hertz * 1.0e-4) << "position " << c.position;
    }
}

TEST_F (LfoFixture, SyncedPhaseDoesNotDriftOverTenMinutes)
{
    // 1/16 note at 123 BPM and 44.1 kHz: 5378.05 samples, not a whole number of samples.
    constexpr double sampleRate = 44100.0;
    tempo.setTempo (123.0, juce::sendNotificationSync);
    prepare (sampleRate);
    squareOnly();
    lfo.setSync (true);
    lfo.setFrequency (14.0f / 17.0f, true); // 0.25 beats
    const auto cycle = 60.0 / 123.0 * 0.25 * sampleRate;
    ASSERT_NEAR (lfo.getCycleLength(), cycle, 1.0e-9);

    const auto edges = risingEdges ((long long) (600.0 * sampleRate));
    ASSERT_GT (edges.size(), 1000u);

    // Every edge lies where the host's beat grid puts it (within one sample), the last as well as the first.
    const auto offset = (double) edges.front();
    double worst = 0.0;
    for (size_t k = 0; k < edges.size(); ++k)
        worst = std::max (worst, std::abs ((double) edges[k] - (offset + (double) k * cycle)));
    EXPECT_LE (worst, 1.0);
}

TEST_F (LfoFixture, WavesSpanTheirRanges)
{
    prepare (48000.0);
    lfo.setFrequency (1.0f, true);

    struct Case { int saw; bool triangle, square; float low, high; };
    const Case cases[] = {
        { LFO::sawRising, false, false, 0.0f, 2.0f },
        { LFO::sawFalling, false, false, -1.0f, 1.0f },
        { LFO::sawOff, true, false, -1.0f, 1.0f },
        { LFO::sawOff, false, true, 0.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        // The waves' table values, without smoothing.
        float low = 1.0e9f, high = -1.0e9f;
        lfo.setSawMode (c.saw);
        lfo.setTriangle (c.triangle);
        lfo.setSquare (c.square);
        for (int k = 0; k < LFO::tableSize; ++k)
        {
            low = std::min (low, lfo.getValue (k));
            high = std::max (high, lfo.getValue (k));
        }
        EXPECT_NEAR (low, c.low, 1.0e-4f);
        EXPECT_NEAR (high, c.high, 1.0e-4f);
    }

    // Saw and square together add up.
    lfo.setSawMode (LFO::sawRising);
    lfo.setSquare (true);
    EXPECT_FLOAT_EQ (lfo.getValue (16384), 0.5f + 2.0f);
    EXPECT_FLOAT_EQ (lfo.getValue (49152), 1.5f);
}

TEST_F (LfoFixture, OutputGlidesToZeroByAnEighthPerSampleWhenAllWavesAreOff)
{
    prepare (48000.0);
    squareOnly();
    lfo.setFrequency (0.0f, true);
    renderVector (4000); // square high: the output settles at 2

    ASSERT_NEAR (lfo.getOutput(), 2.0f, 1.0e-5f);
    lfo.setSquare (false);
    const auto out = renderVector (800);
    EXPECT_NEAR (out[0], 2.0f * 0.875f, 1.0e-5f);
    EXPECT_NEAR (out[9], 2.0f * std::pow (0.875f, 10.0f), 1.0e-5f);
    EXPECT_EQ (out.back(), 0.0f);
    for (auto v : out)
        EXPECT_TRUE (v == 0.0f || std::abs (v) >= 1.0e-30f) << "denormal output";
}

TEST_F (LfoFixture, SampleAndHoldStepsAtItsOwnRate)
{
    prepare (48000.0);
    lfo.setSawMode (LFO::sawRising);
    lfo.setFrequency (0.5f, true);
    lfo.setSync (true);
    lfo.setSampleAndHoldRate (1.0f, true); // 1/32 note at 120 BPM: 3000 samples
    lfo.setSampleAndHold (true);
    ASSERT_DOUBLE_EQ (lfo.getSampleAndHoldStepLength(), 3000.0);

    const auto out = renderVector (30000);
    std::vector<size_t> changes;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1])
            changes.push_back (i);

    ASSERT_GE (changes.size(), 8u);
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_EQ (changes[k] - changes[k - 1], 3000u);

    // Without sample and hold the rising saw moves every sample.
    lfo.setSampleAndHold (false);
    const auto free = renderVector (100);
    for (size_t i = 1; i < free.size(); ++i)
        EXPECT_NE (free[i], free[i - 1]);
}

TEST_F (LfoFixture, ACycleShorterThanOneSampleIsOneSample)
{
    prepare (1000.0); // 28 Hz would still be 35 samples; a tiny rate needs a tiny sample rate
    lfo.setSync (true);
    tempo.setTempo (999.0, juce::sendNotificationSync);
    lfo.setFrequency (1.0f, true); // 0.125 beats at 999 BPM and 1 kHz: 7.5 samples
    EXPECT_NEAR (lfo.getCycleLength(), 60.0 / 999.0 * 0.125 * 1000.0, 1.0e-9);

    lfo.prepare (10.0, lfoBlockSize);
    EXPECT_DOUBLE_EQ (lfo.getCycleLength(), 1.0);
    lfo.setSquare (true);
    for (auto v : renderVector (64))
        EXPECT_TRUE (std::isfinite (v));
}

TEST_F (LfoFixture, WheelModulationMixesLfoAndNoiseByTheWheelLevelSquared)
{
    prepare (48000.0);
    squareOnly();
    lfo.setFrequency (0.0f, true);
    renderVector (4000);
    lfo.render (lfoBlockSize); // a full block at the square's top: 2

    auto& state = lfo.getWheelModState();
    state.modWheel = 1.0f;
    state.lfoAmount = 0.0f;

    // Switched off: nothing, and the shared noise does not move.
    EXPECT_EQ (lfo.getWheelModulation (WheelDestination::filter, 0), 0.0f);
    EXPECT_EQ (state.s4, 0.0f);

    state.enabled[(size_t) WheelDestination::filter] = true;
    EXPECT_TRUE (lfo.isWheelModulationEnabled (WheelDestination::filter));
    EXPECT_FALSE (lfo.isWheelModulationEnabled (WheelDestination::oscillator1Frequency));
    EXPECT_NEAR (lfo.getWheelModulation (WheelDestination::filter, 5), 2.0f * 0.25f, 1.0e-5f); // level 0.5

    state.lfoAmount = 1.0f;
    EXPECT_NEAR (lfo.getWheelModulation (WheelDestination::filter, 5), 2.0f, 1.0e-5f);

    // Noise only: bounded by the span, and the four smoothers move.
    state.sourceMix = 1.0f;
    float largest = 0.0f;
    for (int i = 0; i < 48000; ++i)
        largest = std::max (largest, std::abs (lfo.getWheelModulation (WheelDestination::filter, i % lfoBlockSize)));
    EXPECT_GT (largest, 0.01f);
    EXPECT_LT (largest, 6.1f);
    EXPECT_NE (state.s1, 0.0f);
}

// A reader's whole sub-block at once gives bit for bit what its per-sample calls gave, in their order
// (first destination, then second, at each position), and leaves the shared noise in the same state;
// positions past either end of the buffer read its nearest value, as the per-sample calls do.
TEST_F (LfoFixture, FilledWheelModulationEqualsThePerSampleCalls)
{
    prepare (48000.0);
    lfo.setTriangle (true);
    lfo.setFrequency (0.8f, true);
    lfo.render (lfoBlockSize);

    struct Case
    {
        bool first, second;
        int start, n;
    };
    for (const auto c : { Case { true, true, 3, 24 }, Case { true, false, 3, 24 }, Case { false, true, 3, 24 },
                          Case { true, true, 0, lfoBlockSize }, Case { true, false, 20, 100 }, Case { true, true, -5, 10 },
                          Case { false, true, 31, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.first << c.second << " start " << c.start << " n " << c.n);
        auto& state = lfo.getWheelModState();
        state.modWheel = 0.7f;
        state.lfoAmount = 0.4f;
        state.sourceMix = 0.35f;
        state.enabled = {};
        state.enabled[(size_t) WheelDestination::oscillator1Frequency] = c.first;
        state.enabled[(size_t) WheelDestination::oscillator1PulseWidth] = c.second;
        const auto noiseBefore = state;

        const int start = c.start, n = c.n;
        const auto probe = c.first ? WheelDestination::oscillator1Frequency : WheelDestination::oscillator1PulseWidth;
        lfo.setRandomSeed (1234);
        std::vector<float> calledFirst (n), calledSecond (n);
        for (int k = 0; k < n; ++k)
        {
            if (c.first)
                calledFirst[(size_t) k] = lfo.getWheelModulation (WheelDestination::oscillator1Frequency, start + k);
            if (c.second)
                calledSecond[(size_t) k] = lfo.getWheelModulation (WheelDestination::oscillator1PulseWidth, start + k);
        }
        const auto noiseAfterCalls = state;
        const auto nextAfterCalls = lfo.getWheelModulation (probe, start);

        state = noiseBefore;
        lfo.setRandomSeed (1234);
        std::vector<float> filledFirst (n), filledSecond (n);
        lfo.fillWheelModulation (WheelDestination::oscillator1Frequency, WheelDestination::oscillator1PulseWidth, start, n,
                                 filledFirst.data(), filledSecond.data());

        EXPECT_EQ (filledFirst, calledFirst);
        EXPECT_EQ (filledSecond, calledSecond);
        EXPECT_EQ (state.s1, noiseAfterCalls.s1);
        EXPECT_EQ (state.s4, noiseAfterCalls.s4);
        EXPECT_NE (state.s4, noiseBefore.s4);
        EXPECT_EQ (lfo.getWheelModulation (probe, start), nextAfterCalls); // the random source moved on as far
    }
}
