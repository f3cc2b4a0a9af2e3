/*
 * Turns depth, rate and centre delay into the upper sweep bound and the signed steps of four taps,
 * kept as two mirrored pairs.
 */
#include "effects/ChorusIntIndex.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double fixedOne = 65536.0;       // 16.16 fixed point
constexpr double secondPairRatio = 1.21;  // the second pair sweeps a little faster

int32_t withSignOf (int32_t previous, double magnitude)
{
    // Keeps a moving tap's direction when depth or rate changes in mid-sweep; a previous increment
    // of zero counts as upward.
    const auto value = (int32_t) magnitude;
    return previous < 0 ? -value : value;
}
} // namespace

void ChorusIntIndex::setDepthMs (float milliseconds)
{
    // Deeper sweeps would reach past the ring.
    depth = 2.0 * std::min (milliseconds, longestDepthMs) * sampleRate / 1000.0;
    upperBound = centre + (int32_t) (depth * fixedOne);
    updateIncrements();
}

void ChorusIntIndex::setRateHz (float hz)
{
    Chorus::setRateHz (hz);
    updateIncrements();
}

void ChorusIntIndex::resetTaps()
{
    // The cast drops the fraction before scaling, so 352.8 entries become 352 and the centre is a
    // whole entry.
    centre = (int32_t) (centreMs * 2.0f * sampleRate / 1000.0f) * 65536;
    upperBound = centre + (int32_t) (depth * fixedOne);
    tapPositions.fill (centre);
}

void ChorusIntIndex::updateIncrements()
{
    tapIncrements[0] = withSignOf (tapIncrements[0], sweepRate * depth * fixedOne);
    tapIncrements[1] = -tapIncrements[0];
    tapIncrements[2] = withSignOf (tapIncrements[2], sweepRate * secondPairRatio * depth * fixedOne);
    tapIncrements[3] = -tapIncrements[2];
}
