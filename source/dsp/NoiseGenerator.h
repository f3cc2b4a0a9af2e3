#pragma once

#include <vector>

namespace osmira::dsp
{
/** The layer's noise source: the sum of two Gaussian tables of prime lengths (32,749 and 21,323), read
    in step, so the pattern repeats only after their product (about 7e8 samples). Each generator seeds
    itself from the operating system, so two layers never play the same noise.

    Audio thread: process() once per sub-block, then voices read getBuffer(). prepare() allocates. */
class NoiseGenerator
{
public:
    static constexpr int firstTableLength = 32749;
    static constexpr int secondTableLength = 21323;

    NoiseGenerator();

    /** Sizes the noise buffer for blocks of up to maximumBlockSize samples (not real-time safe). */
    void prepare (int maximumBlockSize);

    /** Writes numSamples noise samples (standard deviation about 0.82) to the start of the buffer. */
    void process (int numSamples) noexcept;

    const float* getBuffer() const noexcept { return buffer.data(); }
    int getBufferSize() const noexcept { return static_cast<int> (buffer.size()); }

private:
    std::vector<float> firstTable, secondTable, buffer;
    int firstPosition = 1000, secondPosition = 2000;
};
} // namespace osmira::dsp
