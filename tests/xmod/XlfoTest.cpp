/*
 * Drives one Xlfo by hand at 48 kHz and checks its cycle length, range, polarity, retrigger, hold,
 * noise, amount and display output. Each test sets up a fixture, changes settings through the
 * setters, then pulls values with run, which returns one float for a whole block. Timing is
 * measured from blocks of one sample, the rest mostly from blocks of 32. Where output alone would
 * not explain a result, the tests read the core's phase, type or value and the fade's gain.
 */
#include "dsp/DawSyncHandler.h"
#include "xmod/LfoCore.h"
#include "xmod/Xlfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace osmira::xmod;

namespace
{
constexpr float xlfoRate = 48000.0f;
constexpr int xlfoBlockSize = 32;

// The order is the contract: these values are the shape indices given to setShape and codeOfShape,
// so 0 to 7 are valid and 8 is the first index past the list.
enum Shape { sineShape, triangleShape, rampUp, rampDown, squareShape, unipolarSquare, brownNoise, randomSine };

/** An Xlfo driven directly, outside the parameter model. */
struct LfoFixture
{
    // Declared before lfo, which is constructed from it and so must also be destroyed first.
    osmira::dsp::DawSyncHandler tempo;
    Xlfo lfo { tempo };

    explicit LfoFixture (int shape = sineShape, float ratePosition = 0.5f)
    {
        lfo.setSampleRate (xlfoRate);
        lfo.setShape (shape);
        lfo.setRate (ratePosition);
        lfo.setAmount (1.0f);
    }

    // The destructor body runs while both members still exist, so tempo drops its pointer to lfo
    // before lfo is destroyed.
    ~LfoFixture() { tempo.removeListener (&lfo); }

    // Calls run once per block, so the result has one value per block; pass a block size of 1 to
    // get per-sample output.
    std::vector<float> render (int blocks, int samplesPerBlock = xlfoBlockSize)
    {
        std::vector<float> out;
        for (int i = 0; i < blocks; ++i)
            out.push_back (lfo.run (samplesPerBlock));
        return out;
    }
};

/** The mean cycle length in seconds between rising zero crossings of per-sample output. */
double measureCycle (const std::vector<float>& values, double samplesPerValue)
{
    std::vector<double> crossings;
    // A straight line between the two samples places the crossing between them: -0.25 followed by
    // 0.75 gives i - 1 + 0.25. The strict test on the left and the inclusive one on the right
    // count a sample of exactly zero once and keep the divisor from being zero.
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i - 1] < 0.0f && values[i] >= 0.0f)
            crossings.push_back ((double) i - 1.0 + values[i - 1] / (double) (values[i - 1] - values[i]));

    // One crossing spans no cycle; the 0.0 returned then fails the callers' comparisons.
    if (crossings.size() < 2)
        return 0.0;

    return (crossings.back() - crossings.front()) / (double) (crossings.size() - 1) * samplesPerValue / xlfoRate;
}
} // namespace

TEST (Xlfo, FreeRateHalfGivesACycleOfAboutOneSecond)
{
    LfoFixture f;
    const auto cycle = measureCycle (f.render (48000 * 4, 1), 1.0);
    // The square root of 16389.244 is about 128.02, and 128.02 times 0.00781 is about 0.99984 s,
    // the cycle that later tests use for rate position 0.5.
    EXPECT_NEAR (cycle, 0.00781 * std::sqrt (16389.244), 1.0e-4);
    EXPECT_NEAR (cycle, 0.99984, 2.0e-4);
}

TEST (Xlfo, SyncedQuarterFollowsTheTempo)
{
    LfoFixture f;
    f.lfo.setSync (true);
    const auto oneBeat = Xlfo::Ranges::Rate::toNormalised (1.0f, true);
    f.lfo.setRate (oneBeat);
    EXPECT_NEAR (f.lfo.getCore().getCycleTime(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (measureCycle (f.render (48000 * 2, 1), 1.0), 0.5, 1.0e-4);

    // The synchronous notification has finished before the rate is applied again; one beat at 60
    // BPM then lasts 60 / 60 = 1 s.
    f.tempo.setTempo (60.0, juce::sendNotificationSync);
    f.lfo.setRate (oneBeat);
    EXPECT_NEAR (f.lfo.getCore().getCycleTime(), 1.0f, 1.0e-6f);
}

TEST (Xlfo, EveryShapeStaysInItsRangeWithItsPolarity)
{
    struct Case { int shape; float low; float high; bool reachesBothEnds; };
    const Case cases[] {
        { sineShape, -1.0f, 1.0f, true },
        { triangleShape, -1.0f, 1.0f, true },
        { rampUp, -1.0f, 1.0f, true },
        { rampDown, -1.0f, 1.0f, true },
        { squareShape, -1.0f, 1.0f, true },
        { unipolarSquare, 0.0f, 1.0f, true },
        { brownNoise, -1.0f, 1.0f, false },
        { randomSine, -1.0f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        LfoFixture f (c.shape, 0.3f);
        const auto values = f.render (48000 * 3 / xlfoBlockSize);
        const auto [low, high] = std::minmax_element (values.begin(), values.end());
        EXPECT_GE (*low, c.low) << c.shape;
        EXPECT_LE (*high, c.high) << c.shape;
        EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); })) << c.shape;

        if (c.reachesBothEnds)
        {
            // The 0.1 margin is there because one value per 32 samples can step over the exact
            // peak. For the unipolar square it means below 0.1 and above 0.9.
            EXPECT_LT (*low, c.low + 0.1f) << c.shape;
            EXPECT_GT (*high, c.high - 0.1f) << c.shape;
        }
        else
        {
            EXPECT_GT (*high - *low, 0.01f) << c.shape; // the noise moves
        }
    }
}

TEST (Xlfo, RampDownIsRampUpWithItsSignFlippedAndKeepsThePhase)
{
    LfoFixture f (rampUp);
    const auto up = f.render (100);
    const auto phase = f.lfo.getCore().getPhase();
    f.lfo.setShape (rampDown);
    EXPECT_EQ (f.lfo.getCore().getPhase(), phase);
    EXPECT_EQ (f.lfo.getPolarity(), -1.0f);
    // A ramp climbs 2 per cycle, so one more block adds 2 * 32 / 48000 / 0.99984, about 0.00133,
    // to the last rising value before the sign flips.
    EXPECT_NEAR (f.lfo.run (xlfoBlockSize), -(up.back() + 2.0f * xlfoBlockSize / xlfoRate / 0.99984f), 1.0e-3f);

    const auto before = f.lfo.getCore().getPhase();
    f.lfo.setShape (squareShape);
    EXPECT_EQ (f.lfo.getCore().getPhase(), before);
    EXPECT_EQ (f.lfo.getPolarity(), 1.0f);
}

TEST (Xlfo, RetriggerJumpsToThePhaseAndTheIntroRampsInFiveSamples)
{
    LfoFixture f;
    f.lfo.setRetrigger (true);
    f.lfo.setPhase (0.25f);
    f.lfo.setIntro (0.0f); // 0.0001 s, 4.8 samples at 48 kHz
    f.render (10);

    // No samples pass between the request and the checks, so updateParameters itself must carry
    // out the jump to phase 0.25 and restart the fade at 0.001.
    f.lfo.requestRetrigger();
    f.lfo.updateParameters();
    EXPECT_NEAR (f.lfo.getFade().getGain(), 0.001, 1.0e-9);
    EXPECT_NEAR (f.lfo.getCore().getPhase(), 0.25, 1.0e-9);

    // Four samples fall short of the 4.8 the intro needs, and the fifth ends it at exactly 1. Five
    // samples move the phase by only about 0.0001 of a cycle.
    f.lfo.advance (4);
    EXPECT_LT (f.lfo.getFade().getGain(), 1.0);
    f.lfo.advance (1);
    EXPECT_EQ (f.lfo.getFade().getGain(), 1.0);
    // Near the top of the sine.
    EXPECT_NEAR (f.lfo.getNextValue(), 1.0f, 1.0e-3f);
}

TEST (Xlfo, SampleAndHoldStepsAtTheHoldClock)
{
    // A ramp differs from sample to sample, so repeated values can only come from the hold.
    LfoFixture f (rampUp);
    f.lfo.setSampleAndHold (0.5f);
    const auto values = f.render (48000 * 2, 1);

    std::vector<size_t> changes;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1])
            changes.push_back (i);

    ASSERT_GE (changes.size(), 3u);
    // Half of a 0.99984 s cycle is about 23996.2 samples; changes land on whole samples, hence the
    // tolerance of 1.5.
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR ((double) (changes[i] - changes[i - 1]), 0.5 * 0.99984 * xlfoRate, 1.5) << i;
}

TEST (Xlfo, AmountZeroIsSilentAndNoiseIsClamped)
{
    LfoFixture f;
    f.lfo.setAmount (0.0f);
    for (auto v : f.render (200))
        ASSERT_EQ (v, 0.0f);

    f.lfo.setAmount (1.0f);
    f.lfo.setNoise (1.0f);
    for (auto v : f.render (2000))
    {
        ASSERT_LE (v, 1.0f);
        ASSERT_GE (v, -1.0f);
    }
}

TEST (Xlfo, ShapeListAndTypeCodesMapToWaveformsAndPolarities)
{
    // Each row follows a shape index to its code, then to a waveform and sign: rampDown is index
    // 3, code 5, and plays the saw with polarity -1.
    struct Case { int shape; int code; int type; float polarity; };
    const Case cases[] {
        { sineShape, 0, LfoCore::sine, 1.0f },
        { triangleShape, 1, LfoCore::triangle, 1.0f },
        { rampUp, 3, LfoCore::saw, 1.0f },
        { rampDown, 5, LfoCore::saw, -1.0f },
        { squareShape, 2, LfoCore::square, 1.0f },
        { unipolarSquare, 11, LfoCore::unipolarSquare, 1.0f },
        { brownNoise, 8, LfoCore::brownNoise, 1.0f },
        { randomSine, 7, LfoCore::randomSine, 1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Xlfo::codeOfShape (c.shape), c.code);
        LfoFixture f (c.shape);
        EXPECT_EQ (f.lfo.getCore().getType(), c.type) << c.shape;
        EXPECT_EQ (f.lfo.getPolarity(), c.polarity) << c.shape;
    }

    // The codes no shape reaches, and those outside the list.
    EXPECT_EQ (Xlfo::waveformOfCode (4).type, LfoCore::halfCosine);
    EXPECT_EQ (Xlfo::waveformOfCode (6).type, LfoCore::halfCosine);
    EXPECT_EQ (Xlfo::waveformOfCode (6).polarity, -1.0f);
    EXPECT_EQ (Xlfo::waveformOfCode (9).type, LfoCore::redNoise);
    EXPECT_EQ (Xlfo::waveformOfCode (10).type, LfoCore::redNoise);
    EXPECT_EQ (Xlfo::waveformOfCode (12).type, LfoCore::sine);
    EXPECT_EQ (Xlfo::codeOfShape (8), -1);

    LfoFixture outside (9);
    EXPECT_EQ (outside.lfo.getCore().getType(), LfoCore::sine);
    EXPECT_EQ (outside.lfo.getPolarity(), 1.0f);
}

TEST (Xlfo, BrownNoiseIsScaledBeforeNoiseFadeAndAmount)
{
    LfoFixture f (brownNoise, 0.2f);
    f.lfo.setAmount (0.5f);
    for (int i = 0; i < 3000; ++i)
    {
        const auto out = f.lfo.run (xlfoBlockSize);
        // The core's value is read after run and must be the one that output was made from. A core
        // value of 2 gives 2 * 0.35 * 0.5 = 0.35; the limit applies last.
        ASSERT_NEAR (out, juce::jlimit (-1.0f, 1.0f, f.lfo.getCore().getValue() * 0.35f * 0.5f), 1.0e-6f) << i;
    }
}

TEST (Xlfo, DisplayRingHoldsTheOutputsWhileCaptureIsOn)
{
    LfoFixture f;
    Xlfo::Ring ring;
    f.lfo.setDisplayRing (&ring);
    f.render (5);
    EXPECT_EQ (ring.getNumReady(), 0);

    // Attaching the ring records nothing by itself; only the five outputs made while capture is on
    // may be stored.
    ring.setCaptureEnabled (true);
    const auto values = f.render (5);
    ring.setCaptureEnabled (false);
    f.render (5);

    float value = 0.0f;
    for (const auto expected : values)
    {
        ASSERT_TRUE (ring.pop (value));
        EXPECT_EQ (value, expected);
    }
    // A sixth value here would mean that blocks rendered after capture was switched off had been
    // recorded.
    EXPECT_FALSE (ring.pop (value));
}
