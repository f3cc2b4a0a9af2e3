#include "effects/FdnLine.h"

#include <algorithm>
#include <cmath>

namespace osmira::dsp
{
void FdnLine::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    capacity = (int) (sampleRate * 1.0f);
    buffer.assign ((size_t) capacity + 2, 0.0f);
    writeIndex = 0;
}

void FdnLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

float FdnLine::writeAndRead (float a, float t) noexcept
{
    const auto length = (int) buffer.size();
    if (length == 0)
        return 0.0f;

    buffer[(size_t) writeIndex] = a;

    const auto distance = std::clamp (t * sampleRate, 0.0f, (float) capacity);
    auto position = (float) writeIndex - distance;
    if (position < 0.0f)
        position += (float) length;

    auto i = (int) position;
    const auto f = position - (float) i;
    // i is within 0 .. length, so the neighbours are at most one length outside the buffer: one
    // add or subtract wraps them (a division per read was the reverb's largest cost).
    const auto at = [this, length] (int index)
    {
        if (index >= length)
            index -= length;
        else if (index < 0)
            index += length;
        return buffer[(size_t) index];
    };
    const auto ym1 = at (i - 1);
    const auto y0 = at (i);
    const auto y1 = at (i + 1);
    const auto y2 = at (i + 2);
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);

    if (++writeIndex >= length)
        writeIndex = 0;
    return ((c3 * f + c2) * f + c1) * f + y0;
}
} // namespace osmira::dsp
