#include "FastMath.h"

#include <cmath>
#include <cstdint>

namespace osmira
{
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
