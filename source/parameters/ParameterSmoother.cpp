/*
 * Ramps a normalised value linearly towards a target that may be set from another thread.
 * setTarget publishes the target and raises pending; advance picks it up, spreads the change over
 * rampLength samples and returns the value after the block. resetTo and reset jump without a ramp
 * and write the plain ramp fields, so they must not overlap advance.
 */
#include "parameters/ParameterSmoother.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <cmath>

namespace osmira
{
namespace
{
    // Far beyond any audio rate; keeps the conversion to int defined.
    constexpr float maximumSampleRate = 1.0e7f;
} // namespace

ParameterSmoother::ParameterSmoother (float initialNormalisedValue) noexcept
    : target (initialNormalisedValue),
      current (initialNormalisedValue),
      latchedTarget (initialNormalisedValue)
{
}

void ParameterSmoother::resetTo (float normalisedValue) noexcept
{
    target.store (normalisedValue);
    current = latchedTarget = normalisedValue;
    stepsRemaining = 0;
    step = 0.0f;
    pending.store (true);
}

void ParameterSmoother::setTarget (float normalisedTarget) noexcept
{
    // Stored before the flag, so an advance that clears pending sees this target.
    target.store (normalisedTarget);
    pending.store (true);
}

void ParameterSmoother::reset (float newSampleRate) noexcept
{
    // A non-finite, zero or negative rate gives a ramp length of 0, so changes apply at once.
    const auto usableRate = std::isfinite (newSampleRate) && newSampleRate > 0.0f ? std::min (newSampleRate, maximumSampleRate) : 0.0f;
    sampleRate = newSampleRate;
    rampLength = static_cast<int> (std::floor (usableRate * rampSeconds));
    current = latchedTarget = target.load();
    stepsRemaining = 0;
    step = 0.0f;
    pending.store (true);
}

float ParameterSmoother::advance (int numSamples) noexcept
{
    if (pending.exchange (false))
    {
        const auto newTarget = target.load();

        if (! halvane::approximatelyEqual (newTarget, latchedTarget))
        {
            latchedTarget = newTarget;
            stepsRemaining = rampLength;

            if (rampLength > 0)
                step = (newTarget - current) / static_cast<float> (rampLength);
            else
                current = newTarget;
        }
    }

    if (current == latchedTarget)
    {
        stepsRemaining = 0; // a ramp back to where we stand is over at once, not re-queued forever
        return current;
    }

    if (numSamples < stepsRemaining)
    {
        stepsRemaining -= numSamples;
        current += static_cast<float> (numSamples) * step;
        return current;
    }

    // Assigning the target exactly drops the rounding error of the summed steps.
    current = latchedTarget;
    stepsRemaining = 0;
    return current;
}
} // namespace osmira
