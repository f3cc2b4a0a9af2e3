#include "xmod/LfoCore.h"

#include "utils/FastMath.h"

#include <algorithm>
#include <cmath>

namespace osmira::xmod
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double quarterSine (double t) noexcept
{
    return t * (twoPi - t * (2.26548245743669 + 27.46903508512662 * t));
}

double halfCosineRise (double u) noexcept
{
    return u * (3.141592653589793 - u * (0.5663706143591725 + 3.4336293856408275 * u));
}
} // namespace

LfoCore::LfoCore()
{
    // A different start per object, so LFOs of different voices draw different noise.
    seed = static_cast<std::int32_t> (reinterpret_cast<std::uintptr_t> (&seed) & 0x7fffffff);
    updateIncrement();
}

float LfoCore::sineOf (double p) noexcept
{
    if (p < 0.25) return static_cast<float> (quarterSine (p));
    if (p < 0.5)  return static_cast<float> (quarterSine (0.5 - p));
    if (p < 0.75) return static_cast<float> (-quarterSine (p - 0.5));
    return static_cast<float> (-quarterSine (1.0 - p));
}

std::int32_t LfoCore::nextSeed() noexcept
{
    seed = static_cast<std::int32_t> ((1103515245u * static_cast<std::uint32_t> (seed) + 12345u) & 0x7fffffffu);
    return seed;
}

void LfoCore::updateIncrement() noexcept
{
    const auto cycleSamples = static_cast<double> (sampleRate) * static_cast<double> (cycleTime);
    increment = cycleSamples > 0.0 ? 1.0 / cycleSamples : 0.0;
    updateNoiseCoefficients();
    waitLength = static_cast<int> (std::floor (sampleRate * cycleTime * 2.0f / 3.0f + 0.5f));
    waitCounter = 0;
    updateSampleAndHold();
}

void LfoCore::updateNoiseCoefficients() noexcept
{
    const auto noiseRate = sampleRate / 256.0f;

    if (! (noiseRate > 0.0f && cycleTime > 0.0f))
    {
        noiseGain = noiseCoefficient = 0.0f;
        return;
    }

    const auto f = std::fmin (1.0f / cycleTime, 0.4375f * noiseRate);
    const auto w = static_cast<float> (twoPi) * f / noiseRate;
    const auto b = 2.0f - std::cos (w);
    noiseCoefficient = 1.0f - (b - std::sqrt (b * b - 1.0f));
    noiseGain = std::sqrt (noiseRate / (2.0f * f)) * 9.313225746154785e-10f; // 2^-30
}

void LfoCore::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateIncrement();
}

void LfoCore::setCycleTime (float seconds) noexcept
{
    cycleTime = seconds;
    updateIncrement();
}

void LfoCore::setType (int newType) noexcept
{
    if (newType == type)
        return;

    type = newType;
    noiseValue = 0.0f;
    noiseCounter = 0;
    eventActive = false;
    ramp = rampIncrement = offset = 0.0f;
    waitCounter = 0;
    holdPhase = phase;
    heldValue = getWaveValue();
}

void LfoCore::setPhase (double newPhase) noexcept
{
    phase = newPhase;
    holdPhase = newPhase;
    heldValue = getWaveValue();
}

void LfoCore::setSampleAndHold (float fractionOfCycle) noexcept
{
    holdAmount = fractionOfCycle;
    updateSampleAndHold();
}

void LfoCore::updateSampleAndHold() noexcept
{
    const auto holdSamples = static_cast<double> (cycleTime) * holdAmount * sampleRate;

    if (holdAmount <= 0.000001f || ! (holdSamples > 0.0))
    {
        holdIncrement = 0.0;
        holdOn = false;
        return;
    }

    if (! holdOn)
        heldValue = getWaveValue(); // the first hold starts at once

    holdIncrement = 1.0 / holdSamples;
    holdOn = true;
}

void LfoCore::advanceWave (int n) noexcept
{
    phase += n * increment;
    if (phase >= 1.0)
        phase -= std::floor (phase);

    if (type == brownNoise)
    {
        noiseCounter += n;
        while (noiseCounter >= 256)
        {
            noiseCounter -= 256;
            const auto x = static_cast<float> (nextSeed() - 1073741823) * noiseGain;
            noiseValue += (x - noiseValue) * noiseCoefficient;
        }
    }
    else if (type == randomSine)
    {
        advanceRandomSine (n);
    }
}

void LfoCore::advanceRandomSine (int n) noexcept
{
    if (! eventActive)
    {
        waitCounter = std::min (waitCounter + n, waitLength);

        if (waitCounter < waitLength)
            return;

        waitCounter = 0;
        eventActive = true;
        ramp = -1.0f;
        const auto h = static_cast<float> (nextSeed()) * 4.656612873077393e-10f * 4.0f - 2.0f; // 2^-31
        const auto eventCycles = fastExp2 (h);
        const auto cycleSamples = cycleTime * sampleRate * eventCycles;
        rampIncrement = cycleSamples > 0.0f ? 2.0f / cycleSamples : 2.0f;
        eventKind = (nextSeed() & 0xff) < 80 ? 1 : 0;

        if (eventKind == 0)
        {
            const auto a = static_cast<float> (nextSeed()) * 4.656612873077393e-10f;
            bumpHeight = a * a;
        }

        direction = eventKind == 1 && eventCycles < 1.0f ? 0 : (nextSeed() & 1);
    }

    ramp += static_cast<float> (n) * rampIncrement;

    if (ramp > 1.0f)
    {
        eventActive = false;
        ramp = rampIncrement = offset = 0.0f;
        waitCounter = 0;
        return;
    }

    const auto bump = 1.0f - ramp * ramp;
    offset = eventKind == 0 ? bump * bump * bumpHeight : 0.25f * ramp * (3.0f - ramp * ramp) + 0.5f;

    if (direction == 1)
        offset = -offset;
}

void LfoCore::advance (int n) noexcept
{
    advanceWave (n);

    if (holdOn)
    {
        holdPhase += n * holdIncrement;
        if (holdPhase >= 1.0)
        {
            holdPhase -= std::floor (holdPhase);
            heldValue = getWaveValue();
        }
    }
}

void LfoCore::advanceSplit (int n) noexcept
{
    const auto y = n * holdIncrement + holdPhase;

    if (holdOn && y >= 1.0)
    {
        const auto toLastWrap = std::ceil ((std::floor (y) - holdPhase) / holdIncrement);
        const auto first = static_cast<int> (std::fmin (static_cast<double> (n), std::fmax (0.0, toLastWrap)));
        advance (first);

        if (n - first > 0)
            advance (n - first);
        return;
    }

    advance (n);
}

float LfoCore::getWaveValue() const noexcept
{
    switch (type)
    {
        case triangle:       return static_cast<float> (std::abs (4.0 * phase - 2.0) - 1.0);
        case square:         return phase < 0.5 ? 1.0f : -1.0f;
        case saw:            return static_cast<float> (2.0 * phase - 1.0);
        case unipolarSquare: return phase < 0.5 ? 1.0f : 0.0f;
        case brownNoise:     return noiseValue;
        case halfCosine:
            return static_cast<float> (phase >= 0.5 ? halfCosineRise (phase - 0.5) : -halfCosineRise (0.5 - phase));
        case randomSine:
        {
            const auto shifted = static_cast<double> (offset) + 1.0 + phase;
            return sineOf (shifted - std::floor (shifted));
        }
        case sine:
        default:             return sineOf (phase);
    }
}

float LfoCore::getValue() const noexcept
{
    return holdOn ? heldValue : getWaveValue();
}
} // namespace osmira::xmod
