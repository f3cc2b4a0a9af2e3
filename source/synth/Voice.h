#pragma once

#include "dsp/PolyModBus.h"
#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"
#include "dsp/Vca.h"
#include "dsp/VoiceOscillator.h"
#include "processor/GlobalTuningProvider.h"
#include "synth/GlideState.h"
#include "synth/ModulationSource.h"
#include "synth/VoicePanner.h"
#include "synth/VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

namespace osmira::dsp
{
class NoiseGenerator;
class Vintage;
class WheelModulationSource;
} // namespace osmira::dsp

namespace osmira::synth
{
/** One voice of a layer: two oscillators, a mixer with the layer's noise, both filter models (one
    filters, the other idles so its envelope stays current), the amplifier, glide, output gain and pan.

    The layer fills getSettings() once per block before the voice renders, wires the shared sources
    (noise, wheel modulation, Vintage, the "GlobalRel" value) once after construction, and decides
    which voice plays which note; the voice only follows. Per block, before the voices render, the
    layer runs its NoiseGenerator and calls Vintage::update. The Vintage and the noise generator
    must outlive the voices' use of them (detach with setVintage (nullptr) before removing voices
    while the Vintage lives on). Everything runs on the audio thread inside the layer's block,
    except construction and prepare(), which allocate. */
class Voice : public juce::SynthesiserVoice,
              public GlobalTuningProvider::Listener
{
public:
    /** Voice start, release and stop, for the cross-modulated parameters (audio thread). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void voiceStarted (int voiceIndex, int noteNumber, float velocity) = 0;
        virtual void voiceReleased (int voiceIndex) = 0;
        virtual void voiceStopped (int voiceIndex) = 0;
    };

    /** How long a sounding voice takes to follow a new velocity (its level, cutoff and every other
        velocity destination). */
    static constexpr double velocityChangeSeconds = 0.02;
    /** The amplifier level below which a voice counts as silent: a note started there begins at
        once, with its velocity and gains in place. */
    static constexpr float silentLevel = 1.0e-4f;

    explicit Voice (int voiceIndex);

    int getVoiceIndex() const noexcept { return voiceIndex; }

    /** Wiring, once after construction (not while rendering). */
    void setNoiseGenerator (const dsp::NoiseGenerator* noise) noexcept { noiseGenerator = noise; }
    void setWheelModulationSource (dsp::WheelModulationSource* source) noexcept;
    /** Hands the layer's Vintage to oscillators, filters and envelopes; nullptr only forgets it. */
    void setVintage (dsp::Vintage* vintage);
    /** The raw value of "GlobalRel" (below 0.5: releases are fast); without one, releases are normal. */
    void setGlobalReleaseValue (const std::atomic<float>* value) noexcept { globalRelease = value; }
    /** The tuning reference in Hz for both oscillators. */
    void setReferenceFrequency (float hz) noexcept;
    /** Audio thread, at the start of a block: follows the global tuning reference. */
    void tuningChanged (GlobalTuningProvider::TuningState state) override { setReferenceFrequency (state.frequency); }

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Seeds the voice's random sources (the oscillators' start phases, the random pan place), one
        sequence each. Not during a block. */
    void seedRandomSources (std::uint64_t seed) noexcept;

    VoiceSettings& getSettings() noexcept { return settings; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // juce::SynthesiserVoice
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** A voice that has ended, with its amplifier and filter envelopes idle and no glide under way for a tenth of a second
        (every gain, pan and cutoff glide has settled by then), sleeps: it skips its settings, modulation
        and idle steps until the layer wakes it to start a note. */
    bool isDormant() const noexcept { return idleSamples >= dormantAfterSamples; }
    /** Called by the layer right before it starts a dormant voice, after filling its settings: the
        voice takes them at once, as every rendered block does. */
    void wake() noexcept;

    /** Frees the voice and tells the listeners it stopped. */
    void stopVoice();
    /** The layer's hard reset: filters, amplifier and glide cleared; a voice that had reported a start
        reports its stop, so listeners that count sounding voices never keep a stale count. */
    void reset();
    void jumpToNote (int note) noexcept;
    void glideToNote (int note) noexcept;
    /** The layer sets this before starting a voice that may still sound: the note then continues
        smoothly (gains keep ramping, the cutoff does not jump). */
    void setRestartMark (bool mark) noexcept { restartMark = mark; }
    /** The MPE note's total pitch bend in semitones (ignored while MPE is off). */
    void setMpePitchbend (float semitones) noexcept;
    void setMpePitchbend (const juce::MPENote& note) noexcept { setMpePitchbend (static_cast<float> (note.totalPitchbendInSemitones)); }
    /** The note's pressure: the pressure follower's input with MPE on, the aftertouch source with MPE
        off; it jumps while the voice is fresh (just started cleanly) and ramps otherwise. */
    void setMpePressure (const juce::MPENote& note) noexcept;
    /** The note's timbre (controller 74), jumping while fresh, else ramped. */
    void setMpeTimbre (const juce::MPENote& note) noexcept;
    /** The MPE note the voice plays (its id; 0 for none). */
    void setMpeNoteId (juce::uint16 id) noexcept { mpeNoteId = id; }
    juce::uint16 getMpeNoteId() const noexcept { return mpeNoteId; }
    /** Set by a clean start; cleared once the note's MPE data has been applied. */
    bool isFresh() const noexcept { return freshMark; }
    void clearFreshMark() noexcept { freshMark = false; }

    /** The voice's velocity, release velocity, aftertouch, timbre and pressure sources; the layer
        binds it to its amount table once after construction. */
    ModulationSource& getModulationSource() noexcept { return modulationSource; }
    /** Where the display-marked voice of the layer publishes its modulation amounts (may be null). */
    void setModulationReadout (std::array<std::atomic<float>, ModulationSource::numDestinations>* readout) noexcept { modulationReadout = readout; }
    /** Only the marked voice of a layer publishes its amounts; any thread (atomic). */
    void setDisplayMark (bool mark) noexcept { displayMark.store (mark); }
    bool hasDisplayMark() const noexcept { return displayMark.load(); }

    /** The pitch offset factor of this voice in unison (times "ControlsDetune", semitones). */
    float getUnisonSpread() const noexcept;

    bool isPlayingNote() const noexcept { return getCurrentlyPlayingNote() >= 0; }
    /** The note the voice last started or moved to (-1 before the first); kept after the note ends. */
    int getLastNote() const noexcept { return lastNote; }
    float getVelocity() const noexcept { return velocity; }
    float getReleaseVelocity() const noexcept { return releaseVelocity; }
    float getCurrentPitch() const noexcept { return glide.getCurrent(); }
    dsp::VoiceOscillator& getOscillator (int index) noexcept { return index == 0 ? oscillator1 : oscillator2; }
    dsp::Rev12Filter& getRev12Filter() noexcept { return rev12Filter; }
    dsp::Rev3Filter& getRev3Filter() noexcept { return rev3Filter; }
    dsp::Vca& getVca() noexcept { return vca; }
    const VoicePanner& getPanner() const noexcept { return panner; }

private:
    bool isSkipped() const noexcept;
    /** Amplifier and filter envelopes idle and no glide under way. */
    bool isResting() noexcept;
    /** Tells the listeners the voice stopped, once per reported start. */
    void reportStopped();
    void updateParameters() noexcept;
    /** Moves a mixer or output gain to a changed target over gainRampSamples or the block, the longer. */
    void rampGain (juce::LinearSmoothedValue<float>& gain, float target) noexcept;
    void updateModulation (int numSamples) noexcept;
    // The parts of renderNextBlock; VoiceBatch runs them for all voices of a layer, with the filters in
    // between processed together.
    /** Parameters, glide, pitch and key tracking; a free voice idles here. True when a note plays on. */
    bool beginRenderBlock (int numSamples) noexcept;
    bool fitsBuffers (int startSample, int numSamples) const noexcept;
    void renderInPieces (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;
    void render (juce::AudioBuffer<float>& output, int outputStart, int position, int n) noexcept;
    /** Oscillators, mixer and noise into the work buffer at position. */
    void renderSource (int outputStart, int position, int n) noexcept;
    /** Amplifier, output gain, pan into the output, and the end-of-note test. */
    void renderAmplifier (juce::AudioBuffer<float>& output, int outputStart, int position, int n) noexcept;
    friend class VoiceBatch;
    void renderIdle (int n) noexcept;
    float getBendSemitones() const noexcept;
    bool isGlobalReleaseOn() const noexcept;

    const int voiceIndex;
    VoiceSettings settings;

    dsp::VoiceOscillator oscillator1, oscillator2;
    dsp::Rev12Filter rev12Filter;
    dsp::Rev3Filter rev3Filter;
    dsp::Vca vca;
    dsp::PolyModBus polyModBus;
    GlideState glide;
    VoicePanner panner;
    juce::LinearSmoothedValue<float> oscillator1Gain, oscillator2Gain, noiseGain, outputGain;
    std::vector<float> work;

    ModulationSource modulationSource;
    std::array<std::atomic<float>, ModulationSource::numDestinations>* modulationReadout = nullptr;
    std::atomic<bool> displayMark { false };
    juce::uint16 mpeNoteId = 0;

    const dsp::NoiseGenerator* noiseGenerator = nullptr;
    const std::atomic<float>* globalRelease = nullptr;
    juce::ListenerList<Listener> listeners;

    int lastNote = -1;
    float wheel = 0.0f, mpeBend = 0.0f;
    int bendRangeUp = 12, bendRangeDown = 12;
    float detune = 0.0f, unisonSpread = 0.0f;
    bool unison = false;
    bool restartMark = false, freshMark = false, gainJumpMark = false;
    bool startReported = false; // listeners heard voiceStarted and not yet voiceStopped
    bool rev12Active = true;
    int idleSamples = 0, dormantAfterSamples = 4410;
    int gainRampSamples = 0, blockSamples = 0; // blockSamples: the block being rendered (0 outside one)
    float velocity = 0.0f, releaseVelocity = 0.0f;
    double sampleRate = 44100.0;
};
} // namespace osmira::synth
