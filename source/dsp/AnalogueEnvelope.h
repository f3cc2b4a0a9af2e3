#pragma once

#include "dsp/Vintage.h"
#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <algorithm>
#include <limits>

template <typename Output, typename Breakpoint>
class LookupTable;

namespace osmira::dsp
{
/** The family of analogue-style ADSR generators behind the amplifier and both filter envelopes.

    Segments combine a linear part with an exponential part that aims past its target (an RC charge
    toward an overshoot level, cut off where the target is reached). Times come from the 0 .. 127 time
    curves, shifted per voice by the Vintage variance. The members differ only in their Shape.

    Audio thread only (prepare() on the preparing thread, never during rendering). */
class AnalogueEnvelope : public Vintage::Listener
{
public:
    /** The segments; each member numbers the ones it has in its own way (see getState()). */
    enum class Segment
    {
        idle,
        attackLinear,
        attackExponential,
        decayLinear,
        decayExponential,
        sustain,
        releaseLinear,
        releaseExponential,
        fastRelease
    };

    struct Shape
    {
        float attackOvershoot;   // the level above 1 the attack aims at, minus 1
        float decayOvershoot;    // how far below the target decay and release aim (also the release's)
        bool linearAttack;       // filter envelopes: linear up to attackThreshold first
        float attackThreshold;
        float attackLinearFraction;
        float decayThresholdFraction;
        float decayLinearFraction;
        bool exponentialRelease; // false: the release is linear all the way to 0
        float releaseThresholdFraction;
        float releaseLinearFraction;
        int vintageKind;
        const LookupTable<float, float>* attackCurve;       // seconds at knob position 0 .. 127
        const LookupTable<float, float>* decayReleaseCurve; // seconds at knob position 0 .. 127
        Segment stateNumbers[9];                            // this member's state number -> segment
        int numStates;
    };

    static constexpr float minimumTime = 0.001f;     // seconds
    static constexpr float fastReleaseTime = 0.0075f; // seconds

    AnalogueEnvelope (const Shape& shape, int voiceIndex);
    ~AnalogueEnvelope() override;

    /** Sets the rate, idles at level 0 and computes every coefficient from the stored values. */
    void prepare (float sampleRate);

    /** The voice's per-voice values (0 .. 1) every block; unless forced, an unchanged value does nothing. */
    void setAttack (float value, bool force = false) noexcept;
    void setDecay (float value, bool force = false) noexcept;
    void setSustain (float value, bool force = false) noexcept;
    void setRelease (float value, bool force = false) noexcept;

    /** Registers with the layer's Vintage (once); nullptr only forgets it. */
    void setVintage (Vintage* vintage);
    void vintageChanged() override;

    /** Advances one sample and returns the level. Inline: the voices call it per sample for three
        envelopes each, and the calling loops keep the state in registers between steps. */
    float next() noexcept;

    /** Attack from the current level (a retrigger continues from where the envelope is). */
    void startAttack() noexcept { segment = Segment::attackLinear; if (! shape.linearAttack) segment = Segment::attackExponential; }
    /** Release from the current level; an idle envelope stays idle. */
    void startRelease() noexcept;
    void startFastRelease() noexcept { segment = Segment::fastRelease; }
    /** Idle at once, keeping the level (a cut-off); the next step sets the level to 0. */
    void stop() noexcept { segment = Segment::idle; }
    /** Idle at level 0 (the layer's hard reset). */
    void reset() noexcept { segment = Segment::idle; level = 0.0f; }

    Segment getSegment() const noexcept { return segment; }
    /** The member's own state number for the current segment. */
    int getState() const noexcept;
    /** Enters the segment the member numbers state (out-of-range numbers are ignored). */
    void setState (int state) noexcept;
    bool isIdle() const noexcept { return segment == Segment::idle; }
    bool isReleasing() const noexcept { return segment == Segment::releaseLinear || segment == Segment::releaseExponential; }
    float getLevel() const noexcept { return level; }
    float getSustainLevel() const noexcept { return sustain; }

protected:
    float getSegmentSamples (const LookupTable<float, float>& curve, float value) const noexcept;

    const Shape& shape;
    const int voiceIndex;
    Vintage* vintage = nullptr;

    float sampleRate = 44100.0f;
    Segment segment = Segment::idle;
    float level = 0.0f;
    float attackCoefficient = 0.0f, attackOffset = 0.0f, attackStep = 0.0f;
    float decayCoefficient = 0.0f, decayOffset = 0.0f, decayStep = 0.0f;
    float releaseCoefficient = 0.0f, releaseOffset = 0.0f, releaseStep = 0.0f;
    float sustain = 0.0f;
    float attackValue = 0.0f, decayValue = 0.0f, sustainValue = 0.0f, releaseValue = 0.0f;
    float fastReleaseStep = 0.0f;
    float releaseStartLevel = 0.0f;
};
inline float AnalogueEnvelope::next() noexcept
{
    switch (segment)
    {
        case Segment::idle:
            level = 0.0f;
            break;

        case Segment::attackLinear:
            level += attackStep;
            if (level >= shape.attackThreshold)
            {
                level = shape.attackThreshold;
                segment = Segment::attackExponential;
            }
            break;

        case Segment::attackExponential:
            level = attackCoefficient * level + attackOffset;
            if (level >= 1.0f)
            {
                level = 1.0f;
                segment = Segment::decayLinear;
            }
            break;

        case Segment::decayLinear:
        {
            level -= decayStep;
            const auto threshold = sustain + (1.0f - sustain) * shape.decayThresholdFraction;
            if (level <= threshold)
            {
                level = threshold;
                segment = Segment::decayExponential;
            }
            break;
        }

        case Segment::decayExponential:
            level = decayCoefficient * level + decayOffset;
            if (level <= sustain)
            {
                level = sustain;
                segment = Segment::sustain;
            }
            break;

        case Segment::sustain:
            if (! halvane::approximatelyEqual (level, sustain))
                level = sustain;
            break;

        case Segment::releaseLinear:
            level -= releaseStep;
            if (! shape.exponentialRelease)
            {
                if (level <= 0.0f)
                {
                    level = 0.0f;
                    segment = Segment::idle;
                }
            }
            else if (level <= releaseStartLevel * shape.releaseThresholdFraction)
            {
                level = releaseStartLevel * shape.releaseThresholdFraction;
                segment = Segment::releaseExponential;
            }
            break;

        case Segment::releaseExponential:
            level = releaseCoefficient * level + releaseOffset;
            if (level <= 0.0f)
            {
                level = 0.0f;
                segment = Segment::idle;
            }
            break;

        case Segment::fastRelease:
            if (level > 0.0f)
                level = std::max (0.0f, level - fastReleaseStep);
            if (level < std::numeric_limits<float>::min())
            {
                level = 0.0f;
                segment = Segment::idle;
            }
            break;
    }

    return level;
}
} // namespace osmira::dsp
