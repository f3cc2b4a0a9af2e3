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

private:
    float readTap (uint32_t position, bool leftData) const noexcept;

    std::array<float, 256 * 4> tapBuffer {};
    std::array<float, 128 * 4> dryBuffer {};
};
