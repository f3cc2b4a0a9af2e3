#pragma once

#include <vector>

/* Small numeric helpers of the value converters and time ranges. All pure and allocation-free:
   any thread, the audio thread included. */
namespace osmira::utils::scaling
{
/** A level or amount control reaches its full effect at 120 of 127: the top 7/127 of its travel saturates. */
inline constexpr float controlScale = 127.0f / 120.0f;

/** The entry of ascending values nearest to x (the later one on a tie); the first or last entry for x
    outside. An empty list gives x. */
float snapToNearest (const std::vector<float>& ascendingValues, float x) noexcept;

/** e to the power x by a fifth-order series on the fractional part and repeated multiplication by e
    for the integer part. |x| is limited to 88 (beyond which a float over- or underflows anyway), so the
    loop always ends; NaN gives NaN. */
float fastExp (float x) noexcept;

/** Natural logarithm by a polynomial in the mantissa plus exponent x ln 2; y must be positive (0 or
    less gives the logarithm of the smallest normal float). */
float approximateLog (float y) noexcept;

/** The normalising functions of a logarithmic range start..end (start > 0). */
float logRangeConvertTo0to1 (float start, float end, float value) noexcept;
float logRangeConvertFrom0to1 (float start, float end, float normalised) noexcept;
} // namespace osmira::utils::scaling
