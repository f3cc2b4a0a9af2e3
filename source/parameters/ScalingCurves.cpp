/*
 * Turns two hand-entered tables, curve rows and glide points, into lookup tables during static
 * initialisation. Forward tables use knob positions as breakpoints and give seconds or Hz; inverse
 * tables swap the roles and give position / 127. A curve is pulled out of the rows as a vector,
 * paired with the shared positions and handed to a LookupTable. Glide lookups from a normalised
 * value go through one clamping function that scales back to 0..127.
 */
#include "parameters/ScalingCurves.h"

#include <array>

namespace osmira::utils::scaling
{
namespace
{
    constexpr float knobScaleTop = 127.0f;

    // One row per knob position: the five envelope/LFO curves in the columns below.
    struct CurveRow
    {
        float position, filterAttack, filterDecayRelease, ampAttack, ampDecayRelease, lfoRate;
    };

    // Columns rise or stay level from row to row, and the last two rows are equal, so each curve
    // is flat from 120 to 127. Every column is read in this row order, which keeps index i of a
    // curve matched to index i of the positions.
    constexpr std::array<CurveRow, 33> curveRows { {
        { 0, 0.001f, 0.001f, 0.001f, 0.001f, 0.04762f },
        { 4, 0.007f, 0.001f, 0.001f, 0.001f, 0.0625f },
        { 7, 0.008f, 0.001f, 0.002f, 0.002f, 0.077f },
        { 11, 0.009f, 0.002f, 0.003f, 0.003f, 0.0875f },
        { 15, 0.01f, 0.002f, 0.004f, 0.004f, 0.1f },
        { 19, 0.013f, 0.003f, 0.005f, 0.005f, 0.143f },
        { 23, 0.015f, 0.003f, 0.008f, 0.006f, 0.167f },
        { 27, 0.017f, 0.007f, 0.009f, 0.007f, 0.208f },
        { 31, 0.02f, 0.009f, 0.011f, 0.009f, 0.278f },
        { 35, 0.025f, 0.012f, 0.016f, 0.012f, 0.357f },
        { 39, 0.037f, 0.017f, 0.02f, 0.018f, 0.455f },
        { 43, 0.043f, 0.025f, 0.03f, 0.024f, 0.485f },
        { 47, 0.046f, 0.04f, 0.046f, 0.036f, 0.602f },
        { 51, 0.07f, 0.05f, 0.07f, 0.06f, 0.758f },
        { 55, 0.1f, 0.08f, 0.08f, 0.08f, 0.98f },
        { 59, 0.155f, 0.12f, 0.175f, 0.12f, 1.136f },
        { 63, 0.19f, 0.18f, 0.19f, 0.15f, 1.471f },
        { 67, 0.28f, 0.29f, 0.28f, 0.24f, 1.786f },
        { 71, 0.4f, 0.42f, 0.46f, 0.32f, 2.273f },
        { 75, 0.58f, 0.6f, 0.65f, 0.457f, 2.55f },
        { 79, 1.2f, 1.25f, 1.3f, 0.9f, 3.2f },
        { 83, 2.2f, 2.35f, 2.45f, 1.8f, 4.0f },
        { 87, 2.9f, 3.1f, 3.25f, 2.5f, 5.2f },
        { 91, 3.3f, 3.5f, 3.6f, 2.9f, 6.0f },
        { 95, 3.6f, 3.9f, 4.05f, 3.2f, 7.4f },
        { 99, 4.6f, 4.9f, 5.0f, 4.0f, 9.25f },
        { 103, 6.5f, 7.0f, 7.2f, 5.7f, 10.8f },
        { 107, 9.3f, 10.0f, 10.15f, 8.0f, 13.1f },
        { 111, 13.5f, 15.0f, 15.0f, 12.0f, 16.0f },
        { 115, 19.5f, 23.0f, 21.22f, 17.0f, 20.4f },
        { 119, 26.0f, 29.0f, 28.5f, 23.0f, 25.0f },
        { 120, 27.0f, 30.0f, 29.0f, 23.5f, 28.0f },
        { 127, 27.0f, 30.0f, 29.0f, 23.5f, 28.0f },
    } };

    // The inverse LFO table differs from the forward one at position 75 only.
    constexpr float lfoInverseValueAtPosition75 = 2.941f;

    struct GlidePoint
    {
        float position, seconds;
    };

    // The last seconds value has to equal maximumGlideSeconds, because that constant closes the
    // inverse table's domain.
    constexpr std::array<GlidePoint, 17> glidePoints { {
        { 0, 0.0f }, { 23, 0.0025f }, { 45, 0.005f }, { 53, 0.02f }, { 61, 0.046f }, { 69, 0.067f },
        { 77, 0.079f }, { 85, 0.197f }, { 93, 0.354f }, { 101, 0.669f }, { 109, 1.299f }, { 113, 1.779f },
        { 115, 2.008f }, { 117, 3.228f }, { 119, 4.459f }, { 120, 5.0f }, { 127, 5.0f },
    } };


    std::vector<float> column (float CurveRow::*member)
    {
        std::vector<float> values;
        for (const auto& row : curveRows)
            values.push_back (row.*member);
        return values;
    }

    // The replacement 2.941 still lies between its neighbours 2.273 and 3.2, so the values stay
    // ascending when they serve as breakpoints. A lookup of 2.941 Hz lands on 75 / 127, about
    // 0.591.
    std::vector<float> lfoInverseValues()
    {
        auto values = column (&CurveRow::lfoRate);
        for (size_t i = 0; i < curveRows.size(); ++i)
            if (curveRows[i].position == 75.0f)
                values[i] = lfoInverseValueAtPosition75;
        return values;
    }

    // LookupTable takes outputs first, then breakpoints, then the two ends of the domain, so
    // trading the first two vectors inverts the curve. In the inverse, 1.299 s gives 109 / 127,
    // about 0.858.
    LookupTable<float, float> makeGlideTable (bool inverse)
    {
        std::vector<float> positions, normalisedPositions, seconds;
        for (const auto& point : glidePoints)
        {
            positions.push_back (point.position);
            normalisedPositions.push_back (point.position / knobScaleTop);
            seconds.push_back (point.seconds);
        }

        if (inverse)
            return { std::move (normalisedPositions), std::move (seconds), 0.0f, maximumGlideSeconds };

        return { std::move (seconds), std::move (positions), 0.0f, knobScaleTop };
    }
} // namespace

const std::vector<float>& getKnobPositions()
{
    // Built on the first call, so the table definitions below can rely on it during static
    // initialisation.
    static const std::vector<float> positions = column (&CurveRow::position);
    return positions;
}

LookupTable<float, float> makeVelocityLookupTable (std::vector<float> values)
{
    return { std::move (values), getKnobPositions(), 0.0f, knobScaleTop };
}

// Needs a non-empty vector with one value per knob position, in the same order.
LookupTable<float, float> makeNormalisedVelocityLookupTable (std::vector<float> values)
{
    std::vector<float> normalisedPositions;
    for (const auto position : getKnobPositions())
        normalisedPositions.push_back (position / knobScaleTop);

    // Both ends are copied before the move, since a moved-from vector cannot be relied on to hold
    // them.
    const auto first = values.front();
    const auto last = values.back();
    return { std::move (normalisedPositions), std::move (values), first, last };
}

const LookupTable<float, float> filterAttackTable = makeVelocityLookupTable (column (&CurveRow::filterAttack));
const LookupTable<float, float> filterDecayReleaseTable = makeVelocityLookupTable (column (&CurveRow::filterDecayRelease));
const LookupTable<float, float> ampAttackTable = makeVelocityLookupTable (column (&CurveRow::ampAttack));
const LookupTable<float, float> ampDecayReleaseTable = makeVelocityLookupTable (column (&CurveRow::ampDecayRelease));
const LookupTable<float, float> lfoRateTable = makeVelocityLookupTable (column (&CurveRow::lfoRate));
const LookupTable<float, float> lfoRateInverseTable = makeNormalisedVelocityLookupTable (lfoInverseValues());
const LookupTable<float, float> glideTimeTable = makeGlideTable (false);
const LookupTable<float, float> glideTimeInverseTable = makeGlideTable (true);

float getGlideTimeFromValue (float value) noexcept
{
    // An input of 0.5 becomes position 63.5, between the glide points at 61 and 69; 1 becomes 127
    // and gives 5 s.
    const auto clamped = value > 0.0f ? juce::jmin (value, 1.0f) : 0.0f; // NaN reads as 0
    return glideTimeTable.processSample (clamped * knobScaleTop);
}
} // namespace osmira::utils::scaling
