#pragma once

#include "dsp/AnalogueEnvelope.h"

namespace osmira::dsp
{
/** The Rev 3 filter's envelope: every segment linear, then exponential.
    States: 0 idle, 1 attack linear, 2 attack exponential, 3 decay linear, 4 decay exponential,
    5 sustain, 6 release linear, 7 release exponential, 8 fast release. Audio thread only. */
class Rev3VcfEnv : public AnalogueEnvelope
{
public:
    explicit Rev3VcfEnv (int voiceIndex);
};
} // namespace osmira::dsp
