#pragma once

#include "effects/PhaserLfo.h"

#include <array>

namespace osmira::dsp
{
/** The settings both phaser kernels read (written once per block by the effect). */
struct PhaserSettings
{
    float rate = 0.0f;   // Hz
    float depth = 0.0f;  // 0..1
    float centre = 560.0f; // Hz
    float res = 0.0f;    // feedback 0..0.99
    bool poles = false;  // false: 6 stages, true: 12
    float mix = 0.0f;
};

/** One channel of the phaser: a cascade of 6 or 12 first-order all-passes with feedback whose break
    frequencies spread above a frequency that a sine LFO sweeps once per block. Audio thread. */
class PhaserCore
{
public:
    static constexpr int numStages = 12;
    static constexpr int maximumBlock = 64;

    explicit PhaserCore (const PhaserSettings& settings);

    void setSampleRate (float newSampleRate) noexcept;

    /** In place allowed; blocks longer than 64 samples are split. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** The swept frequency of the last block (Hz). */
    float getLastFrequency() const noexcept { return lastFrequency; }

private:
    void processSlice (const float* input, float* output, int numSamples) noexcept;

    const PhaserSettings& settings;
    hvl::LFO lfo;
    std::array<float, maximumBlock> lfoBuffer {};
    std::array<float, numStages> coefficients {}, states {};
    float lastOutput = 0.0f;
    float sampleRate = 44100.0f;
    float lastFrequency = 0.0f;
};
} // namespace osmira::dsp
