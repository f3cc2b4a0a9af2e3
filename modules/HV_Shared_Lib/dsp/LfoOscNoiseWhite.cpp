/*
 * Maps a generator integer 0..2^31 - 1 onto -1..1, so 2^30 gives 0.
 */
#include "HV_Shared_Lib/dsp/LfoOscNoiseWhite.h"

namespace halvane::varn::dsp
{
void LfoOscNoiseWhite::advance (int numSamples) noexcept
{
    LfoOscPhasor::advance (numSamples);
    value = static_cast<float> (nextRandom (seed)) * 9.313225746154785e-10f - 1.0f; // 2^-30
}

void LfoOscNoiseWhite::reset() noexcept
{
    seed = 1;
    value = 0.0f;
}
} // namespace halvane::varn::dsp
