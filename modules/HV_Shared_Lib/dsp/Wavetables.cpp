/*
 * Fills the tables that oscillators read by index. getShared runs initialise once on a single
 * shared object, and initialise calls the builders one after another. Each builder allocates a new
 * table and then fills it, so building again frees the old one and leaves pointers taken earlier
 * dangling. Pink noise is filtered from the white sample made in the same loop pass.
 */
#include "Wavetables.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace halvane
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr size_t entries = Wavetables::tableSize;

    // Maps a 32-bit generator output to a uniform value in [-1, 1) with 24 bits of resolution.
    double toBipolar (std::uint32_t word) noexcept
    {
        // Word 0 gives -1, 0x80000000 gives 0 and the largest word gives 1 - 2^-23.
        return 2.0 * static_cast<double> (word >> 8) * (1.0 / 16777216.0) - 1.0;
    }

    /** One normal value with standard deviation 1 by the polar method; only the first of the pair. */
    double drawPolarNormal (std::mt19937& generator)
    {
        for (;;)
        {
            const auto p = toBipolar (static_cast<std::uint32_t> (generator()));
            const auto q = toBipolar (static_cast<std::uint32_t> (generator()));
            const auto s = p * p + q * q;

            // Only points inside the unit circle count. Refusing zeros also keeps s above 0, which
            // the logarithm and the division need.
            if (s >= 1.0 || p == 0.0 || q == 0.0)
                continue;

            if (s > 1.0e-4)
                return p * std::sqrt (-2.0 * std::log (s) / s);

            // Tiny radius: scale p and q up first so that s keeps its precision.
            int g = 0;
            // The scaling leaves p / sqrt(s) as it was, and g × log 4 restores the logarithm. With
            // p = q = 2^-10, g is -9, ps and qs are 0.5, ss is 0.5, and logS is again the log of
            // 2^-19.
            std::frexp (std::fmax (std::fabs (p), std::fabs (q)), &g);
            const auto ps = std::ldexp (p, -g);
            const auto qs = std::ldexp (q, -g);
            const auto ss = ps * ps + qs * qs;
            const auto logS = std::log (ss) + g * std::log (4.0);
            return ps * std::sqrt (-2.0 * logS / ss);
        }
    }
} // namespace

Wavetables::Table Wavetables::makeTable()
{
    return std::make_unique<float[]> (tableSize);
}

void Wavetables::initialise()
{
    createNoiseTables();
    createSineTable();
    createQuarterSineTable();
    createRampTable();
    createSquareTable();
    createUnipolarSquareTable();
    createTriangleTable();
}

void Wavetables::createNoiseTables()
{
    whiteNoise = makeTable();
    pinkNoise = makeTable();
    std::mt19937 generator (5489u);

    for (size_t i = 0; i < entries; ++i)
    {
        const auto w = static_cast<float> (drawPolarNormal (generator) * 0.1);
        whiteNoise[i] = w;

        b0 = 0.99886f * b0 + 0.0555179f * w;
        b1 = 0.99332f * b1 + 0.0750759f * w;
        b2 = 0.969f * b2 + 0.153852f * w;
        b3 = 0.8665f * b3 + 0.3104856f * w;
        b4 = 0.55f * b4 + 0.5329522f * w;
        b5 = -0.7616f * b5 - 0.016898f * w;
        // b6 still holds the previous sample's share here, so it must be updated after this line
        // to keep its delay of one sample.
        pinkNoise[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w;
        b6 = 0.115926f * w;
    }
}

void Wavetables::createSineTable()
{
    // The cycle's end point is left out because it equals entry 0, so reading can wrap without a
    // doubled sample. Entry 16384 holds the peak.
    sine = makeTable();
    for (size_t i = 0; i < entries; ++i)
        sine[i] = static_cast<float> (std::sin (twoPi * static_cast<double> (i) / tableSize));
}

void Wavetables::createQuarterSineTable()
{
    // Covers only the rise from 0 towards 1; the peak would be entry 65536, just past the end.
    quarterSine = makeTable();
    for (size_t i = 0; i < entries; ++i)
        quarterSine[i] = static_cast<float> (std::sin (0.25 * twoPi * static_cast<double> (i) / tableSize));
}

void Wavetables::createRampTable()
{
    ramp = makeTable();
    for (size_t i = 0; i < entries; ++i)
        ramp[i] = static_cast<float> (2.0 * static_cast<double> (i) / tableSize - 1.0);
}

void Wavetables::createSquareTable()
{
    square = makeTable();
    for (size_t i = 0; i < entries; ++i)
        square[i] = i < entries / 2 ? 1.0f : -1.0f;
}

void Wavetables::createUnipolarSquareTable()
{
    unipolarSquare = makeTable();
    for (size_t i = 0; i < entries; ++i)
        unipolarSquare[i] = i < entries / 2 ? 1.0f : 0.0f;
}

void Wavetables::createTriangleTable()
{
    // Starts at +1, falls to -1 at the half and returns towards +1.
    triangle = makeTable();
    // Each quarter is a straight line in x, which runs from 0 to just below 1. Entries 0, 16384,
    // 32768 and 49152 hold 1, 0, -1 and 0.
    constexpr size_t quarter = entries / 4;

    for (size_t i = 0; i < entries; ++i)
    {
        const auto x = static_cast<float> (i % quarter) / static_cast<float> (quarter);

        switch (i / quarter)
        {
            case 0:  triangle[i] = 1.0f - x; break;
            case 1:  triangle[i] = -x; break;
            case 2:  triangle[i] = x - 1.0f; break;
            default: triangle[i] = x; break;
        }
    }
}

// The first call allocates and computes all the tables, so it belongs before audio starts.
const Wavetables& Wavetables::getShared()
{
    // Both statics are initialised once, in order, under the language's thread-safe guard.
    static Wavetables shared;
    [[maybe_unused]] static const bool built = (shared.initialise(), true);
    return shared;
}
} // namespace halvane
