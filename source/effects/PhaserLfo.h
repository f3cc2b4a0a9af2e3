#pragma once

#include <array>

namespace osmira::dsp::hvl
{
/** The phaser's sine LFO: a 256-entry table read with linear interpolation. The phase runs in double
    (entries 0 .. 256) so slow synced sweeps keep their length. Audio thread after construction. */
class LFO
{
public:
    static constexpr int tableSize = 256;

    LFO();
    virtual ~LFO() = default;

    /** Sample rate; the phase restarts at 0. */
    void setSampleRate (float newSampleRate) noexcept;

    /** The rate in Hz is read through this pointer at every generate(); output goes to the buffer. */
    void setRateSource (const float* rateHz) noexcept { rate = rateHz; }
    void setOutput (float* buffer) noexcept { output = buffer; }

    /** 0 reads the sine, 1 the pulse (1 where the sine is positive). */
    void setShape (int newShape) noexcept { shape = newShape; }

    void generate (int numSamples) noexcept;

    double getPhase() const noexcept { return phase; }

private:
    float sampleRate = 44100.0f;
    const float* rate = nullptr;
    float* output = nullptr;
    double phase = 0.0;
    int shape = 0;
    std::array<float, tableSize + 1> sineTable {}, pulseTable {};
};
} // namespace osmira::dsp::hvl
