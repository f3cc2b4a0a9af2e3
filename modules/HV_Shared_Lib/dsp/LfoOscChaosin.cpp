/*
 * Adds a random, time-varying offset to the phase of a sine. advance() moves the base phase, then
 * either counts down the wait or runs the current event, whose ramp goes from -1 to 1 and shapes
 * the offset. getValue() only reads the result, so the offset changes once per block.
 */
#include "HV_Shared_Lib/dsp/LfoOscChaosin.h"

#include "HV_Shared_Lib/dsp/LfoOscSin.h"

#include <algorithm>
#include <cmath>

namespace halvane::varn::dsp
{
namespace
{
constexpr float twoToMinus31 = 4.656612873077393e-10f;
}

void LfoOscChaosin::cycleChanged() noexcept
{
    // Two thirds of a cycle, rounded to whole samples: 48000 Hz and 1 s give 32000.
    waitLength = static_cast<int> (std::floor (sampleRate * cycleTime * 2.0f / 3.0f + 0.5f));
    waitCounter = 0;
}

void LfoOscChaosin::startEvent() noexcept
{
    waitCounter = 0;
    eventActive = true;
    ramp = -1.0f;

    const auto h = static_cast<float> (nextRandom (seed)) * twoToMinus31 * 4.0f - 2.0f;
    const auto eventCycles = std::exp2 (h); // 0.25 .. 4 cycles
    const auto eventSamples = cycleTime * sampleRate * eventCycles;
    rampIncrement = eventSamples > 0.0f ? 2.0f / eventSamples : 2.0f;

    eventKind = (nextRandom (seed) & 0xff) < 80 ? 1 : 0;

    if (eventKind == 0)
    {
        const auto a = static_cast<float> (nextRandom (seed)) * twoToMinus31;
        // Squaring favours low bumps: a draw of 0.5 gives a height of 0.25.
        bumpHeight = a * a;
    }

    // A whole-cycle shift faster than one cycle only goes forward.
    direction = eventKind == 1 && eventCycles < 1.0f ? 0 : (nextRandom (seed) & 1);
}

void LfoOscChaosin::advance (int numSamples) noexcept
{
    LfoOscPhasor::advance (numSamples);

    if (! eventActive)
    {
        // Clamping keeps the counter from growing past the wait, and a negative block length adds
        // nothing.
        waitCounter = std::min (waitCounter + std::max (0, numSamples), waitLength);

        if (waitCounter < waitLength)
            return;

        startEvent();
    }

    ramp += static_cast<float> (numSamples) * rampIncrement;

    if (ramp > 1.0f)
    {
        // Both kinds end without a jump: a bump is back at 0, and a shift has reached a whole
        // cycle, which sounds the same as 0.
        reset();
        return;
    }

    if (eventKind == 0)
    {
        const auto bump = 1.0f - ramp * ramp;
        offset = bump * bump * bumpHeight;
    }
    else
    {
        // Rises smoothly from 0 at ramp -1 through 0.5 at ramp 0 to 1 at ramp 1.
        offset = 0.25f * ramp * (3.0f - ramp * ramp) + 0.5f;
    }

    if (direction == 1)
        offset = -offset;
}

float LfoOscChaosin::getValue() const noexcept
{
    // The offset can be negative; phase 0.1 with offset -0.25 wraps to 0.85.
    const auto shifted = static_cast<double> (offset) + 1.0 + phase;
    return LfoOscSin::sineOf (shifted - std::floor (shifted));
}

void LfoOscChaosin::reset() noexcept
{
    eventActive = false;
    ramp = rampIncrement = offset = 0.0f;
    waitCounter = 0;
}
} // namespace halvane::varn::dsp
