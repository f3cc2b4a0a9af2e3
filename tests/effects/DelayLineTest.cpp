/*
 * Checks that the block path of the delay line gives exactly the output of the per-sample path.
 * For each case, two identically configured pairs of lines process the same bursts, one through
 * processSample() and the other through processBlock(), and both receive the same delay change at
 * the same block start. The per-sample result is the reference.
 */
#include "effects/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace osmira::dsp::test
{
namespace
{
struct LineCase
{
    // Without stereo only the left line runs and no lines are linked.
    bool stereo, crossFeed;
    double modulationHz, modulationDepth;
    int firstDelay, secondDelay; // samples; the second is set half-way, gliding when close enough
    // Also sets when the second delay takes effect, since it is applied at a block start: with 512
    // it comes at sample 59904, with 1 at exactly 60000.
    int blockSize;
};

constexpr LineCase lineCases[] {
    { true, false, 0.1, 0.0, 6000, 6000, 512 },
    { true, true, 2.5, 1.0, 480, 3000, 64 },       // glides, crosswise feedback, deep modulation
    { false, false, 4.0, 0.6, 23990, 23000, 333 }, // reads reach around the ring's end
    { true, false, 0.7, 0.3, 23996, 12000, 1 },    // longest delay, then a jump
};

// All four lines must go through the same setup, as any difference in state would show up as a
// mismatch.
void configure (DelayLine& line, int maximumDelay, const LineCase& c)
{
    line.allocate (maximumDelay);
    line.setSampleRate (48000.0);
    line.setCrossFeed (c.crossFeed);
    line.setFeedback (0.8);
    line.setDamping (0.3);
    line.setHighPass (0.995, 0.9975);
    line.setModulationFrequency (c.modulationHz);
    line.setModulationDepth (c.modulationDepth);
    line.setDelaySamples (c.firstDelay, false);
}
} // namespace

// Whole blocks through one or two linked lines give bit for bit what the lines give sample after
// sample: with glides and jumps, crosswise feedback, modulation, and reads that wrap around the ring.
TEST (DelayLine, BlocksMatchSampleBySampleProcessingExactly)
{
    constexpr int maximumDelay = 24000;
    // Five times the maximum delay, so even the longest delays leave time for repeats both before
    // and after the change half-way.
    constexpr int length = 120000;
    std::vector<float> inputLeft (length), inputRight (length);
    for (int n = 0; n < length; ++n)
    {
        // Bursts of 3000 samples followed by 17000 of silence leave stretches where only the
        // echoes are heard. The channels differ in frequency and level, so swapped channels cannot
        // pass.
        const auto burst = (n % 20000) < 3000 ? 1.0f : 0.0f;
        inputLeft[(size_t) n] = burst * 0.6f * std::sin (0.031f * (float) n);
        inputRight[(size_t) n] = burst * 0.4f * std::sin (0.057f * (float) n + 1.0f);
    }

    for (const auto& c : lineCases)
    {
        DelayLine plainLeft, plainRight, blockLeft, blockRight;
        for (auto* line : { &plainLeft, &plainRight, &blockLeft, &blockRight })
            configure (*line, maximumDelay, c);
        // Each line is linked to the partner in its own pair. A link across the pairs would mix
        // the reference with the result under test.
        plainLeft.linkCrossSource (c.stereo ? &plainRight : nullptr);
        plainRight.linkCrossSource (c.stereo ? &plainLeft : nullptr);
        blockLeft.linkCrossSource (c.stereo ? &blockRight : nullptr);
        blockRight.linkCrossSource (c.stereo ? &blockLeft : nullptr);

        auto expectedLeft = inputLeft, expectedRight = inputRight, actualLeft = inputLeft, actualRight = inputRight;
        for (int start = 0; start < length; start += c.blockSize)
        {
            // True for exactly one block per case. The plain lines change at that block's start
            // too, not at the exact middle, so both paths switch on the same sample.
            if (start <= length / 2 && length / 2 < start + c.blockSize)
                for (auto* line : { &plainLeft, &plainRight, &blockLeft, &blockRight })
                    line->setDelaySamples (c.secondDelay);

            // The last block may be shorter: with 512 it holds 192 samples.
            const auto count = std::min (c.blockSize, length - start);
            for (int n = start; n < start + count; ++n)
            {
                // Left runs before right within every sample. With crosswise feedback this order
                // is part of the reference that the block path has to reproduce.
                expectedLeft[(size_t) n] = (float) plainLeft.processSample (expectedLeft[(size_t) n]);
                if (c.stereo)
                    expectedRight[(size_t) n] = (float) plainRight.processSample (expectedRight[(size_t) n]);
            }
            DelayLine::processBlock (blockLeft, c.stereo ? &blockRight : nullptr, actualLeft.data() + start,
                                     actualRight.data() + start, count);
        }

        auto loudest = 0.0f;
        for (size_t n = 0; n < (size_t) length; ++n)
        {
            ASSERT_EQ (actualLeft[n], expectedLeft[n]) << "block " << c.blockSize << ", sample " << n;
            // In the mono case the reference is the untouched input, so this also checks that
            // processBlock() leaves the right buffer alone when there is no second line.
            ASSERT_EQ (actualRight[n], expectedRight[n]) << "block " << c.blockSize << ", sample " << n;
            loudest = std::max (loudest, std::abs (actualLeft[n]));
        }
        EXPECT_GT (loudest, 0.05f) << "the echoes must sound for the comparison to mean something";
    }
}
} // namespace osmira::dsp::test
