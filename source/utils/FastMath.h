#pragma once

#include <cmath>
#include <cstdint>

namespace osmira
{
/** 2 to the power x by a fifth-order series of e^y on the fractional part; its exact results are
    part of the instrument's sound (oscillator pitches and filter cutoffs). Pure, any thread.
    The integer part is taken modulo 32, as the shift that forms it is. Inline: the oscillators and
    filters call it for every sample. */
inline float fastExp2 (float x) noexcept
{
    if (! std::isfinite (x))
        return std::isnan (x) ? x : (x > 0.0f ? INFINITY : 0.0f);

    // Beyond +-2^31 the truncation to int is undefined; clamp to what the shift can represent anyway.
    if (x > 2147483520.0f) x = 2147483520.0f;
    if (x < -2147483520.0f) x = -2147483520.0f;

    const auto k = static_cast<int> (x);
    const auto y = (x - static_cast<float> (k)) * 0.6931471805599453f;
    const auto e = ((((y * 0.2f + 1.0f) * (y * 0.25f) + 1.0f) * (y * 0.333f) + 1.0f) * (y * 0.5f) + 1.0f) * y + 1.0f;

    if (x > 0.0f)
        return e * static_cast<float> (std::uint32_t { 1 } << (static_cast<unsigned> (k) % 32u));

    return e * (1.0f / static_cast<float> (std::uint32_t { 1 } << (static_cast<unsigned> (-k) % 32u)));
}

/** base to the power exponent for base > 0: repeated squaring for the integer part, fastExp2 for the
    fraction. Exponents below zero or above 64 are clamped into [0, 64] before the integer part is
    taken, so the squaring loop always ends. Pure, any thread. */
float fastPow (float base, float exponent) noexcept;
} // namespace osmira
