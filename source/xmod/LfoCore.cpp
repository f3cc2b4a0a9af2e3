/*
 * Runs one waveform object, built in a raw byte buffer, through an optional sample-and-hold and
 * then an optional smoother. Setters store their value in the core as well as passing it on,
 * because a shape change destroys the object and its replacement must be given everything again.
 * advance() moves the waveform first, then the smoother, then the hold clock, and getValue() reads
 * the last stage that is on. A shape must exist in the buffer whenever osc() is called.
 */
#include "xmod/LfoCore.h"

#include <cmath>
#include <new>

namespace osmira::xmod
{
namespace
{
using namespace halvane::varn::dsp;

// Repeated squaring, so the cost grows with the bits of the exponent: 5 multiplies base^1 by
// base^4. A negative exponent counts as 0 and gives 1.
float integerPower (float base, int exponent) noexcept
{
    auto result = 1.0f;
    for (auto e = static_cast<unsigned> (std::max (0, exponent)); e != 0; e >>= 1)
    {
        if ((e & 1u) != 0)
            result *= base;
        base *= base;
    }
    return result;
}
} // namespace

LfoCore::LfoCore() noexcept
{
    // Must come first, since the calls below go through osc().
    constructOsc (sine);
    type = sine;
    osc().setSampleRate (sampleRate);
    reapplySettings();
}

LfoCore::~LfoCore()
{
    // The buffer is plain bytes, so the shape's destructor has to be called by hand.
    osc().~LfoOscInterface();
}

LfoOscInterface& LfoCore::osc() noexcept
{
    // The buffer holds objects of different types over time, so launder is needed to reach the
    // current one. The cast relies on the interface sitting at the start of each shape.
    return *std::launder (reinterpret_cast<LfoOscInterface*> (storage));
}

const LfoOscInterface& LfoCore::osc() const noexcept
{
    return *std::launder (reinterpret_cast<const LfoOscInterface*> (storage));
}

// Expects the buffer to hold no live object. A shape added here must also be added to storageSize,
// or it could overrun the buffer.
void LfoCore::constructOsc (int newType) noexcept
{
    switch (newType)
    {
        case triangle:       new (storage) LfoOscTriangle(); break;
        case square:         new (storage) LfoOscSquare(); break;
        case saw:            new (storage) LfoOscSaw(); break;
        case halfCosine:     new (storage) LfoOscHalfCos(); break;
        case whiteNoise:     new (storage) LfoOscNoiseWhite(); break;
        case brownNoise:     new (storage) LfoOscNoiseBrown(); break;
        case redNoise:       new (storage) LfoOscNoiseRed(); break;
        case unipolarSquare: new (storage) LfoOscUnipolarSqr(); break;
        case steppedPhase:   new (storage) LfoOscNPhase(); break;
        case randomSine:     new (storage) LfoOscChaosin(); break;
        case sine:
        default:             new (storage) LfoOscSin(); break;
    }

    osc().setRandomSeed (static_cast<std::int32_t> (shapeSeeds.nextBits()));
}

void LfoCore::setRandomSeed (std::uint64_t seed) noexcept
{
    shapeSeeds = halvane::RandomSource (seed);
    osc().setRandomSeed (static_cast<std::int32_t> (shapeSeeds.nextBits()));
}

void LfoCore::makeLfoOsc (int newType) noexcept
{
    if (! (newType >= 0 && newType < numTypes))
        newType = sine;

    // Asking for the current type again changes nothing, so neither the phase nor the held value
    // jumps.
    if (newType == type)
        return;

    // Read before the old object is destroyed; it is given to the new one after the settings.
    const auto phase = osc().getPhase();
    osc().~LfoOscInterface();
    type = -1;
    constructOsc (newType);
    type = newType;

    osc().setSampleRate (sampleRate);
    reapplySettings();
    osc().setPhase (phase);
    holdPhase = phase;
    // The held value comes from the new shape at once, but a running smoother keeps its value and
    // glides there.
    heldValue = osc().getValue();
}

void LfoCore::reapplySettings() noexcept
{
    osc().setCycleTime (cycleTime);
    updateSmoothing();
    updateSampleAndHold();
    osc().setParameter (0, oscParameters[0]);
    osc().setParameter (1, oscParameters[1]);
}

void LfoCore::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    osc().setSampleRate (newSampleRate);
    updateSampleAndHold();
    updateSmoothing();
}

void LfoCore::setCycleTime (float seconds) noexcept
{
    cycleTime = seconds;
    osc().setCycleTime (seconds);
    updateSmoothing();
    updateSampleAndHold();
}

void LfoCore::setOscParameter (int index, float value) noexcept
{
    if (index != 0 && index != 1)
        return;

    oscParameters[index] = value;
    osc().setParameter (index, value);
}

void LfoCore::setPhase (double newPhase) noexcept
{
    osc().setPhase (newPhase);
    holdPhase = newPhase;
    heldValue = osc().getValue();
}

void LfoCore::setSampleAndHold (float fractionOfCycle) noexcept
{
    holdAmount = fractionOfCycle;
    updateSampleAndHold();
}

void LfoCore::setSmoothing (float fractionOfCycle) noexcept
{
    smoothingAmount = fractionOfCycle;
    updateSmoothing();
}

void LfoCore::updateSampleAndHold() noexcept
{
    // Hold length in samples: a 1 s cycle with an amount of 0.25 at 44100 Hz gives 11025.
    const auto holdSamples = static_cast<double> (cycleTime) * holdAmount * sampleRate;

    // A zero-length hold (no rate yet, or a zero cycle) is no hold at all.
    if (holdAmount <= 0.000001f || ! (holdSamples > 0.0 && std::isfinite (holdSamples)))
    {
        holdIncrement = 0.0;
        holdOn = false;
        return;
    }

    // While the hold is already running, a new length changes only the clock's speed and the held
    // value stays.
    if (! holdOn)
        heldValue = osc().getValue(); // the first hold starts at once

    holdIncrement = 1.0 / holdSamples;
    holdOn = true;
}

void LfoCore::updateSmoothing() noexcept
{
    if (! (smoothingAmount > 0.0f))
    {
        smoothingCoefficient = 0.0f;
        smoothingOn = false;
        return;
    }

    // Starting from the present output avoids a jump when smoothing is switched on.
    if (! smoothingOn)
        smoothedValue = holdOn ? heldValue : osc().getValue();

    // After the smoothing time about 2^-5.75, or 2 %, of the distance to the target remains. The
    // 0.1 keeps the divisor above zero when the cycle time or rate is 0.
    const auto b = -5.75f / (smoothingAmount * cycleTime * sampleRate + 0.1f);
    smoothingCoefficient = LfoOscPhasor::approximatePow2 (b);
    smoothingOn = true;
}

void LfoCore::advance (int numSamples) noexcept
{
    osc().advance (numSamples);

    if (smoothingOn)
    {
        const auto target = holdOn ? heldValue : osc().getValue();
        // One step for the whole block, equal to numSamples single steps towards a fixed target.
        // The hold clock runs afterwards, so a newly held value becomes the target only at the
        // next call.
        smoothedValue += (1.0f - integerPower (smoothingCoefficient, numSamples)) * (target - smoothedValue);
    }

    if (holdOn)
    {
        holdPhase += numSamples * holdIncrement;

        if (holdPhase >= 1.0)
        {
            // Several wraps in one block still take a single value, the one at the block's end.
            holdPhase -= std::floor (holdPhase);
            heldValue = osc().getValue();
        }
    }
}

void LfoCore::advanceSplit (int numSamples) noexcept
{
    const auto y = numSamples * holdIncrement + holdPhase;

    if (holdOn && y >= 1.0)
    {
        // Up to the last wrap of the hold clock inside the block, so the hold takes the value there.
        const auto toLastWrap = std::ceil ((std::floor (y) - holdPhase) / holdIncrement);
        // With holdPhase 0.9, an increment of 0.25 and 8 samples, y is 2.9 and the last wrap is at
        // 2. (2 - 0.9) / 0.25 = 4.4 rounds up to 5, so the value is taken after 5 samples and the
        // other 3 follow without a wrap.
        const auto first = static_cast<int> (std::clamp (toLastWrap, 1.0, static_cast<double> (numSamples)));
        advance (first);

        if (numSamples - first > 0)
            advance (numSamples - first);
        return;
    }

    advance (numSamples);
}

float LfoCore::getValue() const noexcept
{
    if (smoothingOn)
        return smoothedValue;

    return holdOn ? heldValue : osc().getValue();
}
} // namespace osmira::xmod
