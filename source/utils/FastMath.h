#pragma once

namespace osmira
{
/** 2 to the power x by a fifth-order series of e^y on the fractional part; its exact results are
    part of the instrument's sound (oscillator pitches and filter cutoffs). Pure, any thread.
    The integer part is taken modulo 32, as the shift that forms it is. */
float fastExp2 (float x) noexcept;

/** base to the power exponent for base > 0: repeated squaring for the integer part, fastExp2 for the
    fraction. Exponents below zero or above 64 are clamped into [0, 64] before the integer part is
    taken, so the squaring loop always ends. Pure, any thread. */
float fastPow (float base, float exponent) noexcept;
} // namespace osmira
