#pragma once

#include "dsp/DawSyncHandler.h"
#include "parameters/SyncableTimeRanges.h"
#include "xmod/DisplayRing.h"
#include "xmod/IntroFade.h"
#include "xmod/LfoCore.h"

#include <array>
#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>


namespace osmira
{
class ParameterBase;
}

namespace osmira::xmod
{
/** The LFO of one cross-modulated parameter (one per voice slot for the per-voice kind). It follows the
    host tempo for its synced rates and reads its ten sub-parameters (retrigger, sync, amount, rate,
    shape, intro, sample and hold, noise, phase, phase lock) through the value sources it is given.

    Once per block it applies its sub-parameters, advances its LfoCore and IntroFade and answers the
    waveform with polarity, added noise, fade gain and Amount, clamped to -1..1. */
class Xlfo : public dsp::DawSyncHandler::Listener
{
public:
    /** What the rate and intro positions (0..1) mean: seconds while free running, a note length in
        beats while synced. */
    struct Ranges
    {
        using Rate = XlfoRateRange;
        using Intro = XlfoIntroRange;
    };

    /** Registers with `tempoSource`, which it keeps. Message thread. */
    explicit Xlfo (dsp::DawSyncHandler& tempoSource);
    ~Xlfo() override = default;

    dsp::DawSyncHandler& getTempoSource() const noexcept { return tempoSource; }

    /** Prepare time (never while a block is processed). */
    void setSampleRate (float newSampleRate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    /** Its ten sub-parameters in layout order. Prepare time. */
    void setSources (const juce::Array<juce::AudioProcessorParameter*>& newSources);
    const juce::Array<juce::AudioProcessorParameter*>& getSources() const noexcept { return sources; }

    /** Seeds the added noise and the random shapes, so the same seed gives the same modulation;
        unseeded, both start from a fresh seed. Not during a block. */
    void setRandomSeed (std::uint64_t seed) noexcept;

    /** A voice started: restart the cycle at the next update when retriggering is on. Audio thread. */
    void requestRetrigger() noexcept { retriggerRequested = true; }

    /** Runs the LFO for numSamples and returns its output at the block's last sample (normalised
        offset, -1..1). Audio thread. */
    float run (int numSamples) noexcept;

    /** Applies the sub-parameters (only when all ten are bound) and serves a retrigger request. Audio thread. */
    void updateParameters() noexcept;
    /** Advances the fade and the waveform by numSamples. Audio thread. */
    void advance (int numSamples) noexcept;
    /** Advances one sample and returns the output (-1..1). Audio thread. */
    float getNextValue() noexcept;

    /** Direct settings, also used when no sub-parameters are bound. Audio thread. */
    void setRate (float normalisedRate) noexcept;
    void setShape (int shapeIndex) noexcept;
    void setIntro (float normalisedIntro) noexcept;
    void setSampleAndHold (float fractionOfCycle) noexcept;
    void setAmount (float newAmount) noexcept { amount = newAmount; }
    void setNoise (float newNoise) noexcept { noise = newNoise; }
    void setPhase (float newPhase) noexcept { phase = newPhase; }
    void setRetrigger (bool shouldRetrigger) noexcept { retriggerOn = shouldRetrigger; }
    void setSync (bool shouldSync) noexcept { syncOn = shouldSync; }

    const LfoCore& getCore() const noexcept { return core; }
    const IntroFade& getFade() const noexcept { return fade; }
    float getPolarity() const noexcept { return polarity; }
    int getShapeIndex() const noexcept { return shapeIndex; }

    /** The outputs for the editor's scope, written while a ring is attached and its capture is on (see
        DisplayRing). The ring belongs to the displayed target; null detaches. Any thread (atomic). */
    using Ring = DisplayRing<1024>;
    void setDisplayRing (Ring* ring) noexcept { displayRing.store (ring, std::memory_order_release); }
    Ring* getDisplayRing() const noexcept { return displayRing.load (std::memory_order_acquire); }

    /** The waveform type and polarity of a type code (the shape list maps shape indexes to codes);
        unknown codes give the sine with polarity +1. Pure. */
    struct Waveform
    {
        int type;
        float polarity;
    };
    static Waveform waveformOfCode (int typeCode) noexcept;
    /** The type code of a shape index (0..7), -1 outside the shape list. Pure. */
    static int codeOfShape (int shapeIndex) noexcept;

    /** Host tempo; synced rates follow at the next update. Audio thread. */
    void tempoChanged (double bpm) override { currentTempo = static_cast<float> (bpm); }

private:
    enum Inlets { Retrigger, Sync, Amount, Rate, Shape, Intro, SampleAndHold, Noise, Phase, PhaseLock, numInlets };

    float valueOf (Inlets inlet) const noexcept;
    float toSeconds (float timeInBeatsOrSeconds) const noexcept;

    std::array<const ParameterBase*, numInlets> inlets {};
    bool allBound = false;
    bool retriggerOn = false;
    bool syncOn = false;
    float lastCycleTime = -1.0f;
    int shapeIndex = -1;
    float amount = 0.0f;
    float noise = 0.0f;
    float phase = 0.0f;
    float polarity = 1.0f;
    float currentTempo = 120.0f;
    LfoCore core;
    IntroFade fade;
    juce::Random random;
    std::atomic<Ring*> displayRing { nullptr };

    dsp::DawSyncHandler& tempoSource;
    juce::Array<juce::AudioProcessorParameter*> sources;
    float sampleRate = 48000.0f;
    bool retriggerRequested = false;
};
} // namespace osmira::xmod
