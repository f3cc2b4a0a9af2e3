/*
 * Smooths each noise step twice, the second stage reading the first one's fresh output.
 */
#include "HV_Shared_Lib/dsp/LfoOscNoiseRed.h"

namespace halvane::varn::dsp
{
void LfoOscNoiseRed::advance (int numSamples) noexcept
{
    // Not the direct base's advance, which would use up the counted steps.
    LfoOscPhasor::advance (numSamples);

    for (auto steps = countSteps (numSamples); steps > 0; --steps)
    {
        y += (nextInput() - y) * coefficient;
        y2 += (y - y2) * coefficient;
    }
}

void LfoOscNoiseRed::reset() noexcept
{
    LfoOscNoiseBrown::reset();
    y2 = 0.0f;
}
} // namespace halvane::varn::dsp
