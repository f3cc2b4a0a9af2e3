#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/dsp/Wavetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using halvane::Wavetables;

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
        ++buckets[static_cast<int> (r * 10.0f)];
    }

    for (auto count : buckets)
        EXPECT_NEAR (count, draws / 10, draws / 100);
}

TEST (RandomSource, EachThreadStepsItsOwnState)
{
    // Two audio threads drawing at once must not share one state: each has its own sequence.
    float first[4] {}, second[4] {};
    std::thread a ([&] { for (auto& v : first) v = halvane::getRandomFloat(); });
    std::thread b ([&] { for (auto& v : second) v = halvane::getRandomFloat(); });
    a.join();
    b.join();

    EXPECT_NE (&halvane::RandomSource::forThisThread(), nullptr);
    EXPECT_FALSE (std::equal (std::begin (first), std::end (first), std::begin (second)));
}
