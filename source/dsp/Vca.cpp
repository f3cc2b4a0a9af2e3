/*
 * Gives the shared AnalogueEnvelope the amplifier's constants and segment order, then applies its
 * level to a block in place.
 */
#include "Vca.h"

#include "parameters/ScalingCurves.h"

namespace osmira::dsp
{
namespace
{
    using S = AnalogueEnvelope::Segment;

    // The attack has no linear part, so its flag is false and eight states are in use; the ninth
    // list slot just repeats fastRelease.
    const AnalogueEnvelope::Shape vcaShape {
        0.9999546f, // 1 - e^-10
        0.0701584f, // e^-2.657
        false, 0.0f, 0.0f,
        0.299f, 0.085f,
        true, 0.299f, 0.085f,
        Vintage::amplifierEnvelope,
        &utils::scaling::ampAttackTable,
        &utils::scaling::ampDecayReleaseTable,
        { S::idle, S::attackExponential, S::decayLinear, S::decayExponential, S::sustain,
          S::releaseLinear, S::releaseExponential, S::fastRelease, S::fastRelease },
        8
    };
} // namespace

Vca::Vca (int voiceIndexToUse) : AnalogueEnvelope (vcaShape, voiceIndexToUse) {}

void Vca::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= next();
}
} // namespace osmira::dsp
