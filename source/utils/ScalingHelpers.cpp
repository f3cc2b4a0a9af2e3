/*
 * Converts values for controls and time ranges: snaps to a sorted list, approximates e^x and ln,
 * and maps a logarithmic range to 0..1 and back. The functions keep no state and call nothing of
 * each other. Out-of-range input is clamped or answered with a fixed result rather than reported.
 */
#include "utils/ScalingHelpers.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace osmira::utils::scaling
{
namespace
{
    constexpr float eulersNumber = 2.718281828459045f;
    constexpr float fastExpLimit = 88.0f;

    float nearer (float x, float below, float above) noexcept
    {
        return (x - below) < (above - x) ? below : above; // a tie goes to the upper entry
    }
} // namespace

float snapToNearest (const std::vector<float>& values, float x) noexcept
{
    if (values.empty())
        return x;

    if (x <= values.front())
        return values.front();

    if (x >= values.back())
        return values.back();

    // Binary search that stops as soon as x lies between an entry and its neighbour. The two
    // checks above put x strictly inside the list. For {1, 2, 4} and x = 3, mid is 1, 3 lies
    // between 2 and 4, and the tie gives 4.
    size_t lo = 0;
    size_t hi = values.size();

    while (lo < hi)
    {
        const auto mid = (lo + hi) / 2;
        const auto entry = values[mid];

        if (entry == x || halvane::approximatelyEqual (entry, x))
            return entry;

        if (x < entry)
        {
            if (mid > 0 && x > values[mid - 1])
                return nearer (x, values[mid - 1], entry);
            hi = mid;
        }
        else
        {
            if (mid + 1 < values.size() && x < values[mid + 1])
                return nearer (x, entry, values[mid + 1]);
            lo = mid + 1;
        }
    }

    return values[std::min (lo, values.size() - 1)]; // NaN ends here
}

float fastExp (float x) noexcept
{
    if (std::isnan (x))
        return x;

    x = std::clamp (x, -fastExpLimit, fastExpLimit);

    // Rounding towards zero keeps |f| below 1, where the series is accurate. For x = -1.5, k is -1
    // and f is -0.5, so the result is e^-0.5 / e, about 0.223.
    const auto k = x > 0.0f ? std::floor (x) : std::ceil (x);
    const auto f = x - k;

    auto e = 1.0f;
    for (int i = 0; i < static_cast<int> (std::abs (k)); ++i)
        e *= eulersNumber;

    const auto p = 1.0f + f * (1.0f + 0.5f * f * (1.0f + 0.333f * f * (1.0f + 0.25f * f * (1.0f + 0.2f * f))));
    return x > 0.0f ? p * e : p / e;
}

float approximateLog (float y) noexcept
{
    // The negated test also catches NaN.
    if (! (y > 0.0f))
        y = std::numeric_limits<float>::min();

    int exponent = 0;
    const auto half = std::frexp (y, &exponent); // y = half x 2^exponent, half in [0.5, 1)
    // Doubling moves the mantissa to [1, 2), the polynomial's range, so the exponent drops by one.
    // For y = 8, m is 1 and e is 3, giving about 2.079.
    const auto m = static_cast<double> (half) * 2.0;
    const auto e = static_cast<double> (exponent - 1);

    const auto ln = (((0.44717955 - 0.056570851 * m) * m - 1.4699568) * m + 2.8212026) * m - 1.7417939 + e * 0.6931471806;
    return static_cast<float> (ln);
}

float logRangeConvertTo0to1 (float start, float end, float value) noexcept
{
    // For 20..20000, the value 200 gives ln 10 / ln 1000, or 1/3. An empty or reversed range gives
    // 0.
    const auto span = std::log (end) - std::log (start);
    if (! (span > 0.0f) || ! (value > 0.0f))
        return 0.0f;

    return std::clamp ((std::log (value) - std::log (start)) / span, 0.0f, 1.0f);
}

float logRangeConvertFrom0to1 (float start, float end, float normalised) noexcept
{
    if (normalised <= 0.0f)
        return start;

    if (normalised >= 1.0f)
        return end;

    // The ends are returned exactly above; the clamp stops rounding in exp and log from leaving
    // the range.
    const auto value = std::exp (std::log (start) + (std::log (end) - std::log (start)) * normalised);
    return std::clamp (value, std::min (start, end), std::max (start, end));
}
} // namespace osmira::utils::scaling
