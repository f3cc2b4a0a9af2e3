/*
 * Pins down the contents of the shared wavetables and the behaviour of the random source. The
 * table tests read single entries where a waveform turns or jumps, and the statistics of the
 * noise. The random tests cover range, uniformity, repeatability by seed, and seeds requested from
 * two threads at once.
 */
#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/dsp/Wavetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

using halvane::Wavetables;

// The indices treat a cycle as 65536 entries: the square falls at 32768, the triangle goes from 1
// through 0 at 16384 to -1 at 32768, and the ramp stops short of 1. The quarter sine spreads its
// rise over the whole table, so it peaks at 65535 and not at 16384.
TEST (Wavetables, BasicWaveformsHaveTheirCornerValues)
{
    const auto& t = Wavetables::getShared();

    EXPECT_EQ (t.getSquare()[32767], 1.0f);
    EXPECT_EQ (t.getSquare()[32768], -1.0f);
    EXPECT_EQ (t.getUnipolarSquare()[32768], 0.0f);
    EXPECT_EQ (t.getRamp()[0], -1.0f);
    EXPECT_LT (t.getRamp()[65535], 1.0f);
    EXPECT_EQ (t.getTriangle()[0], 1.0f);
    EXPECT_EQ (t.getTriangle()[16384], 0.0f);
    EXPECT_EQ (t.getTriangle()[32768], -1.0f);
    EXPECT_EQ (t.getTriangle()[49152], 0.0f);
    EXPECT_NEAR (t.getSine()[16384], 1.0f, 1.0e-7f);
    EXPECT_NEAR (t.getQuarterSine()[65535], 1.0f, 1.0e-6f);
    EXPECT_EQ (t.getQuarterSine()[0], 0.0f);
}

TEST (Wavetables, NoiseIsReproducibleGaussianAndPinkStartsFromTheFilterSum)
{
    Wavetables a, b;
    a.initialise();
    // Only the noise tables are built here, which shows that their content does not depend on the
    // other steps of initialise.
    b.createNoiseTables();

    double sum = 0.0, sumSquares = 0.0;
    for (int i = 0; i < Wavetables::tableSize; ++i)
    {
        ASSERT_EQ (a.getWhiteNoise()[i], b.getWhiteNoise()[i]) << i;
        sum += a.getWhiteNoise()[i];
        sumSquares += a.getWhiteNoise()[i] * a.getWhiteNoise()[i];
    }

    const auto mean = sum / Wavetables::tableSize;
    EXPECT_NEAR (mean, 0.0, 0.002);
    // The standard deviation, as the root of the mean square less the squared mean.
    EXPECT_NEAR (std::sqrt (sumSquares / Wavetables::tableSize - mean * mean), 0.1, 0.002);

    // All filter states start at 0; b6 joins the sum before it is updated.
    EXPECT_NEAR (a.getPinkNoise()[0], 1.6471856f * a.getWhiteNoise()[0], 1.0e-6f);
}

TEST (RandomSource, StaysBelowOneAndIsUniform)
{
    halvane::RandomSource source (12345);
    int buckets[10] {};
    constexpr int draws = 200000;

    for (int i = 0; i < draws; ++i)
    {
        const auto r = source.nextFloat();
        ASSERT_GE (r, 0.0f);
        ASSERT_LT (r, 1.0f);
        // The ASSERT above has to come first: a draw of exactly 1 would give index 10, past the
        // last bucket.
        ++buckets[static_cast<int> (r * 10.0f)];
    }

    for (auto count : buckets)
        EXPECT_NEAR (count, draws / 10, draws / 100);
}

TEST (RandomSource, ASeedRepeatsItsSequenceAndEachPartOfASeedDrawsItsOwn)
{
    const auto draw = [] (std::uint64_t seed)
    {
        // A new source for each call, so equal results can only come from the seed.
        halvane::RandomSource source (seed);
        std::vector<float> values (64);
        for (auto& v : values)
            v = source.nextFloat();
        return values;
    };

    EXPECT_EQ (draw (99), draw (99));
    EXPECT_NE (draw (99), draw (100));
    EXPECT_EQ (halvane::RandomSource::deriveSeed (99, 3), halvane::RandomSource::deriveSeed (99, 3));
    EXPECT_NE (draw (halvane::RandomSource::deriveSeed (99, 1)), draw (halvane::RandomSource::deriveSeed (99, 2)));
    EXPECT_NE (draw (halvane::RandomSource::deriveSeed (99, 1)), draw (halvane::RandomSource::deriveSeed (100, 1)));
}

TEST (RandomSource, FreshSeedsDifferEvenWhenThreadsAskAtOnce)
{
    // Instruments created on several threads at once must still each get randomness of their own.
    std::vector<std::uint64_t> first (500), second (500);
    // Each thread fills its own vector, so makeFreshSeed is all they share; the results are read
    // after both joins.
    std::thread a ([&] { for (auto& v : first) v = halvane::RandomSource::makeFreshSeed(); });
    std::thread b ([&] { for (auto& v : second) v = halvane::RandomSource::makeFreshSeed(); });
    a.join();
    b.join();

    std::set<std::uint64_t> all (first.begin(), first.end());
    all.insert (second.begin(), second.end());
    // A set drops duplicates, so it reaches 1000 entries only if no seed occurs twice, within a
    // thread or across both.
    EXPECT_EQ (all.size(), first.size() + second.size());
}
