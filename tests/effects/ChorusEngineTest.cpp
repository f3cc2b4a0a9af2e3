#include "effects/ChorusIntReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
/** The engine with the widest ring its 16.16 tap positions can address. */
struct WideRingChorus : ChorusIntReference
{
    void setSampleRate (float newSampleRate) override
    {
        ChorusIntReference::setSampleRate (newSampleRate);
        sizeRing (maximumRingSize);
    }
};

struct RingCase
{
    float sampleRate;
    int expectedRingSize;
};

/** Stereo noise through the engine at full mix, deepest and fastest sweep, in uneven blocks. */
std::vector<float> render (ChorusIntReference& engine, float sampleRate, int mode, float seconds)
{
    engine.setSampleRate (sampleRate);
    engine.clear();
    engine.setMode (mode);
    engine.setDepthMs (Chorus::longestDepthMs);
    engine.setRateHz (3.0f);
    engine.setMixPercent (100);

    const auto frames = (int) (seconds * sampleRate);
    std::vector<float> in ((size_t) frames * 4), out ((size_t) frames * 4);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (auto& x : in)
        x = noise (random);
    for (int start = 0; start < frames;)
    {
        const auto length = std::min (frames - start, 37 + (start % 211));
        engine.processFrames (in.data() + start * 4, out.data() + start * 4, length);
        start += length;
    }
    return out;
}
} // namespace

// The ring is the smallest power of two that holds the longest tap at the rate.
TEST (ChorusEngine, RingIsSizedForTheLongestTapAtTheRate)
{
    for (const auto& c : { RingCase { 44100.0f, 2048 }, RingCase { 48000.0f, 2048 }, RingCase { 96000.0f, 4096 },
                           RingCase { 192000.0f, 8192 } })
    {
        ChorusIntReference engine;
        engine.setSampleRate (c.sampleRate);
        EXPECT_EQ (engine.getRingSize(), c.expectedRingSize) << c.sampleRate;
        const auto longestTapEntries = (9.5 + 2.0) * 2.0 * c.sampleRate / 1000.0;
        EXPECT_GT (engine.getRingSize(), longestTapEntries + 2 * Chorus::maximumFramesPerBlock + 4);
    }
}

// Every mode at the deepest, fastest sweep sounds exactly as with the widest ring, long after the writes
// have wrapped around the sized ring many times.
TEST (ChorusEngine, SizedRingSoundsExactlyAsTheWidestRing)
{
    for (const auto sampleRate : { 44100.0f, 48000.0f, 96000.0f })
        for (int mode = 1; mode <= 4; ++mode)
        {
            ChorusIntReference sized;
            WideRingChorus wide;
            const auto a = render (sized, sampleRate, mode, 0.6f);
            const auto b = render (wide, sampleRate, mode, 0.6f);
            ASSERT_EQ (wide.getRingSize(), Chorus::maximumRingSize);
            ASSERT_LT (sized.getRingSize() * 8, (int) a.size());
            float loudest = 0.0f;
            for (size_t i = 0; i < a.size(); ++i)
            {
                ASSERT_EQ (a[i], b[i]) << "rate " << sampleRate << ", mode " << mode << ", value " << i;
                loudest = std::max (loudest, std::abs (a[i]));
            }
            EXPECT_GT (loudest, 0.1f);
        }
}
