/*
 * Checks the level, the per-instance difference and the non-repetition of the noise a generator
 * leaves in its buffer. The render helper prepares the generator for 32-sample blocks and copies
 * the buffer out after each process call, so the tests judge one continuous signal.
 */
#include "dsp/NoiseGenerator.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

using osmira::dsp::NoiseGenerator;

namespace
{
std::vector<float> render (NoiseGenerator& noise, int numSamples)
{
    noise.prepare (32);
    std::vector<float> out;
    for (int done = 0; done < numSamples; done += 32)
    {
        noise.process (32);
        out.insert (out.end(), noise.getBuffer(), noise.getBuffer() + 32);
    }
    return out;
}
} // namespace

TEST (NoiseGenerator, HasTheStatedSpreadAndNoOffset)
{
    NoiseGenerator noise;
    const auto x = render (noise, 1 << 17);

    double mean = 0.0;
    for (auto v : x)
        mean += v;
    mean /= static_cast<double> (x.size());

    EXPECT_NEAR (mean, 0.0, 0.02);
    EXPECT_NEAR (osmira::test::rms (x), 0.821, 0.03);
    EXPECT_TRUE (osmira::test::isHealthy (x));
}

TEST (NoiseGenerator, TwoLayersPlayDifferentNoise)
{
    NoiseGenerator a, b;
    const auto x = render (a, 256);
    const auto y = render (b, 256);
    EXPECT_NE (x, y);
}

TEST (NoiseGenerator, DoesNotRepeatAtEitherTableLength)
{
    NoiseGenerator noise;
    // The render has to run past 100 plus the longer table length, because the indexing below is
    // unchecked.
    const auto x = render (noise, 40000);
    // A single table would repeat after its own length; the sum must not.
    EXPECT_NE (x[100], x[100 + NoiseGenerator::firstTableLength]);
    EXPECT_NE (x[100], x[100 + NoiseGenerator::secondTableLength]);
}
