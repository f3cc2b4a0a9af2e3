/*
 * Moves a pitch in note numbers linearly towards the latest note, over a time proportional to the
 * distance. The first note is taken at once; later ones set a target and a step count, which
 * advance() runs down to derive the current pitch.
 */
#include "GlideState.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <cmath>

namespace osmira::synth
{
void GlideState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Ends a running glide on its target; the next note still glides from there.
    current = target;
    remaining = stepsToTarget = 0;
    duration = 0.0f;
}

void GlideState::restartRamp (int steps) noexcept
{
    stepsToTarget = remaining = std::max (0, steps);
    // A glide time of 0 ends here, which also keeps the division below from dividing by zero.
    if (remaining == 0)
    {
        current = target;
        step = 0.0f;
        return;
    }
    step = (target - current) / static_cast<float> (remaining);
}

void GlideState::setNote (int note) noexcept
{
    if (! placed)
    {
        jumpTo (note);
        return;
    }

    target = static_cast<float> (note);
    interval = std::abs (target - current);
    // At 1.5 s per octave, 4 semitones take 0.5 s, or 24000 steps at 48 kHz.
    duration = timePerOctave / 12.0f * interval;
    restartRamp (static_cast<int> (std::floor (duration * sampleRate)));
}

void GlideState::jumpTo (int note) noexcept
{
    current = target = static_cast<float> (note);
    remaining = stepsToTarget = 0;
    step = 0.0f;
    placed = true;
}

void GlideState::setTimePerOctave (float seconds) noexcept
{
    timePerOctave = seconds;
    const auto d = timePerOctave / 12.0f * interval;

    // Setting the same time again must not restart the ramp.
    if (halvane::approximatelyEqual (d, duration))
        return;

    duration = d;
    auto steps = static_cast<int> (std::floor (d * sampleRate));

    // A running glide keeps the fraction it still has to go.
    if (stepsToTarget > 0 && remaining > 0)
        steps = static_cast<int> (std::floor (static_cast<float> (remaining) / static_cast<float> (stepsToTarget) * static_cast<float> (steps)));
    else if (remaining == 0)
        return;

    restartRamp (steps);
}

void GlideState::advance (int n) noexcept
{
    if (n < remaining)
    {
        // Measured back from the target: summing steps in float drifts past the target early.
        remaining -= n;
        current = target - static_cast<float> (remaining) * step;
    }
    else
    {
        // An n beyond the remaining steps cannot overshoot the target.
        current = target;
        remaining = 0;
    }
}
} // namespace osmira::synth
