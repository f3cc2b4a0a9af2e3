#pragma once

#include <cstdint>
#include <vector>

namespace osmira::dsp
{
/** The layer's noise source: the sum of two Gaussian tables of prime lengths (32,749 and 21,323), read
    in step, so the pattern repeats only after their product (about 7e8 samples). Each generator seeds
    itself afresh, so two layers never play the same noise; setRandomSeed makes the tables repeatable.

    Audio thread: process() once per sub-block, then voices read getBuffer(). prepare() allocates. */
class NoiseGenerator
{
public:
    static constexpr int firstTableLength = 32749;
    static constexpr int secondTableLength = 21323;

    NoiseGenerator();

    /** Draws both tables from seed and reads them from their start positions again: the same seed
        gives the same noise. Message thread, never during a block. */
    void setRandomSeed (std::uint64_t seed);

    /** Sizes the noise buffer for blocks of up to maximumBlockSize samples (not real-time safe). */
    void prepare (int maximumBlockSize);

    /** Writes numSamples noise samples (standard deviation about 0.82) to the start of the buffer. */
    void process (int numSamples) noexcept;

    const float* getBuffer() const noexcept { return buffer.data(); }
    int getBufferSize() const noexcept { return static_cast<int> (buffer.size()); }

private:
    std::vector<float> firstTable, secondTable, buffer;
    static constexpr int firstStartPosition = 1000, secondStartPosition = 2000;
    int firstPosition = firstStartPosition, secondPosition = secondStartPosition;
};
} // namespace osmira::dsp
