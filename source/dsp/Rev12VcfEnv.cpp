/*
 * Supplies the constants, scaling tables and segment order that make the general AnalogueEnvelope
 * behave as this filter's envelope; the class adds no processing of its own.
 */
#include "Rev12VcfEnv.h"

#include "parameters/ScalingCurves.h"

namespace osmira::dsp
{
namespace
{
    using S = AnalogueEnvelope::Segment;

    // The first two values are 1 - e^-x and e^-x for the same x, so they add up to 1 and have to
    // change together.
    const AnalogueEnvelope::Shape rev12Shape {
        0.6027114f, // 1 - e^-0.9230922
        0.3972886f, // e^-0.9230922
        true, 0.649f, 0.127f,
        0.22f, 0.381f,
        false, 0.0f, 0.381f,
        Vintage::filterEnvelope,
        &utils::scaling::filterAttackTable,
        &utils::scaling::filterDecayReleaseTable,
        { S::idle, S::attackLinear, S::attackExponential, S::decayLinear, S::decayExponential,
          S::sustain, S::releaseLinear, S::fastRelease, S::fastRelease },
        8
    };
} // namespace

Rev12VcfEnv::Rev12VcfEnv (int voiceIndexToUse) : AnalogueEnvelope (rev12Shape, voiceIndexToUse) {}
} // namespace osmira::dsp
