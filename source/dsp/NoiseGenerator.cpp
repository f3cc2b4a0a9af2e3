/*
 * Draws two tables of Gaussian noise from one seed, then plays them by stepping through both and
 * summing them into a buffer. The random draws happen in setRandomSeed(), which leaves process()
 * with table reads and simple arithmetic. prepare() has to run before process(), because the
 * buffer starts empty and process() writes no more samples than it holds.
 */
#include "NoiseGenerator.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace osmira::dsp
{
namespace
{
    /** Polar-method normal values (mean 0, standard deviation 0.5), returning both values of each pair. */
    class PairedNormal
    {
    public:
        explicit PairedNormal (std::mt19937& g) : generator (g) {}

        float next()
        {
            if (hasCached)
            {
                hasCached = false;
                return cached;
            }

            for (;;)
            {
                const auto p = uniform();
                const auto q = uniform();
                const auto s = p * p + q * q;

                // Only points inside the unit circle are kept; s of 0 must go too, since log (0) /
                // 0 has no finite value.
                if (s >= 1.0 || s == 0.0)
                    continue;

                const auto scale = std::sqrt (-2.0 * std::log (s) / s) * 0.5;
                cached = static_cast<float> (q * scale);
                hasCached = true;
                return static_cast<float> (p * scale);
            }
        }

    private:
        // Uses the top 24 bits, so the result runs from -1 up to, but not including, 1: 0 gives -1
        // and 8388608 gives 0.
        double uniform() { return 2.0 * static_cast<double> (static_cast<std::uint32_t> (generator()) >> 8) / 16777216.0 - 1.0; }

        std::mt19937& generator;
        float cached = 0.0f;
        bool hasCached = false;
    };
} // namespace

NoiseGenerator::NoiseGenerator()
{
    setRandomSeed (halvane::RandomSource::makeFreshSeed());
}

void NoiseGenerator::setRandomSeed (std::uint64_t seed)
{
    std::seed_seq words { static_cast<std::uint32_t> (seed), static_cast<std::uint32_t> (seed >> 32) };
    std::mt19937 generator (words);
    PairedNormal normal (generator);

    // 1.642 brings the sum of the two tables (times 1/sqrt 2) to a standard deviation of about 0.82.
    firstTable.resize (firstTableLength);
    for (auto& value : firstTable)
        value = normal.next() * 1.642f;

    secondTable.resize (secondTableLength);
    // The first table's length is odd, so this one begins with the cached half of the last pair;
    // filling them in another order would change the noise a seed gives.
    for (auto& value : secondTable)
        value = normal.next() * 1.642f;

    firstPosition = firstStartPosition;
    secondPosition = secondStartPosition;
}

void NoiseGenerator::prepare (int maximumBlockSize)
{
    buffer.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), 0.0f);
}

void NoiseGenerator::process (int numSamples) noexcept
{
    const auto n = std::min (numSamples, getBufferSize());

    for (int k = 0; k < n; ++k)
    {
        buffer[static_cast<size_t> (k)] = (firstTable[static_cast<size_t> (firstPosition)]
                                           + secondTable[static_cast<size_t> (secondPosition)])
                                        * 0.70710677f;

        if (++firstPosition == firstTableLength)
            firstPosition = 0;
        if (++secondPosition == secondTableLength)
            secondPosition = 0;
    }
}
} // namespace osmira::dsp
