/*
 * Produces a sine that jumps between `count` evenly spaced phase positions. advance() moves a slow
 * base phase and the step position k separately, and getValue() adds them. cycleChanged() derives
 * both increments from the settings, so setParameter() calls it after a change.
 */
#include "HV_Shared_Lib/dsp/LfoOscNPhase.h"

#include "HV_Shared_Lib/dsp/LfoOscSin.h"

#include <cmath>

namespace halvane::varn::dsp
{
void LfoOscNPhase::cycleChanged() noexcept
{
    // A parameter from 0 to 1 gives 2 to 8 positions; 0.5 gives 5.
    count = std::round (6.0f * countParameter + 2.0f);
    inverseCount = 1.0f / count;
    speed = approximatePow2 (8.0f * speedParameter);

    const auto cycleSamples = static_cast<double> (cycleTime) * static_cast<double> (sampleRate);
    const auto valid = cycleSamples > 0.0 && std::isfinite (cycleSamples);
    baseIncrement = valid ? 1.0 / (count * cycleSamples) : 0.0;
    stepIncrement = valid ? speed / cycleSamples : 0.0;
}

void LfoOscNPhase::setParameter (int index, float value) noexcept
{
    if (index == 0)
        speedParameter = value;
    else if (index == 1)
        countParameter = value;
    else
        return;

    cycleChanged();
}

void LfoOscNPhase::setPhase (double newPhase) noexcept
{
    phase = newPhase;
    // Keeps k in step with the phase: speed 1, count 4 and phase 0.5 give k = 2.
    k = std::fmod (speed * newPhase * count, static_cast<double> (count));
}

void LfoOscNPhase::advance (int numSamples) noexcept
{
    phase += numSamples * baseIncrement;
    if (phase >= 1.0)
        phase -= std::floor (phase);

    k += numSamples * stepIncrement;
    if (k >= count)
        k = std::fmod (k, static_cast<double> (count));
}

float LfoOscNPhase::getValue() const noexcept
{
    // Only the whole part of k counts: with count 4, k = 2.7 and phase 0.1 give 0.6.
    const auto p = phase + std::floor (k) * inverseCount;
    return LfoOscSin::sineOf (p - std::floor (p));
}
} // namespace halvane::varn::dsp
