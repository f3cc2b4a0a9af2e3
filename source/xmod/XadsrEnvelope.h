#pragma once

#include "xmod/DisplayRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace osmira::xmod
{
/** The stage machine of a cross-modulation envelope: delay, attack, decay, sustain and release of a
    linear level, shaped per stage by an exponential curve. Blocks are processed in one step per stage:
    the samples left over when a stage ends are carried into the next one. Audio thread, except
    applyCurve, which the editor may call from any thread. */
class XadsrEnvelope
{
public:
    enum Stage
    {
        idle,
        delay,
        attack,
        decay,
        sustain,
        release,
        fastRelease
    };

    XadsrEnvelope();

    /** Prepare time: recomputes the lengths and rates and returns to idle. */
    void setSampleRate (float newSampleRate) noexcept;

    void setDelayTime (float seconds) noexcept;
    void setAttackTime (float seconds) noexcept;
    void setDecayTime (float seconds) noexcept;
    void setSustainLevel (float level) noexcept;
    void setReleaseTime (float seconds) noexcept;
    /** Curves are the sub-parameter values times 6 (-6..6). */
    void setAttackCurve (float curve) noexcept { attackCurve = curve; }
    void setDecayCurve (float curve) noexcept { decayCurve = curve; }
    void setReleaseCurve (float curve) noexcept { releaseCurve = curve; }
    void setLoop (bool shouldLoop) noexcept { loop = shouldLoop; }

    void noteOn() noexcept;
    void noteOff() noexcept;
    void reset() noexcept;
    /** Falls from the level heard to 0 in 1 ms, then attacks again while the gate is on, else goes idle.
        Nothing happens while idle. */
    void startFastRelease() noexcept;

    /** Advances numSamples without producing output. */
    void process (int numSamples) noexcept;
    /** Advances one sample and returns the shaped level (0..1). */
    float getNextValue() noexcept;

    /** The shaping of one stage: exponential for |curve| >= 0.01, linear otherwise; `reference` is the
        sustain level for the decay and the release start for the release. Any thread. */
    static float applyCurve (float level, float curve, int stage, float reference) noexcept;

    /** A level as progress 0..1 through its stage and back, for drawing a segment: the decay runs from 1
        down to the sustain level, the release from its start down to 0; other stages are unchanged.
        `reference` is the sustain level for the decay and the release start for the release. Any thread. */
    static float toStageProgress (float level, int stage, float reference) noexcept;
    static float fromStageProgress (float progress, int stage, float reference) noexcept;

    bool hasNonZeroTimes() const noexcept;

    int getStage() const noexcept { return stage; }
    float getLevel() const noexcept { return level; }
    float getShapedOutput() const noexcept { return shapedOutput; }
    float getSustainTarget() const noexcept { return sustainLevel.getTargetValue(); }
    float getReleaseStart() const noexcept { return releaseStart; }
    bool isGateOn() const noexcept { return gate; }
    int getDelayLength() const noexcept { return delayLength; }
    int getDecayLength() const noexcept { return decayLength; }

    /** Where the envelope is along its timeline (delay, attack, decay, then release; the sustain does
        not count), in samples and in seconds (0 while idle). Audio thread. */
    int getPosition() const noexcept { return position; }
    float getPositionInSeconds() const noexcept { return positionInSeconds; }

    /** The positions in seconds for the editor's envelope view, one per outside call of process while
        a ring is attached and its capture is on (see DisplayRing). The ring belongs to the displayed
        target, which attaches it to the one envelope it shows; null detaches. Any thread (atomic). */
    using Ring = DisplayRing<8192>;
    void setDisplayRing (Ring* ring) noexcept { displayRing.store (ring, std::memory_order_release); }
    Ring* getDisplayRing() const noexcept { return displayRing.load (std::memory_order_acquire); }

private:
    /** Runs the current stage for up to numSamples; returns the samples left for the next stage. */
    int processStage (int numSamples) noexcept;
    void updateReleaseRates() noexcept;
    void updateDecay() noexcept;
    void enterRelease() noexcept;
    int releasePosition() const noexcept;
    /** The shaped level of the current stage and level: what the last output was, or would have been. */
    float shapeCurrentLevel() const noexcept;

    float sampleRate = 0.0f;
    float delayTime = 0.1f, attackTime = 0.1f, decayTime = 0.1f, releaseTime = 0.1f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> sustainLevel { 1.0f };
    float level = 0.0f;
    float shapedOutput = 0.0f;
    float releaseStart = 0.0f;
    float attackRate = std::numeric_limits<float>::infinity();
    float decaySlope = 0.0f;
    float releaseRate = std::numeric_limits<float>::infinity();
    float fastReleaseRate = std::numeric_limits<float>::infinity();
    int delayLength = 0, decayLength = 0;
    int stageCounter = 0;
    int stage = idle;
    float attackCurve = 1.0f, decayCurve = 1.0f, releaseCurve = 1.0f;
    bool gate = false;
    bool loop = false;
    int position = 0;
    float positionInSeconds = 0.0f;
    std::atomic<Ring*> displayRing { nullptr };
};
} // namespace osmira::xmod
