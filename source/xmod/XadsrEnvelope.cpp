/*
 * Moves a linear level through the envelope stages and bends it into the audible shape only when
 * it is read. The setters turn seconds into sample counts and per-sample rates, which depend on
 * the sample rate and are rebuilt when that changes. A block goes to the current stage, which uses
 * what it needs and hands the rest to the next stage. Note-off and the fast release write the
 * shaped level back into the linear one before they switch stage, so the fall begins at the level
 * heard.
 */
#include "xmod/XadsrEnvelope.h"

#include "utils/FastMath.h"

#include <cmath>

namespace osmira::xmod
{
namespace
{
// As a rate, this stands for a stage without length; it is also used while the sample rate is 0.
constexpr auto infinity = std::numeric_limits<float>::infinity();

int samplesOf (float seconds, float rate) noexcept
{
    // A synced 64/1 at a very slow tempo and a high rate stays inside int.
    const auto samples = std::ceil (seconds * rate);
    // Rounding up gives any positive time at least one sample: 0.00001 s at 48 kHz is 0.48, so 1.
    // The cap also leaves room to add a block to stageCounter.
    return samples > 0.0f ? static_cast<int> (std::fmin (samples, 1.0e9f)) : 0;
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
    // Sustain changes glide over 10 ms, which is 480 steps at 48 kHz.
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
    // The slope is measured from full level, where the attack ends: a sustain of 0.5 over 4800
    // samples gives -0.5 / 4800 per sample. It depends on the sustain target, so setSustainLevel
    // has to refresh it too.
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

    // The rate is derived from the current level, so applying an unchanged time again during a
    // release would slow the fall each time and stretch it.
    if (isRoughly (seconds, releaseTime))
        return;

    releaseTime = seconds;
    updateReleaseRates();
}

void XadsrEnvelope::updateReleaseRates() noexcept
{
    // From the current level, so a new release time during the release applies from where it is.
    releaseRate = sampleRate > 0.0f && releaseTime > 0.0f ? level / (sampleRate * releaseTime) : infinity;
    // A level of 0 gives a rate of 0 here, which processStage treats as a release that is already
    // over.
    fastReleaseRate = sampleRate > 0.0f ? level / (sampleRate * 0.001f) : infinity;
}

void XadsrEnvelope::noteOn() noexcept
{
    gate = true;
    // A repeated note-on during the delay starts the delay count again. The old level may remain
    // until the delay ends, as shapeCurrentLevel answers 0 meanwhile.
    stageCounter = 0;

    if (stage != delay)
    {
        position = 0;
        stage = delay;
    }
}

void XadsrEnvelope::noteOff() noexcept
{
    // From what was heard: the shaped level in every stage (0 in the delay), also when the block ended
    // without an output sample.
    level = shapeCurrentLevel();
    gate = false;

    if (stage == idle)
        return;

    stageCounter = 0;

    if (stage != release)
        enterRelease();
}

void XadsrEnvelope::enterRelease() noexcept
{
    // The release curve is scaled to this value, so the shaped output starts exactly where the
    // level was. The level must be final before the rates are computed from it.
    releaseStart = level;
    stageCounter = 0;
    updateReleaseRates();
    stage = release;
    position = releasePosition();
}

int XadsrEnvelope::releasePosition() const noexcept
{
    // Where the release begins on the timeline: after a full delay, attack and decay, wherever the
    // note-off came, so the view shows the release at its own place.
    return delayLength + static_cast<int> (attackTime * sampleRate) + decayLength;
}

void XadsrEnvelope::startFastRelease() noexcept
{
    if (stage == idle)
        return;

    // Must come before the stage changes, because the shaping depends on the stage being left.
    level = shapeCurrentLevel();
    releaseStart = level;
    stageCounter = 0;
    updateReleaseRates();
    stage = fastRelease;
}

void XadsrEnvelope::reset() noexcept
{
    level = 0.0f;
    shapedOutput = 0.0f;
    stageCounter = 0;
    stage = idle;
    position = 0;
    positionInSeconds = 0.0f;
}

float XadsrEnvelope::toStageProgress (float x, int stageOfLevel, float r) noexcept
{
    // A flat segment (sustain at full level, a release from 0) has no progress to speak of: 0.
    if (stageOfLevel == decay)
        return isRoughly (r, 1.0f) ? 0.0f : (x - r) / (1.0f - r);
    if (stageOfLevel == release)
        return isRoughly (r, 0.0f) ? 0.0f : x / r;
    return x;
}

float XadsrEnvelope::fromStageProgress (float progress, int stageOfLevel, float r) noexcept
{
    if (stageOfLevel == decay)
        return (1.0f - r) * progress + r;
    if (stageOfLevel == release)
        return r * progress;
    return progress;
}

bool XadsrEnvelope::hasNonZeroTimes() const noexcept
{
    return delayLength > 0 || attackTime > 0.0f || decayLength > 0 || releaseTime > 0.0f;
}

void XadsrEnvelope::process (int numSamples) noexcept
{
    // A loop with all times at 0 would pass samples round without using any. A loop with only a
    // delay gets past this test, and the limit of eight passes ends it.
    if (numSamples < 1 || (loop && ! hasNonZeroTimes()))
        return;

    // Each pass ends a stage; a few passes cover any chain of zero-length stages in one block.
    for (int pass = 0; pass < 8 && numSamples > 0; ++pass)
        numSamples = processStage (numSamples);

    positionInSeconds = stage != idle && sampleRate > 0.0f ? static_cast<float> (position) / sampleRate : 0.0f;
    // Loaded once, so the null test and the offer see the same pointer even if setDisplayRing
    // changes it in between.
    if (auto* ring = displayRing.load (std::memory_order_acquire))
        ring->offer (positionInSeconds);
}

int XadsrEnvelope::processStage (int n) noexcept
{
    switch (stage)
    {
        case delay:
        {
            stageCounter += n;

            if (stageCounter < delayLength)
            {
                position += n;
                return 0;
            }

            // With a delay of 100 samples, a count of 90 and a block of 64, the count reaches 154
            // and 54 samples go on to the attack.
            const auto left = stageCounter - delayLength;
            level = 0.0f;
            stageCounter = 0;
            position = delayLength;
            stage = attack;
            return left;
        }

        case attack:
        {
            // An instant attack uses no samples, so the whole block passes to the decay, which
            // needs to start from 1.
            if (! (attackRate < infinity))
            {
                level = 1.0f;
                stageCounter = 0;
                stage = decay;
                return n;
            }

            level += static_cast<float> (n) * attackRate;

            if (level < 1.0f)
            {
                position += n;
                return 0;
            }

            // The overshoot is turned back into samples: at a rate of 1/4800, level 0.99 plus 64
            // samples is about 1.0033, so 16 are left. The limits absorb rounding errors.
            const auto left = juce::jlimit (0, n, juce::roundToInt ((level - 1.0f) / attackRate));
            position += n - left;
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
                position += n;
                return 0;
            }

            // The samples of this block still inside the decay fall too, so a decay ending within a
            // block lands on the sustain level instead of ramping there from above.
            const auto left = stageCounter - decayLength;
            level += static_cast<float> (n - left) * decaySlope;
            position += n - left;
            // setCurrentAndTargetValue overwrites the target, so it is saved and put back. The
            // smoother then glides from the level reached; after a decay of length 0 that is 1,
            // and the fall to the sustain takes the 10 ms.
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
                // A loop does not hold the sustain: it uses no samples here and the release gets
                // them all.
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
            {
                position += n;
                return 0;
            }

            // Below zero, level / rate is the overshoot in samples: -0.001 at a rate of 0.0001
            // leaves 10. A rate of 0 or infinity has no such measure, so the whole block is passed
            // on.
            const auto left = rate > 0.0f && rate < infinity ? juce::jlimit (0, n, std::abs (juce::roundToInt (level / rate))) : n;
            // A looping release and a fast release with the gate still on go straight to the attack,
            // skipping the delay.
            const auto restart = stage == release ? loop : gate;
            level = 0.0f;
            stageCounter = 0;
            stage = restart ? attack : idle;
            position = restart ? delayLength : 0;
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
    process (1);
    // Only this method refreshes shapedOutput; process alone leaves the last value in place.
    shapedOutput = shapeCurrentLevel();
    return shapedOutput;
}

float XadsrEnvelope::shapeCurrentLevel() const noexcept
{
    // applyCurve reads the reference for the decay and the release only.
    const auto reference = stage == release ? releaseStart : sustainLevel.getTargetValue();

    switch (stage)
    {
        case delay:       return 0.0f;
        case attack:      return applyCurve (level, attackCurve, stage, reference);
        case decay:       return applyCurve (level, decayCurve, stage, reference);
        case release:     return applyCurve (level, releaseCurve, stage, reference);
        case fastRelease: return applyCurve (level, 1.0f, stage, reference);
        default:          return level;
    }
}

float XadsrEnvelope::applyCurve (float x, float k, int stageOfCurve, float r) noexcept
{
    // Near k = 0 the divisor below approaches 0, while the curve itself approaches a straight
    // line, so the level is returned as it is.
    if (stageOfCurve == sustain || std::abs (k) < 0.01f)
        return x;

    auto u = x;

    if (stageOfCurve == decay)
    {
        // A flat decay, and likewise a release from 0, would divide by zero in the scaling.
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

    // Maps 0 to 0 and 1 to 1 for any k, so the ends of a segment stay put and only the path
    // between them bends. At u = 0.5, k = 2 gives about 0.27 and k = -2 about 0.73. A decay to 0.5
    // with k = 2 then answers 0.5 * 0.27 + 0.5, about 0.63.
    const auto e = (fastExp (u * k) - 1.0f) / (fastExp (k) - 1.0f);

    if (stageOfCurve == decay)
        return (1.0f - r) * e + r;
    if (stageOfCurve == release)
        return e * r;
    return e;
}
} // namespace osmira::xmod
