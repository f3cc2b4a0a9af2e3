/*
 * Raises a gain exponentially to 1 after a restart. A change of rate or time recomputes the
 * per-sample multiplier but leaves the gain where it is, and advance() applies that multiplier for
 * a whole block at once.
 */
#include "xmod/IntroFade.h"

#include <cmath>

namespace osmira::xmod
{
void IntroFade::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateMultiplier();
}

void IntroFade::setTime (float seconds) noexcept
{
    time = seconds;
    updateMultiplier();
}

void IntroFade::updateMultiplier() noexcept
{
    const auto length = static_cast<double> (time) * sampleRate;
    // The n-th root of 1 / startLevel: at 44100 samples, 44100 multiplications take 0.001 to 1.
    multiplier = length < 1.0 ? 1.0 : std::exp (-std::log (static_cast<double> (startLevel)) / length);
}

void IntroFade::restart() noexcept
{
    gain = static_cast<double> (time) * sampleRate < 1.0 ? 1.0 : startLevel;
}

void IntroFade::advance (int numSamples) noexcept
{
    if (gain >= 1.0 || numSamples < 1)
        return;

    // Integer power by repeated squaring.
    auto factor = 1.0;
    auto base = multiplier;
    for (auto e = static_cast<unsigned> (numSamples); e != 0; e >>= 1)
    {
        if ((e & 1u) != 0)
            factor *= base;
        base *= base;
    }

    gain = std::fmin (1.0, gain * factor);
}
} // namespace osmira::xmod
