/*
 * Supplies the constants and segment order that make the shared AnalogueEnvelope the Rev 3
 * filter's envelope; the constructor adds nothing further.
 */
#include "Rev3VcfEnv.h"

#include "parameters/ScalingCurves.h"

namespace osmira::dsp
{
namespace
{
    using S = AnalogueEnvelope::Segment;

    // The segment list follows the state numbers given in the header, so both must change
    // together.
    const AnalogueEnvelope::Shape rev3Shape {
        0.0951626f, // 1 - e^-0.1
        0.0965635f, // e^-2.3375547
        true, 0.504f, 0.284f,
        0.669f, 0.586f,
        true, 0.669f, 0.586f,
        Vintage::filterEnvelope,
        &utils::scaling::filterAttackTable,
        &utils::scaling::filterDecayReleaseTable,
        { S::idle, S::attackLinear, S::attackExponential, S::decayLinear, S::decayExponential,
          S::sustain, S::releaseLinear, S::releaseExponential, S::fastRelease },
        9
    };
} // namespace

Rev3VcfEnv::Rev3VcfEnv (int voiceIndexToUse) : AnalogueEnvelope (rev3Shape, voiceIndexToUse) {}
} // namespace osmira::dsp
