/*
 * Delays one channel through a ring whose read head follows the write head at a variable distance.
 * Each step reads the output, moves the read head, then damps and high-passes the input minus
 * feedback before writing it. Time changes alter the head's position or, during a glide, its
 * speed. Two linked lines exchange outputs through lastOutput, so they must run in turn, sample by
 * sample. A line needs allocating before it gives sound, and its time set afterwards, since
 * resizing can alter the distance.
 */
#include "effects/DelayLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace osmira::dsp
{
namespace
{
constexpr int modulationTableSize = 2048;
constexpr double modulationFrequencyOffset = 0.05; // Hz added to the modulation rate
constexpr double modulationDepthBase = 0.006;
constexpr int interpolationMargin = 4; // the cubic reads two samples beyond the read head

/** One sine cycle over 2047 steps, so the last entry is sin(2 pi) and the table's mean is zero. */
const std::array<double, modulationTableSize>& getModulationTable()
{
    static const auto table = []
    {
        std::array<double, modulationTableSize> values {};
        for (int k = 0; k < modulationTableSize; ++k)
            values[(size_t) k] = std::sin (2.0 * std::numbers::pi * k / (modulationTableSize - 1));
        return values;
    }();
    return table;
}
} // namespace

DelayLine::DelayLine()
{
    // Builds the shared table here, so the first audio block does not have to.
    getModulationTable();
}

void DelayLine::allocate (int newMaximumDelay)
{
    maximumDelay = std::max (newMaximumDelay, 1);
    const auto newCapacity = maximumDelay + interpolationMargin;
    if (newCapacity != capacity)
    {
        buffer.assign ((size_t) newCapacity, 0.0f);
        capacity = newCapacity;
    }
    else
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    }
    // A smaller ring could leave either head outside it: a write index of 10 in a ring of 5
    // becomes 0.
    writeIndex %= capacity;
    readPosition = std::fmod (readPosition, (double) capacity);
}

void DelayLine::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    minimumFreeDelay = 0.01 * sampleRate;
}

void DelayLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    modulationPhase = 0.0;
}

double DelayLine::getCurrentDistance() const noexcept
{
    // With a capacity of 100, write 5 and read 95 give -90, which wraps to 10.
    auto distance = writeIndex - readPosition;
    if (distance < 0.0)
        distance += capacity;
    return distance;
}

void DelayLine::setDelaySamples (int samples, bool glide)
{
    samples = std::max (samples, (int) minimumFreeDelay);
    samples = std::clamp (samples, 1, std::max (maximumDelay, 1));

    // Measured from where the head is now, so a new time during a glide starts from the distance
    // reached. From 12000 to 9000 the speed is 1.5: in 6000 samples the read head covers 9000 and
    // the write head 6000.
    const auto difference = getCurrentDistance() - samples;
    delay = samples;

    if (! glide || std::abs (difference) >= glideLength || capacity == 0)
    {
        jumpToTarget();
        return;
    }

    // The read head runs faster (shorter delay) or slower (longer delay) for exactly glideLength samples,
    // which moves the distance by exactly the difference.
    readIncrement = 1.0 + difference / glideLength;
    glideSamplesLeft = glideLength;
}

void DelayLine::setDelayImmediate (double samples)
{
    const auto whole = std::clamp (std::floor (samples), 1.0, (double) std::max (maximumDelay, 1));
    delay = whole + (samples - std::floor (samples));
    jumpToTarget();
    if (capacity > 0)
    {
        readPosition = writeIndex - whole;
        if (readPosition < 0.0)
            readPosition += capacity;
    }
}

void DelayLine::jumpToTarget()
{
    readIncrement = 1.0;
    glideSamplesLeft = 0;
    if (capacity == 0)
        return;
    readPosition = writeIndex - std::floor (delay);
    // The target may predate a smaller ring and span it more than once, hence a loop.
    while (readPosition < 0.0)
        readPosition += capacity;
}

double DelayLine::readAt (double position) const noexcept
{
    const auto i = (int) std::floor (position);
    const auto t = position - i;
    const auto wrap = [this] (int index) { return index < 0 ? index + capacity : (index >= capacity ? index - capacity : index); };
    const double ym1 = buffer[(size_t) wrap (i - 1)];
    const double y0 = buffer[(size_t) wrap (i)];
    const double y1 = buffer[(size_t) wrap (i + 1)];
    const double y2 = buffer[(size_t) wrap (i + 2)];
    // The cubic gives y0 at t = 0 and y1 at t = 1, so neighbouring segments join without a step.
    const auto a0 = y2 - y1 - ym1 + y0;
    const auto a1 = ym1 - y0 - a0;
    const auto a2 = y1 - ym1;
    return ((a0 * t + a1) * t + a2) * t + y0;
}

double DelayLine::modulationScale() const noexcept
{
    return (modulationFrequency / 70.0 + modulationDepthBase) * modulationDepth;
}

double DelayLine::processSample (double input) noexcept
{
    if (capacity == 0)
        return 0.0;
    return step (input, modulationScale(), getModulationTable().data());
}

double DelayLine::readInside (double position) const noexcept
{
    // The same cubic as readAt; the four samples lie inside the ring, so no index needs wrapping.
    const auto i = (int) std::floor (position);
    if (i < 1 || i + 2 >= capacity)
        return readAt (position);
    const auto t = position - i;
    const auto* y = buffer.data() + i - 1;
    const double ym1 = y[0];
    const double y0 = y[1];
    const double y1 = y[2];
    const double y2 = y[3];
    const auto a0 = y2 - y1 - ym1 + y0;
    const auto a1 = ym1 - y0 - a0;
    const auto a2 = y1 - ym1;
    return ((a0 * t + a1) * t + a2) * t + y0;
}

double DelayLine::step (double input, double modulationScale, const double* table) noexcept
{
    // The heads wrap on entry, so between calls either may stand at or past the capacity.
    if (readPosition >= capacity)
        readPosition -= capacity;
    if (writeIndex >= capacity)
        writeIndex -= capacity;

    const auto out = readInside (readPosition);
    lastOutput = out;

    if (modulationPhase >= modulationTableSize)
        modulationPhase -= modulationTableSize;
    const auto modulation = modulationScale * table[(size_t) modulationPhase];
    modulationPhase += modulationIncrement;
    // Modulation changes the head's speed, not its position: with a positive scale the first half
    // of the sine shortens the distance and the second half brings it back.
    readPosition += readIncrement + modulation;

    // Counted after the head has moved, so exactly glideLength steps run at the glide's speed.
    if (glideSamplesLeft > 0 && --glideSamplesLeft == 0)
        readIncrement = 1.0;

    // In processBlock the left line runs first, so it hears the right line's previous sample,
    // while the right line hears the left's current one.
    const auto crossInput = crossSource != nullptr ? crossSource->lastOutput : out;
    // A steady signal passes the damping at full level: 0.2 damping takes 0.8 of the new value and
    // 0.2 of the last.
    auto w = (input - out * feedback - crossInput * crossFeedback) * (1.0 - damping) + damping * dampingState;
    dampingState = w;

    const auto highPassed = highPassB * (w - highPassX1) + highPassA * highPassY1;
    highPassX1 = w;
    highPassY1 = highPassed;
    w = highPassed;

    buffer[(size_t) writeIndex] = (float) w;
    ++writeIndex;
    return out;
}

void DelayLine::processBlock (DelayLine& leftLine, DelayLine* rightLine, float* left, float* right, int numSamples) noexcept
{
    if (leftLine.capacity == 0 || (rightLine != nullptr && rightLine->capacity == 0))
    {
        // An unallocated line gives silence: the plain path handles it.
        for (int n = 0; n < numSamples; ++n)
        {
            left[n] = (float) leftLine.processSample (left[n]);
            if (rightLine != nullptr)
                right[n] = (float) rightLine->processSample (right[n]);
        }
        return;
    }

    const auto* table = getModulationTable().data();
    const auto leftScale = leftLine.modulationScale();
    if (rightLine == nullptr)
    {
        for (int n = 0; n < numSamples; ++n)
            left[n] = (float) leftLine.step (left[n], leftScale, table);
        return;
    }
    const auto rightScale = rightLine->modulationScale();
    for (int n = 0; n < numSamples; ++n)
    {
        left[n] = (float) leftLine.step (left[n], leftScale, table);
        right[n] = (float) rightLine->step (right[n], rightScale, table);
    }
}

void DelayLine::setFeedback (double amount) noexcept
{
    // An amount of 1.0 is held at 0.97. Only one path carries the amount and the other is 0, so
    // the two never add up.
    const auto clamped = std::clamp (amount, 0.0, maximumFeedback);
    if (crossFeedOn)
    {
        feedback = 0.0;
        crossFeedback = clamped;
    }
    else
    {
        crossFeedback = 0.0;
        feedback = clamped;
    }
}

void DelayLine::setCrossFeed (bool on) noexcept
{
    if (on == crossFeedOn)
        return;
    // Read before the flag changes, because the flag tells which path holds the amount.
    const auto amount = crossFeedOn ? crossFeedback : feedback;
    crossFeedOn = on;
    setFeedback (amount);
}

void DelayLine::setDamping (double amount) noexcept
{
    damping = std::clamp (amount, 0.0, 1.0);
}

void DelayLine::setModulationFrequency (double hz) noexcept
{
    modulationFrequency = hz;
    // Table entries per sample, so a new sample rate needs this call again. At 44100 Hz, 0.95 Hz
    // plus the offset makes about 0.046.
    modulationIncrement = modulationTableSize / sampleRate * (hz + modulationFrequencyOffset);
}
} // namespace osmira::dsp
