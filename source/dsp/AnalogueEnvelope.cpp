/*
 * Turns the stored attack, decay, sustain and release values into the steps, coefficients and
 * offsets that next() applies to the level. The setters recompute only on a change or when forced,
 * which prepare() and vintageChanged() rely on when the sample rate or the variance moves under
 * unchanged values. Decay depends on sustain, and release on the level captured when it starts, so
 * those two are also recomputed from setSustain() and startRelease().
 */
#include "AnalogueEnvelope.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/LookupTable.h"
#include "utils/ScalingHelpers.h"

#include <cmath>

namespace osmira::dsp
{
namespace
{
    using utils::scaling::controlScale;
    constexpr float vintageTimeScale = 0.9375f;
    constexpr float vintageSustainScale = 2.125f;

    /** The coefficient of an exponential segment that covers the way from its start to its cut-off
        in exactly numSamples, for an overshoot o on the far side of the target. */
    float exponentialCoefficient (float overshoot, float numSamples) noexcept
    {
        // The distance to the aimed level shrinks from overshoot + 1 to overshoot, so
        // coefficient^numSamples = overshoot / (overshoot + 1). An overshoot of 1 over 100 samples
        // gives exp (-ln 2 / 100), about 0.9931. The overshoot must be above 0.
        return static_cast<float> (std::exp (-std::log ((overshoot + 1.0) / overshoot) / numSamples));
    }
} // namespace

// Keeps a reference to the shape, which must therefore outlive the envelope.
AnalogueEnvelope::AnalogueEnvelope (const Shape& shapeToUse, int voiceIndexToUse)
    : shape (shapeToUse), voiceIndex (voiceIndexToUse)
{
}

// The layer's Vintage may already be gone when a voice is destroyed, so it is not touched here.
AnalogueEnvelope::~AnalogueEnvelope() = default;

void AnalogueEnvelope::prepare (float newSampleRate)
{
    sampleRate = newSampleRate > 0.0f ? newSampleRate : 44100.0f;
    segment = Segment::idle;
    level = 0.0f;
    fastReleaseStep = 1.0f / (sampleRate * fastReleaseTime);

    // Compute every coefficient now: a stored value that never changes (an attack of 0, say) would
    // otherwise leave its segment without a slope and the envelope stuck.
    vintageChanged();
}

float AnalogueEnvelope::getSegmentSamples (const LookupTable<float, float>& curve, float value) const noexcept
{
    const auto variance = vintage != nullptr ? vintage->getVariance (shape.vintageKind, voiceIndex) : 0.0f;
    const auto position = juce::jlimit (0.0f, 1.0f, variance * vintageTimeScale + value);
    // The floor keeps the sample count above zero for the divisions in the setters: at 44100 Hz it
    // is at least 44.1.
    const auto seconds = std::max (curve.processSample (127.0f * position), minimumTime);
    return seconds * sampleRate;
}

void AnalogueEnvelope::setAttack (float value, bool force) noexcept
{
    if (! force && halvane::approximatelyEqual (value, attackValue))
        return;

    attackValue = value;
    const auto n = getSegmentSamples (*shape.attackCurve, value);
    attackStep = 1.0f / ((1.0f - shape.attackLinearFraction) * n);
    attackCoefficient = exponentialCoefficient (shape.attackOvershoot, n);
    // Makes overshoot + 1 the fixed point of next()'s recursion, so the level crosses 1 instead of
    // creeping towards it.
    attackOffset = (1.0f - attackCoefficient) * (shape.attackOvershoot + 1.0f);
}

void AnalogueEnvelope::setSustain (float value, bool force) noexcept
{
    if (! force && halvane::approximatelyEqual (value, sustainValue))
        return;

    sustainValue = value;
    const auto variance = vintage != nullptr ? vintage->getVariance (shape.vintageKind, voiceIndex) : 0.0f;
    sustain = juce::jlimit (0.0f, 1.0f, variance * vintageSustainScale + value * controlScale);
    // The decay's slope and offset both contain the sustain level, so they are recomputed although
    // the decay value is unchanged.
    setDecay (decayValue, true);
}

void AnalogueEnvelope::setDecay (float value, bool force) noexcept
{
    if (! force && halvane::approximatelyEqual (value, decayValue))
        return;

    decayValue = value;
    const auto n = getSegmentSamples (*shape.decayReleaseCurve, value);
    // At a sustain of 1 the step is 0, but the threshold is then 1 too, so next() still leaves the
    // segment.
    decayStep = (1.0f - sustain) / ((1.0f - shape.decayLinearFraction) * n);
    decayCoefficient = exponentialCoefficient (shape.decayOvershoot, n);
    decayOffset = (sustain - shape.decayOvershoot) * (1.0f - decayCoefficient);
}

void AnalogueEnvelope::setRelease (float value, bool force) noexcept
{
    if (! force && halvane::approximatelyEqual (value, releaseValue))
        return;

    releaseValue = value;
    const auto n = getSegmentSamples (*shape.decayReleaseCurve, value);
    // Scaling by the start level keeps the linear time independent of it: a release from 0.5 gets
    // half the step of one from 1.
    releaseStep = releaseStartLevel / ((1.0f - shape.releaseLinearFraction) * n);
    releaseCoefficient = exponentialCoefficient (shape.decayOvershoot, n);
    releaseOffset = -shape.decayOvershoot * (1.0f - releaseCoefficient);
}

void AnalogueEnvelope::setVintage (Vintage* newVintage)
{
    if (newVintage == vintage)
        return;

    // The previous Vintage must still be alive here, even when the new one is null.
    if (vintage != nullptr)
        vintage->removeListener (this);

    vintage = newVintage;

    if (vintage != nullptr)
        vintage->addListener (this);
}

void AnalogueEnvelope::vintageChanged()
{
    setAttack (attackValue, true);
    setSustain (sustainValue, true); // also recomputes the decay
    setRelease (releaseValue, true);
}

void AnalogueEnvelope::startRelease() noexcept
{
    if (segment == Segment::idle)
        return;

    // Captured before setRelease(), which derives the step from it; next() also takes the release
    // threshold from it.
    releaseStartLevel = level;
    setRelease (releaseValue, true);
    segment = Segment::releaseLinear;
}

int AnalogueEnvelope::getState() const noexcept
{
    for (int i = 0; i < shape.numStates; ++i)
        if (shape.stateNumbers[i] == segment)
            return i;
    // A segment this member does not number reads as state 0.
    return 0;
}

void AnalogueEnvelope::setState (int state) noexcept
{
    // Only the segment changes: the level and the captured release start stay as they were.
    if (state >= 0 && state < shape.numStates)
        segment = shape.stateNumbers[state];
}

} // namespace osmira::dsp
