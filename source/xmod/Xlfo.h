#pragma once

#include "dsp/DawSyncHandler.h"
#include "parameters/SyncableTimeRanges.h"

#include <juce_audio_processors/juce_audio_processors.h>


namespace osmira::xmod
{
/** The LFO of one cross-modulated parameter (one per voice slot for the per-voice kind). It follows the
    host tempo for its synced rates and reads its ten sub-parameters (retrigger, sync, amount, rate,
    shape, intro, sample and hold, noise, phase, phase lock) through the value sources it is given.

    This is the parameter-facing shell: it registers with the tempo handler, keeps its sources and
    sample rate and answers with no modulation. */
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
    void setSampleRate (float newSampleRate) noexcept { sampleRate = newSampleRate; }
    float getSampleRate() const noexcept { return sampleRate; }

    /** Its ten sub-parameters in layout order. Prepare time. */
    void setSources (const juce::Array<juce::AudioProcessorParameter*>& newSources) { sources = newSources; }
    const juce::Array<juce::AudioProcessorParameter*>& getSources() const noexcept { return sources; }

    /** A voice started: restart the cycle at the next update when retriggering is on. Audio thread. */
    void requestRetrigger() noexcept { retriggerRequested = true; }

    /** Runs the LFO for numSamples and returns its output at the block's last sample (normalised
        offset, -1..1). Audio thread. */
    float run (int numSamples) noexcept;

private:
    dsp::DawSyncHandler& tempoSource;
    juce::Array<juce::AudioProcessorParameter*> sources;
    float sampleRate = 48000.0f;
    bool retriggerRequested = false;
};
} // namespace osmira::xmod
