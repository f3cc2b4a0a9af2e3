#pragma once

#include "HV_Shared_Lib/utils/AtomicWrapper.h"
#include "dsp/NoiseGenerator.h"
#include "dsp/Vintage.h"
#include "effects/EffectChain.h"
#include "parameters/ParameterValueWatcher.h"
#include "patches/PatchManager.h"
#include "synth/Arp.h"
#include "synth/Chords.h"
#include "synth/HeldNoteStack.h"
#include "synth/LayerFade.h"
#include "synth/LayerModulation.h"
#include "synth/LayerParameters.h"
#include "synth/MpeInstrument.h"
#include "synth/SourceKeyLookup.h"
#include "synth/Voice.h"
#include "synth/VoiceBatch.h"
#include "synth/VoiceModeSwitchLink.h"
#include "synth/VoiceExpression.h"
#include "utils/Enums.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class GlobalTuningProvider;

namespace osmira
{
class Parameters;
}

namespace osmira::synth
{
/** One layer of the instrument: ten voices in Poly, Mono or Legato mode with last-note priority,
    normal or round-robin allocation and stealing of the oldest note, MPE per-note expression, the
    modulation sources, the layer LFO and wheel modulation, the noise generator, Vintage,
    the arpeggiator and chord generator, the effect chain, the solo gain ramp and the patch-load fade.
    Its voices and note generators read the layer's values of the parameter model every sub-block. */
class Synth : public juce::Synthesiser,
              public PatchManager::Listener
{
public:
    static constexpr int numVoices = 10;
    static constexpr int maxHeldNotes = 128;
    static constexpr double layerGainRampSeconds = 0.05;

    enum VoiceMode
    {
        poly = 0,
        mono = 1,
        legato = 2
    };

    /** Message thread. Binds the atomic copies of "enableMpe", "voiceAllocationMode" and "soloedLayer",
        finds the layer's parameters and starts in the voice mode and unison they hold. */
    Synth (Parameters& parameters, juce::ValueTree& instanceSettings, juce::ValueTree& userSettings, Enums::Layer layer,
           GlobalTuningProvider& tuningProvider, dsp::DawSyncHandler& tempoSource);
    ~Synth() override;

    /** Never concurrent with processBlock. spec.maximumBlockSize is the largest sub-block it will get. */
    virtual void prepareToPlay (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: renders numSamples from startSample and adds them into the output, after the
        layer's effects and layer gain. midi holds positions relative to startSample. A block longer
        than the prepared maximum is rendered in pieces of that length. */
    virtual void processBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples);

    /** Audio thread: what processBlock of a and then of b on the same sub-block give, sample for sample,
        with the filters of both layers' voices processed together in one batch. False when neither layer
        added anything to the output (both left their block exactly silent). */
    static bool processLayers (Synth& a, juce::MidiBuffer& midiA, Synth& b, juce::MidiBuffer& midiB,
                               juce::AudioBuffer<float>& output, int startSample, int numSamples);

    /** Stops every note and voice of the layer, whatever the channel; without tail-off it also
        resets voices and effects at the next block. Audio thread (or message thread while not playing). */
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Audio thread, once per sub-block: the MPE instrument follows "enableMpe". */
    void applyMpeSetting();

    /** A host state or patch is about to be restored: switch moves not answered yet, and answers not
        told to the host yet, are dropped. Any thread. */
    void forgetVoiceModeMoves() noexcept { voiceModeSwitchLink.forgetMoves(); }

    MpeInstrument& getMpeInstrument() noexcept { return mpeInstrument; }
    LayerModulation& getModulation() noexcept { return modulation; }
    Enums::Layer getLayer() const noexcept { return layer; }

    /** Gain of the layer: 0 while the other layer is soloed. Audio thread. */
    bool isSilencedBySolo() const noexcept;
    float getLayerGainTarget() const noexcept { return isSilencedBySolo() ? 0.0f : 1.0f; }

    const juce::dsp::ProcessSpec& getProcessSpec() const noexcept { return processSpec; }

    Voice& getLayerVoice (int index) noexcept { return *voices[(size_t) index]; }
    /** The layer's noise source; its tables are drawn afresh for every instance unless seeded. */
    dsp::NoiseGenerator& getNoiseGenerator() noexcept { return noise; }

    // Voice-mode state: the parameter model's handlers call these; any thread (atomic stores), and
    // the polyphony change runs on the audio thread at the start of a block.
    /** Poly switches unison off. */
    void setVoiceMode (int mode) noexcept;
    /** Unison on in Poly selects Legato. */
    void setUnison (bool on) noexcept;
    void setGlideMode (int mode) noexcept { glideMode.store (mode); }
    /** Audio thread: voices at or above the new polyphony are cut off at once. */
    void polyphonyChanged (int newPolyphony);
    int getVoiceMode() const noexcept { return voiceMode.load(); }
    int getPolyphony() const noexcept { return polyphony.load(); }
    bool isUnisonOn() const noexcept { return unison.load(); }

    /** Seeds every random source of the layer (noise tables, the voices' start phases and random pan
        places, the wheel noise, the arpeggiator's draws), one sequence each: the same seed gives the
        same sound. Unseeded, each starts from a fresh seed. Message thread, never during a block. */
    void seedRandomSources (std::uint64_t seed);

    /** Storage the layer's MIDI buffer needs for the note generators' output. */
    static int getRequiredMidiBufferBytes (int maxBlockSize) noexcept;

    /** Patch loads (the thread that loads; they only set atomics): fade out at the start, reset and fade
        in once this layer's patch has been applied, and fade in at the end of every load in any case, so
        no layer stays muted. Undo and redo steps fade nothing. */
    void patchLoadStarted (juce::ValueTree& patch, const juce::String& path) override;
    void patchLoadFinished() override;
    void layerPatchChanged (int changedLayer) override;
    const LayerFade& getLayerFade() const noexcept { return fade; }

    dsp::EffectChain& getEffects() noexcept { return *effects; }

    int getNumHeldNotes() const noexcept { return heldNotes.size(); }

    // juce::Synthesiser
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;
    void handleProgramChange (int, int) override {}

protected:
    void handleMidiEvent (const juce::MidiMessage&) override;
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;
    /** Audio thread: the voices render with their filters processed together (VoiceBatch), which
        sounds exactly as rendering them one by one. */
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

private:
    void startPolyNote (int channel, int note, float velocity);
    void startMonoNote (int channel, int note, float velocity);
    void startLegatoNote (int channel, int note, float velocity);
    void releaseHeldNotes();
    int unisonVoiceCount() const noexcept;
    void fillVoiceSettings() noexcept;
    bool hasAwakeVoice() const noexcept;
    void fillVoiceSettings (Voice& voice) noexcept;
    /** Starts a voice, waking a dormant one with the current settings first. */
    void startLayerVoice (Voice& voice, int channel, int note, float velocity);
    void releaseVoicesOutsideMode();
    void resetEffectsAndVoices();
    void resetArpAndChords();
    void runNoteGenerators (juce::MidiBuffer& midi, int numSamples) noexcept;
    void pollWatchers();
    bool isUndoingOrRedoing() const;
    /** The MPE note of the key behind a note the generators may have written. */
    juce::MPENote getMpeNoteFor (int channel, int note, bool isNoteOn) noexcept;
    /** Only this voice publishes its modulation amounts. */
    void markDisplayVoice (const Voice& voice) noexcept;
    /** processBlock up to and with the voices' rendering (which joins sharedBatch when one is set);
        false when there is nothing to render. */
    bool startBlock (juce::MidiBuffer& midi, int numSamples);
    /** processLayers for a block no longer than both layers' prepared maximum. */
    static bool processLayerPieces (Synth& a, juce::MidiBuffer& midiA, Synth& b, juce::MidiBuffer& midiB,
                                    juce::AudioBuffer<float>& output, int startSample, int numSamples);
    /** The events of samples start .. start + numSamples - 1 of midi into pieceMidi, timed from start. */
    void takePieceMidi (const juce::MidiBuffer& midi, int start, int numSamples) noexcept;
    /** processBlock from the layer's gain on, once the voices are rendered; false when the layer added
        nothing to the output. */
    bool finishBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    Parameters& parameters;
    Enums::Layer layer;
    GlobalTuningProvider& tuningProvider;
    LayerParameters layerParameters;
    MpeInstrument mpeInstrument;
    juce::dsp::ProcessSpec processSpec { 44100.0, 0, 0 };

    juce::CachedValue<halvane::AtomicWrapper<bool>> enableMpe;
    juce::CachedValue<halvane::AtomicWrapper<bool>> voiceAllocationMode;
    juce::CachedValue<halvane::AtomicWrapper<int>> soloedLayer;

    std::atomic<bool> resetRequested { false };
    std::atomic<int> voiceMode { poly }, polyphony { 5 }, glideMode { 0 };
    std::atomic<bool> unison { false };
    mutable int roundRobinIndex = 0;
    int renderedVoiceMode = poly;

    HeldNoteStack<maxHeldNotes> heldNotes;

    std::array<Voice*, numVoices> voices {};

    // Polled once per sub-block on the audio thread, in this order.
    ParameterValueWatcher portaGlissWatcher, polyphonyWatcher, arpEnableWatcher, chordsEnableWatcher,
        chordsPositionWatcher, voiceModeWatcher, unisonWatcher;

    midi::Arp arp;
    midi::Chords chords;
    midi::SourceKeyLookup sourceKeys;
    LayerModulation modulation;
    VoiceExpression expression;
    VoiceModeSwitchLink voiceModeSwitchLink;
    juce::MidiBuffer mpeEvents; // the sub-block's events as they came in, for the two MPE passes
    dsp::NoiseGenerator noise;
    dsp::Vintage vintage;
    std::unique_ptr<dsp::EffectChain> effects;
    juce::dsp::Gain<float> layerGain;
    LayerFade fade;

    // The note generators' and vintage settings as last read, and the parameters' version they were read at.
    midi::Arp::Settings arpSettings;
    midi::Chords::Settings chordsSettings;
    bool chordsBeforeArp = true, stackOrSplit = false, generatorSettingsKnown = false;
    float vintageAmount = 0.0f;
    std::uint64_t generatorSettingsVersion = 0;
    juce::AudioBuffer<float> layerBuffer;
    int layerCapacity = 0;     // samples the layer's buffers hold: the longest block rendered in one go
    juce::MidiBuffer pieceMidi; // one piece's events while a longer block is rendered in pieces
    VoiceBatch* sharedBatch = nullptr;
    bool voicesInSharedBatch = false;
    bool mpeNotesReleasedOutsideLock = false; // set while the framework's rate change releases the notes under its lock
    bool voicesRendered = false; // false while every voice sleeps and no event came: the layer buffer is silent

    JUCE_DECLARE_NON_COPYABLE (Synth)
};
} // namespace osmira::synth
