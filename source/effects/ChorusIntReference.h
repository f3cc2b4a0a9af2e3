#pragma once

#include "effects/ChorusIntIndex.h"

/** The chorus engine's processing kernels: input stage (dry path, input high-pass into the ring), tap
    stage (cubic reads, mode 4 with smoothed positions) and the crosswise output mix. */
class ChorusIntReference : public ChorusIntIndex
{
public:
    ChorusIntReference();

    bool processFrames (const float* in, float* out, int frames) override;
    void processBlock128 (const float* in, float* out, int frames) override;

protected:
    /** Unsmoothed taps are read side by side in SIMD lanes (the same result); off, one after the other. */
    bool tapsInLanes = true;

private:
    float readTap (uint32_t position, bool leftData) const noexcept;
    /** The tap stage of modes 1 to 3 with the taps in lanes: frames x 2 sub-samples from base0. */
    void readTapsInLanes (uint32_t base0, int subSamples, int numTaps) noexcept;

    std::array<float, 256 * 4> tapBuffer {};
    std::array<float, 128 * 4> dryBuffer {};
};
