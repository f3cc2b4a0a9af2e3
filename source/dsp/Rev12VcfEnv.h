#pragma once

#include "dsp/AnalogueEnvelope.h"

namespace osmira::dsp
{
/** The Rev 1/2 filter's envelope: linear then exponential attack and decay, a linear release.
    States: 0 idle, 1 attack linear, 2 attack exponential, 3 decay linear, 4 decay exponential,
    5 sustain, 6 release (to 0), 7 fast release. Audio thread only. */
class Rev12VcfEnv : public AnalogueEnvelope
{
public:
    explicit Rev12VcfEnv (int voiceIndex);
};
} // namespace osmira::dsp
