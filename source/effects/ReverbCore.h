#pragma once

#include "effects/PreDelayLine.h"
#include "effects/ReverbChannel.h"

#include <array>
#include <vector>

namespace osmira::dsp
{
/** The reverb's signal path for one or two channels: pre-delay, then an eight-line feedback network per
    channel whose line lengths a slow sine modulates (opposite biases give the stereo image). Allocation
    only in prepare; process on the audio thread. */
class ReverbCore
{
public:
    static constexpr int sineTableSize = 2048;

    ReverbCore();

    /** Message thread (prepare): lines, pre-delays and scratch buffers for this rate and block limit. */
    void prepare (float sampleRate, int blockLimit);

    /** Clears lines, states and pre-delays; the modulation phase runs on. */
    void clear();

    /** inR/outR may be null (mono). Blocks longer than the block limit are refused (nothing written).
        preDelay and the modulation frequency in seconds and Hz, the others 0..1 (filter -1..1). */
    void process (const float* inL, const float* inR, float preDelay, float size, float decay, float modFreq, float modDepth,
                  float filter, float* outL, float* outR, int numSamples) noexcept;

    int getBlockLimit() const noexcept { return blockLimit; }

private:
    void advanceModulationPhase (double increment) noexcept
    {
        modulationPhase += increment;
        if (modulationPhase >= 1.0)
            modulationPhase -= 1.0;
        else if (modulationPhase < 0.0)
            modulationPhase += 1.0;
    }

    ReverbChannel channelL, channelR;
    PreDelayLine preDelayL, preDelayR;
    std::array<float, sineTableSize> sineTable {};
    double modulationPhase = 0.0;
    float sampleRate = 44100.0f;
    int blockLimit = 16384;
    std::vector<float> feedbackGains, modulation;
};
} // namespace osmira::dsp
