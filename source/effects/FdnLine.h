#pragma once

#include <vector>

namespace osmira::dsp
{
/** One delay line of the reverb's feedback network: writes a sample and reads it back at a fractional
    distance in seconds with a 4-point Catmull-Rom interpolator. The ring is a power of two long, so
    indices wrap with a mask. Allocation only in prepare. */
class FdnLine
{
public:
    /** Message thread (prepare): a capacity of maximumSeconds at this rate, cleared. */
    void prepare (float newSampleRate, float maximumSeconds = 1.0f);
    void clear();
    int getCapacity() const noexcept { return capacity; }

    /** Writes a, then reads at t seconds (clamped to 0 .. capacity). Audio thread. */
    float writeAndRead (float a, float t) noexcept;

private:
    std::vector<float> buffer;
    int capacity = 0;
    int mask = 0;
    int writeIndex = 0;
    float sampleRate = 44100.0f;
};
} // namespace osmira::dsp
