#pragma once

#include "dsp/AnalogueEnvelope.h"

namespace osmira::dsp
{
/** The amplifier and its envelope: exponential attack; decay and release linear, then exponential.
    States: 0 idle, 1 attack, 2 decay linear, 3 decay exponential, 4 sustain, 5 release linear,
    6 release exponential, 7 fast release. Audio thread only. */
class Vca : public AnalogueEnvelope
{
public:
    explicit Vca (int voiceIndex);

    /** Advances one step per sample and multiplies the samples by the level (the step comes first). */
    void process (float* samples, int numSamples) noexcept;
};
} // namespace osmira::dsp
