#include "FastMath.h"

#include <cmath>
#include <cstdint>

namespace osmira
{
float fastExp2 (float x) noexcept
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

float fastPow (float base, float exponent) noexcept
{
    if (std::isnan (exponent))
        return exponent;

    // Callers pass exponents whose integer part is 0 or positive; keep others from looping forever.
    if (exponent < 0.0f) exponent = 0.0f;
    if (exponent > 64.0f) exponent = 64.0f;

    auto i = static_cast<int> (exponent);
    auto result = 1.0f;
    auto d = base;

    while (i != 0)
    {
        if ((i & 1) != 0)
            result *= d;

        i >>= 1;
        d *= d;
    }

    const auto fraction = exponent - std::trunc (exponent);

    if (fraction == 0.0f)
        return result;

    return result * fastExp2 (std::log2 (base) * fraction);
}
} // namespace osmira
