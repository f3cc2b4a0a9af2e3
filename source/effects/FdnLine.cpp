#include "effects/FdnLine.h"

#include <algorithm>
#include <cmath>

namespace osmira::dsp
{
void FdnLine::prepare (float newSampleRate, float maximumSeconds)
{
    sampleRate = newSampleRate;
    capacity = std::max (0, (int) std::ceil (sampleRate * maximumSeconds));
    // The interpolator reads one sample beyond the capacity and two before the newest one.
    auto length = 4;
    while (length < capacity + 3)
        length *= 2;
    buffer.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
}

void FdnLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

float FdnLine::writeAndRead (float a, float t) noexcept
{
    if (buffer.empty())
        return 0.0f;

    buffer[(size_t) writeIndex] = a;

    // Whole and fractional distance are split before touching the write index, so the fraction keeps
    // the float's full precision however far into the ring the write index is.
    const auto distance = std::clamp (t * sampleRate, 0.0f, (float) capacity);
    const auto whole = (int) distance;
    const auto fraction = distance - (float) whole;
    auto i = writeIndex - whole;
    auto f = 0.0f;
    if (fraction > 0.0f)
    {
        --i;
        f = 1.0f - fraction;
    }

    const auto ym1 = buffer[(size_t) ((i - 1) & mask)];
    const auto y0 = buffer[(size_t) (i & mask)];
    const auto y1 = buffer[(size_t) ((i + 1) & mask)];
    const auto y2 = buffer[(size_t) ((i + 2) & mask)];
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);

    writeIndex = (writeIndex + 1) & mask;
    return ((c3 * f + c2) * f + c1) * f + y0;
}
} // namespace osmira::dsp
