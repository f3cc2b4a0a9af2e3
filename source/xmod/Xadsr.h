#pragma once

#include "dsp/DawSyncHandler.h"
#include "parameters/SyncableTimeRanges.h"

#include <juce_audio_processors/juce_audio_processors.h>


namespace osmira::xmod
{
/** The envelope of one cross-modulated parameter (one per voice slot for the per-voice kind). It follows
    the host tempo for its synced times and reads its twelve sub-parameters through the value sources
    it is given, in the order of Inlets.

    This is the parameter-facing shell: it registers with the tempo handler, keeps its sources, sample
    rate and gate and answers with no modulation. */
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
    void setSources (const juce::Array<juce::AudioProcessorParameter*>& newSources) { sources = newSources; }
    const juce::Array<juce::AudioProcessorParameter*>& getSources() const noexcept { return sources; }

    /** Voice events, audio thread. */
    void noteOn (float velocity) noexcept;
    void noteOff() noexcept { gate = false; }
    void reset() noexcept;

    bool isGateOn() const noexcept { return gate; }
    float getVelocity() const noexcept { return velocity; }

    /** Runs the envelope for numSamples and returns its output at the block's last sample (normalised
        offset). Audio thread. */
    float run (int numSamples) noexcept;

private:
    dsp::DawSyncHandler& tempoSource;
    juce::Array<juce::AudioProcessorParameter*> sources;
    float sampleRate = 48000.0f;
    float velocity = 0.0f;
    bool gate = false;
};
} // namespace osmira::xmod
