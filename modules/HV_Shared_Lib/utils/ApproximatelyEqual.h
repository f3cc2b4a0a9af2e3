#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvane
{
/** Tolerant comparison of two floating-point values, used wherever a stored value decides whether
    something changed (smoother targets, tempo, breakpoints, watchers).

    Two finite values are equal when their difference is at most the absolute tolerance or at most the
    relative tolerance times the larger magnitude; the defaults are the smallest normal value and the
    type's epsilon. Values that are not finite are equal only when they compare equal. (The framework's
    own function of the same name compares differently in the version we build with, so the product
    uses this one.) Pure, any thread.
*/
template <typename Type>
constexpr bool approximatelyEqual (Type a, Type b,
                                   Type absoluteTolerance = std::numeric_limits<Type>::min(),
                                   Type relativeTolerance = std::numeric_limits<Type>::epsilon()) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= absoluteTolerance
        || difference <= relativeTolerance * std::max (std::abs (a), std::abs (b));
}
} // namespace halvane
