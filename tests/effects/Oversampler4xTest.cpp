#include "effects/Oversampler4x.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace osmira::dsp::test
{
namespace
{
/** The oversampler written out plainly, without its silence shortcut: zero stuffing, four state-variable
    low-passes run twice per sample up and down, the shaper between, decimation. */
struct PlainOversampler
{
    struct Stage
    {
        float lowPass = 0.0f, bandPass = 0.0f, highPass = 0.0f;
    };
    std::array<Stage, 4> up {}, down {};
    float f;

    explicit PlainOversampler (double sampleRate)
        : f ((float) (2.0 * std::sin (std::numbers::pi * 17500.0 / (2.0 * 4 * sampleRate)))) {}

    float cascade (std::array<Stage, 4>& stages, float u) const
    {
        for (auto& stage : stages)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                stage.lowPass += f * stage.bandPass;
                stage.highPass = u - stage.lowPass - stage.bandPass;
                stage.bandPass += f * stage.highPass;
            }
            u = stage.lowPass;
        }
        return u;
    }

    float process (float x, float drive)
    {
        float out = 0.0f;
        for (int j = 0; j < 4; ++j)
        {
            const auto stuffed = j == 0 ? 4.0f * (1.0f + 59.0f * drive) * x : 0.0f;
            const auto shaped = std::tanh (cascade (up, stuffed));
            const auto decimated = cascade (down, shaped);
            if (j == 0)
                out = decimated;
        }
        return out;
    }
};
} // namespace

// Silence in skips the work once the filters rest; the output must stay what the plain oversampler
// gives, through a burst, a long silence that lets the filters settle and a second burst.
TEST (Oversampler4x, SilenceShortcutKeepsTheOutputOfThePlainOversampler)
{
    constexpr double sampleRate = 48000.0;
    Oversampler4x oversampler;
    oversampler.prepare (sampleRate);
    PlainOversampler plain (sampleRate);

    std::vector<float> signal (48000, 0.0f);
    for (int i = 0; i < 2000; ++i)
    {
        signal[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
        signal[(size_t) (40000 + i)] = 0.3f * std::sin (0.031f * (float) i);
    }
    const std::vector<float> drive (signal.size(), 0.2f);

    auto processed = signal;
    for (size_t start = 0; start < signal.size(); start += 32)
        oversampler.process (processed.data() + start, drive.data() + start, 32, [] (float x) { return std::tanh (x); });

    double largestDifference = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
        largestDifference = std::max (largestDifference, (double) std::abs (processed[i] - plain.process (signal[i], drive[i])));

    EXPECT_LT (largestDifference, 1.0e-6);
    // The silence between the bursts really is exact silence once the filters rest.
    for (size_t i = 30000; i < 40000; ++i)
        ASSERT_EQ (processed[i], 0.0f) << i;
}
// Two channels side by side in SIMD lanes give exactly what each channel's own oversampler gives,
// also while one of them is silent and resting.
TEST (Oversampler4x, PairOfChannelsMatchesTwoSingleChannels)
{
    constexpr double sampleRate = 44100.0;
    Oversampler4x singleLeft, singleRight, pairLeft, pairRight;
    for (auto* o : { &singleLeft, &singleRight, &pairLeft, &pairRight })
        o->prepare (sampleRate);

    constexpr int length = 20000;
    std::vector<float> left (length, 0.0f), right (length, 0.0f), drive (length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = i < 15000 ? 0.7f * std::sin (0.03f * (float) i) : 0.0f;
        right[(size_t) i] = i > 6000 ? 0.4f * std::sin (0.11f * (float) i) : 0.0f;
        drive[(size_t) i] = 0.5f + 0.5f * std::sin (0.001f * (float) i);
    }

    auto expectedLeft = left, expectedRight = right, actualLeft = left, actualRight = right;
    const auto shaper = [] (float x) { return x / (1.0f + std::abs (x)); };
    for (int start = 0; start < length; start += 32)
    {
        singleLeft.process (expectedLeft.data() + start, drive.data() + start, 32, shaper);
        singleRight.process (expectedRight.data() + start, drive.data() + start, 32, shaper);
        Oversampler4x::processPair (pairLeft, pairRight, actualLeft.data() + start, actualRight.data() + start,
                                    drive.data() + start, drive.data() + start, 32, shaper);
    }

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        ASSERT_EQ (actualLeft[i], expectedLeft[i]) << i;
        ASSERT_EQ (actualRight[i], expectedRight[i]) << i;
    }
}

// A host block longer than the oversampler's internal buffer is taken through it piece by piece: the
// output is bit for bit what short blocks give, for one channel and for a pair, at block lengths that
// end inside, on and just past a piece's end.
TEST (Oversampler4x, LongBlocksGiveExactlyWhatShortBlocksGive)
{
    constexpr int length = 12000;
    std::vector<float> left ((size_t) length), right ((size_t) length), drive ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = 0.6f * std::sin (0.021f * (float) i);
        right[(size_t) i] = 0.3f * std::sin (0.17f * (float) i) + 0.01f;
        drive[(size_t) i] = 0.5f + 0.5f * std::sin (0.002f * (float) i);
    }
    const auto shaper = [] (float x) { return std::tanh (x); };

    constexpr auto piece = Oversampler4x::chunkSamples;
    for (const int longBlock : { piece - 1, piece, piece + 1, 4000 })
    {
        Oversampler4x shortSingle, longSingle, shortLeft, shortRight, longLeft, longRight;
        for (auto* o : { &shortSingle, &longSingle, &shortLeft, &shortRight, &longLeft, &longRight })
            o->prepare (48000.0);

        auto shortMono = left, longMono = left, shortL = left, shortR = right, longL = left, longR = right;
        for (int start = 0; start < length; start += 50)
        {
            const auto n = std::min (50, length - start);
            shortSingle.process (shortMono.data() + start, drive.data() + start, n, shaper);
            Oversampler4x::processPair (shortLeft, shortRight, shortL.data() + start, shortR.data() + start,
                                        drive.data() + start, drive.data() + start, n, shaper);
        }
        for (int start = 0; start < length; start += longBlock)
        {
            const auto n = std::min (longBlock, length - start);
            longSingle.process (longMono.data() + start, drive.data() + start, n, shaper);
            Oversampler4x::processPair (longLeft, longRight, longL.data() + start, longR.data() + start,
                                        drive.data() + start, drive.data() + start, n, shaper);
        }

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            ASSERT_EQ (longMono[i], shortMono[i]) << "block " << longBlock << ", sample " << i;
            ASSERT_EQ (longL[i], shortL[i]) << "block " << longBlock << ", sample " << i;
            ASSERT_EQ (longR[i], shortR[i]) << "block " << longBlock << ", sample " << i;
        }
    }
}

// The filter stages run staggered in SIMD lanes; blocks shorter than the cascade is deep (1..3 samples),
// odd lengths and lengths past a piece of the internal buffer give bit for bit what the plain
// oversampler gives sample after sample, for one channel and for a pair.
TEST (Oversampler4x, StaggeredStagesMatchThePlainOversamplerExactlyForAnyBlockLength)
{
    constexpr int length = 6000;
    std::vector<float> left ((size_t) length), right ((size_t) length), drive ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = 0.8f * std::sin (0.013f * (float) i) + 0.1f * std::sin (1.7f * (float) i);
        right[(size_t) i] = 0.5f * std::sin (0.29f * (float) i);
        drive[(size_t) i] = 0.3f + 0.3f * std::sin (0.004f * (float) i);
    }
    const auto shaper = [] (float x) { return std::tanh (x); };

    for (const int blockLength : { 1, 2, 3, 4, 7, Oversampler4x::chunkSamples + 5 })
    {
        Oversampler4x mono, pairLeft, pairRight;
        for (auto* o : { &mono, &pairLeft, &pairRight })
            o->prepare (44100.0);
        PlainOversampler plainMono (44100.0), plainLeft (44100.0), plainRight (44100.0);

        auto monoOut = left, leftOut = left, rightOut = right;
        for (int start = 0; start < length; start += blockLength)
        {
            const auto n = std::min (blockLength, length - start);
            mono.process (monoOut.data() + start, drive.data() + start, n, shaper);
            Oversampler4x::processPair (pairLeft, pairRight, leftOut.data() + start, rightOut.data() + start,
                                        drive.data() + start, drive.data() + start, n, shaper);
        }

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            const auto expectedLeft = plainMono.process (left[i], drive[i]);
            ASSERT_EQ (monoOut[i], expectedLeft) << "block " << blockLength << ", sample " << i;
            ASSERT_EQ (leftOut[i], plainLeft.process (left[i], drive[i])) << "block " << blockLength << ", sample " << i;
            ASSERT_EQ (rightOut[i], plainRight.process (right[i], drive[i])) << "block " << blockLength << ", sample " << i;
        }
    }
}
} // namespace osmira::dsp::test
