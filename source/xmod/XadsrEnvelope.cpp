#include "xmod/XadsrEnvelope.h"

#include "utils/FastMath.h"

#include <cmath>

namespace osmira::xmod
{
namespace
{
constexpr auto infinity = std::numeric_limits<float>::infinity();

int samplesOf (float seconds, float rate) noexcept
{
    return static_cast<int> (std::ceil (seconds * rate));
}

float fastExp (float x) noexcept
{
    return fastExp2 (x * 1.4426950408889634f);
}

bool isRoughly (float a, float b) noexcept
{
    return juce::approximatelyEqual (a, b);
}
} // namespace

XadsrEnvelope::XadsrEnvelope()
{
    setSampleRate (0.0f);
}

void XadsrEnvelope::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    setDelayTime (delayTime);
    setAttackTime (attackTime);
    updateDecay();
    updateReleaseRates();
    sustainLevel.reset (static_cast<int> (std::floor (0.01f * juce::jmax (0.0f, sampleRate))));
    sustainLevel.setCurrentAndTargetValue (sustainLevel.getTargetValue());
    reset();
}

void XadsrEnvelope::setDelayTime (float seconds) noexcept
{
    delayTime = juce::jmax (0.0f, seconds);
    delayLength = samplesOf (delayTime, sampleRate);
}

void XadsrEnvelope::setAttackTime (float seconds) noexcept
{
    attackTime = juce::jmax (0.0f, seconds);
    attackRate = sampleRate > 0.0f && attackTime > 0.0f ? 1.0f / (sampleRate * attackTime) : infinity;
}

void XadsrEnvelope::setDecayTime (float seconds) noexcept
{
    decayTime = juce::jmax (0.0f, seconds);
    updateDecay();
}

void XadsrEnvelope::updateDecay() noexcept
{
    decayLength = samplesOf (decayTime, sampleRate);
    decaySlope = decayLength > 0 ? (sustainLevel.getTargetValue() - 1.0f) / static_cast<float> (decayLength) : 0.0f;
}

void XadsrEnvelope::setSustainLevel (float newLevel) noexcept
{
    sustainLevel.setTargetValue (newLevel);
    updateDecay();
}

void XadsrEnvelope::setReleaseTime (float seconds) noexcept
{
    seconds = juce::jmax (0.0f, seconds);

    if (isRoughly (seconds, releaseTime))
        return;

    releaseTime = seconds;
    updateReleaseRates();
}

void XadsrEnvelope::updateReleaseRates() noexcept
{
    // From the current level, so a new release time during the release applies from where it is.
    releaseRate = sampleRate > 0.0f && releaseTime > 0.0f ? level / (sampleRate * releaseTime) : infinity;
    fastReleaseRate = sampleRate > 0.0f ? level / (sampleRate * 0.001f) : infinity;
}

void XadsrEnvelope::noteOn() noexcept
{
    gate = true;
    stageCounter = 0;

    if (stage != delay)
        stage = delay;
}

void XadsrEnvelope::noteOff() noexcept
{
    // The shaped output is kept current in every stage, so the release falls from what was heard.
    level = shapedOutput;
    gate = false;

    if (stage == idle)
        return;

    stageCounter = 0;

    if (stage != release)
        enterRelease();
}

void XadsrEnvelope::enterRelease() noexcept
{
    releaseStart = level;
    stageCounter = 0;
    updateReleaseRates();
    stage = release;
}

void XadsrEnvelope::reset() noexcept
{
    level = 0.0f;
    shapedOutput = 0.0f;
    stageCounter = 0;
    stage = idle;
}

bool XadsrEnvelope::hasNonZeroTimes() const noexcept
{
    return delayLength > 0 || attackRate < infinity || decayLength > 0 || releaseTime > 0.0f;
}

void XadsrEnvelope::process (int numSamples) noexcept
{
    if (numSamples < 1 || (loop && ! hasNonZeroTimes()))
        return;

    // Each pass ends a stage; a few passes cover any chain of zero-length stages in one block.
    for (int pass = 0; pass < 8 && numSamples > 0; ++pass)
        numSamples = processStage (numSamples);
}

int XadsrEnvelope::processStage (int n) noexcept
{
    switch (stage)
    {
        case delay:
        {
            stageCounter += n;

            if (stageCounter < delayLength)
                return 0;

            const auto left = stageCounter - delayLength;
            level = 0.0f;
            stageCounter = 0;
            stage = attack;
            return left;
        }

        case attack:
        {
            if (! (attackRate < infinity))
            {
                level = 1.0f;
                stageCounter = 0;
                stage = decay;
                return n;
            }

            level += static_cast<float> (n) * attackRate;

            if (level < 1.0f)
                return 0;

            const auto left = juce::jlimit (0, n, juce::roundToInt ((level - 1.0f) / attackRate));
            level = 1.0f;
            stageCounter = 0;
            stage = decay;
            return left;
        }

        case decay:
        {
            stageCounter += n;

            if (stageCounter < decayLength)
            {
                level += static_cast<float> (n) * decaySlope;
                return 0;
            }

            // The samples of this block still inside the decay fall too, so a decay ending within a
            // block lands on the sustain level instead of ramping there from above.
            const auto left = stageCounter - decayLength;
            level += static_cast<float> (n - left) * decaySlope;
            const auto target = sustainLevel.getTargetValue();
            sustainLevel.setCurrentAndTargetValue (level);
            sustainLevel.setTargetValue (target);
            stageCounter = 0;
            stage = sustain;
            return left;
        }

        case sustain:
            if (loop)
            {
                enterRelease();
                return n;
            }

            level = sustainLevel.skip (n);
            return 0;

        case release:
        case fastRelease:
        {
            const auto rate = stage == release ? releaseRate : fastReleaseRate;
            level -= static_cast<float> (n) * rate;

            if (level > 0.0f && rate > 0.0f)
                return 0;

            const auto left = rate > 0.0f && rate < infinity ? juce::jlimit (0, n, std::abs (juce::roundToInt (level / rate))) : n;
            const auto restart = stage == release ? loop : gate;
            level = 0.0f;
            stageCounter = 0;
            stage = restart ? attack : idle;
            return left;
        }

        case idle:
        default:
            level = 0.0f;
            return 0;
    }
}

float XadsrEnvelope::getNextValue() noexcept
{
    const auto reference = stage == release ? releaseStart : sustainLevel.getTargetValue();
    process (1);

    switch (stage)
    {
        case delay:       shapedOutput = 0.0f; break;
        case attack:      shapedOutput = applyCurve (level, attackCurve, stage, reference); break;
        case decay:       shapedOutput = applyCurve (level, decayCurve, stage, reference); break;
        case release:     shapedOutput = applyCurve (level, releaseCurve, stage, reference); break;
        case fastRelease: shapedOutput = applyCurve (level, 1.0f, stage, reference); break;
        default:          shapedOutput = level; break;
    }

    return shapedOutput;
}

float XadsrEnvelope::applyCurve (float x, float k, int stageOfCurve, float r) noexcept
{
    if (stageOfCurve == sustain || std::abs (k) < 0.01f)
        return x;

    auto u = x;

    if (stageOfCurve == decay)
    {
        if (isRoughly (r, 1.0f))
            return r;
        u = (x - r) / (1.0f - r);
    }
    else if (stageOfCurve == release)
    {
        if (isRoughly (r, 0.0f))
            return 0.0f;
        u = x / r;
    }

    const auto e = (fastExp (u * k) - 1.0f) / (fastExp (k) - 1.0f);

    if (stageOfCurve == decay)
        return (1.0f - r) * e + r;
    if (stageOfCurve == release)
        return e * r;
    return e;
}
} // namespace osmira::xmod
