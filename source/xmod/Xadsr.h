#pragma once

#include "dsp/DawSyncHandler.h"
#include "parameters/SyncableTimeRanges.h"
#include "xmod/XadsrEnvelope.h"

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>


namespace osmira
{
class ParameterBase;
}

namespace osmira::xmod
{
/** The envelope of one cross-modulated parameter (one per voice slot for the per-voice kind). It follows
    the host tempo for its synced times and reads its twelve sub-parameters through the value sources
    it is given, in the order of Inlets.

    Once per block it applies its sub-parameters, runs its XadsrEnvelope and answers the shaped level
    times the Amount and a velocity factor, a bipolar offset on the parameter's normalised scale. */
class Xadsr : public dsp::DawSyncHandler::Listener
{
public:
    /** The sub-parameters in layout order; also the index of each sub-parameter id suffix. */
    enum Inlets
    {
        Loop,
        Sync,
        Amount,
        Velocity,
        Delay,
        Attack,
        AttackCurve,
        Decay,
        DecayCurve,
        Sustain,
        Release,
        ReleaseCurve,
        numInlets
    };

    /** What the delay, attack, decay and release positions (0..1) mean. */
    using Range = XadsrTimeRange;

    /** Registers with `tempoSource`, which it keeps. Message thread. */
    explicit Xadsr (dsp::DawSyncHandler& tempoSource);
    ~Xadsr() override = default;

    dsp::DawSyncHandler& getTempoSource() const noexcept { return tempoSource; }

    /** Prepare time; returns the envelope to idle. */
    void setSampleRate (float newSampleRate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    /** Its twelve sub-parameters in the order of Inlets. Prepare time. */
    void setSources (const juce::Array<juce::AudioProcessorParameter*>& newSources);
    const juce::Array<juce::AudioProcessorParameter*>& getSources() const noexcept { return sources; }

    /** Voice events, audio thread. */
    void noteOn (float velocity) noexcept;
    void noteOff() noexcept;
    void reset() noexcept;

    bool isGateOn() const noexcept { return gate; }
    float getVelocity() const noexcept { return velocity; }

    /** Runs the envelope for numSamples and returns its output at the block's last sample (normalised
        offset). Audio thread. */
    float run (int numSamples) noexcept;

    /** Applies the sub-parameters (only when all twelve are bound). Audio thread. */
    void updateParameters() noexcept;
    /** Advances one sample; the shaped level times amount and velocity factor (-2..2). Audio thread. */
    float getNextValue() noexcept;

    /** Direct settings, used when no sub-parameters are bound. Audio thread. */
    void setAmount (float newAmount) noexcept { amount = newAmount; }
    void setVelocitySensitivity (float sensitivity) noexcept { velocitySensitivity = sensitivity; }

    XadsrEnvelope& getEnvelope() noexcept { return envelope; }

    /** Host tempo; synced times follow at the next update. Audio thread. */
    void tempoChanged (double bpm) override;

private:
    void updateTimeParameters() noexcept;
    float valueOf (Inlets inlet) const noexcept;

    std::array<const ParameterBase*, numInlets> inlets {};
    bool allBound = false;
    XadsrEnvelope envelope;
    bool syncChanged = false;
    bool tempoHasChanged = false;
    std::array<float, 4> lastTimes { -1.0f, -1.0f, -1.0f, -1.0f };
    float amount = 0.0f;
    float velocitySensitivity = 0.0f;
    bool syncOn = false;
    float currentTempo = 120.0f;

    dsp::DawSyncHandler& tempoSource;
    juce::Array<juce::AudioProcessorParameter*> sources;
    float sampleRate = 48000.0f;
    float velocity = 0.0f;
    bool gate = false;
};
} // namespace osmira::xmod
