/*
 * Turns a layer's MIDI into audio added to the output. Each block goes through startBlock, which
 * applies pending requests and parameter changes, lets the note generators rewrite the MIDI and
 * has the voices rendered, and then finishBlock, which applies gain, effects and fade. Notes reach
 * noteOn and noteOff from the synthesiser's event loop, and heldNotes tells the Mono and Legato
 * paths whether another key is down. Other threads reach the audio thread through atomics that are
 * read at the start of a block.
 */
#include "Synth.h"

#include "parameters/ParameterBase.h"
#include "parameters/Parameters.h"
#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "processor/GlobalTuningProvider.h"
#include "synth/Sound.h"
#include "synth/VoiceBatch.h"

#include <cmath>

namespace osmira::synth
{
namespace
{
    // In modes 1 and 3 a note that begins with no key held calls jumpToNote, so a glide needs
    // overlapping keys.
    bool isLegatoGlide (int glideMode) noexcept { return glideMode == 1 || glideMode == 3; }
} // namespace

// Members are built in the header's order, not the order of this list. The expression object asks
// modulation for its source while it is built, so modulation must stay declared ahead of it.
Synth::Synth (Parameters& parameterModel, juce::ValueTree& instanceSettings, juce::ValueTree& userSettings,
              Enums::Layer layerNumber, GlobalTuningProvider& provider, dsp::DawSyncHandler& tempoSource)
    : parameters (parameterModel),
      layer (layerNumber),
      tuningProvider (provider),
      layerParameters (parameterModel, layerNumber),
      portaGlissWatcher (layerParameters.getRawValue ("ControlsPortaGliss"), [this] (float v) { setGlideMode ((int) v); }),
      polyphonyWatcher (layerParameters.getRawValue ("ControlsPoly"), [this] (float v) { polyphonyChanged ((int) v); }),
      arpEnableWatcher (layerParameters.getRawValue ("ArpEnable"), [this] (float) { releaseHeldNotes(); }),
      chordsEnableWatcher (layerParameters.getRawValue ("ChordsEnable"), [this] (float)
                           {
                               // With the chords first, this switch changes the notes that feed
                               // the arpeggiator, so both generators start over; otherwise
                               // releasing the held notes will do.
                               if (layerParameters.isChordsBeforeArp())
                                   resetArpAndChords();
                               else
                                   releaseHeldNotes();
                           }),
      chordsPositionWatcher (layerParameters.getRawValue ("ChordsPosition"), [this] (float) { resetArpAndChords(); }),
      voiceModeWatcher (layerParameters.getRawValue ("ControlsPolyMode"), [this] (float v) { setVoiceMode ((int) v); }),
      unisonWatcher (layerParameters.getRawValue ("ControlsUnison"), [this] (float v) { setUnison (v > 0.5f); }),
      arp (tempoSource),
      modulation (parameterModel, layerNumber, tempoSource),
      expression (lock, voices, polyphony, mpeInstrument, modulation.getSource()),
      voiceModeSwitchLink (parameterModel, layerNumber)
{
    setMinimumRenderingSubdivisionSize (32, false);

    effects = std::make_unique<dsp::EffectChain> (parameterModel, tempoSource, (int) layerNumber);

    addSound (new Sound ((int) layerNumber));

    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new Voice (i);
        voices[(size_t) i] = voice;
        // The base class takes ownership and deletes the voices; the array keeps plain pointers to
        // them for access by index and by their own type.
        addVoice (voice);
        voice->setNoiseGenerator (&noise);
        voice->setVintage (&vintage);
        voice->setGlobalReleaseValue (layerParameters.getGlobalReleaseValue());
        voice->setWheelModulationSource (&modulation.getLfo());
        voice->setModulationReadout (&modulation.getReadout());
        modulation.bindVoiceSource (voice->getModulationSource());
        voice->setReferenceFrequency (tuningProvider.getState().frequency);
        tuningProvider.addListener (voice);
    }

    layerGain.setRampDurationSeconds (layerGainRampSeconds);
    mpeInstrument.addListener (&expression);
    mpeEvents.ensureSize (2048);

    enableMpe.referTo (instanceSettings, "enableMpe", nullptr, false);
    voiceAllocationMode.referTo (userSettings, "voiceAllocationMode", nullptr, false);
    soloedLayer.referTo (instanceSettings, "soloedLayer", nullptr, 0);

    // An initial Mono or unison patch plays as such from the first note.
    const auto* mode = layerParameters.getRawValue ("ControlsPolyMode");
    const auto* unisonValue = layerParameters.getRawValue ("ControlsUnison");
    // The mode is set before unison because each setter can override the other. A patch with Poly
    // and unison both on ends in Legato with unison; in the reverse order it would end in Poly
    // with unison off.
    setVoiceMode (mode != nullptr ? (int) mode->load() : (int) poly);
    setUnison (unisonValue != nullptr && unisonValue->load() > 0.5f);
}

// The voices belong to the base class and so outlive this class's members. They must let go of the
// LFO, Vintage and noise objects here, before those are destroyed, and leave the tuning provider's
// listener list before they are deleted.
Synth::~Synth()
{
    mpeInstrument.removeListener (&expression);

    for (auto* voice : voices)
    {
        voice->setWheelModulationSource (nullptr);
        tuningProvider.removeListener (voice);
        voice->setVintage (nullptr);
        voice->setNoiseGenerator (nullptr);
    }
}

void Synth::prepareToPlay (const juce::dsp::ProcessSpec& spec)
{
    // Compared before the new rate is set below, after which the two would be equal. A changed
    // rate ends all notes without a tail, which also requests a reset for the next block.
    const auto rateChanged = ! juce::approximatelyEqual (spec.sampleRate, getSampleRate());
    if (rateChanged)
        allNotesOff (0, false);

    processSpec = spec;
    setCurrentPlaybackSampleRate (spec.sampleRate);
    fade.prepare (spec.sampleRate);

    // Zero samples or channels in the spec become 1, so the buffers and the objects prepared below
    // get a usable size.
    const auto blockSize = (int) juce::jmax<juce::uint32> (1, spec.maximumBlockSize);
    const auto channels = (int) juce::jmax<juce::uint32> (1, spec.numChannels);
    const juce::dsp::ProcessSpec layerSpec { spec.sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };

    for (auto* voice : voices)
        voice->prepare (layerSpec);

    layerGain.prepare (layerSpec);
    layerGain.setGainLinear (getLayerGainTarget());
    // Reset after the target is set, so the gain starts at its target with no ramp: a layer
    // prepared while the other is soloed starts at 0.
    layerGain.reset();

    modulation.prepare (layerSpec);
    arp.prepare (spec.sampleRate, blockSize);
    chords.prepare (spec.sampleRate, blockSize);
    noise.prepare (blockSize);
    // Allocates the full prepared size. startBlock later only resizes within this storage, so
    // layerCapacity must match it.
    layerBuffer.setSize (channels, blockSize, false, true, false);
    layerCapacity = blockSize;
    pieceMidi.ensureSize ((size_t) getRequiredMidiBufferBytes (blockSize));
    effects->prepare (layerSpec);
}

// Each source gets its own index under the one seed: 0 to 2 for the layer's sources, 16 to 25 for
// the ten voices. Changing or reusing an index changes what a given seed sounds like, or makes two
// sources draw the same sequence.
void Synth::seedRandomSources (std::uint64_t seed)
{
    using halvane::RandomSource;
    noise.setRandomSeed (RandomSource::deriveSeed (seed, 0));
    arp.setRandomSeed (RandomSource::deriveSeed (seed, 1));
    modulation.getLfo().setRandomSeed (RandomSource::deriveSeed (seed, 2));

    for (size_t i = 0; i < voices.size(); ++i)
        voices[i]->seedRandomSources (RandomSource::deriveSeed (seed, 16 + i));
}

int Synth::getRequiredMidiBufferBytes (int maxBlockSize) noexcept
{
    // Takes the largest need of the two generators, and at least 2048 bytes for short blocks.
    return juce::jmax (2048, midi::Arp::getRequiredMidiBufferBytes (maxBlockSize),
                       midi::Chords::getRequiredMidiBufferBytes (maxBlockSize));
}

bool Synth::isUndoingOrRedoing() const
{
    const auto* undo = parameters.getValueTreeState().undoManager;
    return undo != nullptr && undo->isPerformingUndoRedo();
}

void Synth::patchLoadStarted (juce::ValueTree&, const juce::String&)
{
    if (! isUndoingOrRedoing())
        fade.requestFadeOut();
}

void Synth::patchLoadFinished()
{
    // A load that applied no layer tree for this layer must not leave it muted.
    fade.requestFadeIn();
}

void Synth::layerPatchChanged (int changedLayer)
{
    // The other layer's patch leaves this one alone, and undo or redo steps neither reset nor
    // fade, matching patchLoadStarted.
    if (changedLayer != (int) layer || isUndoingOrRedoing())
        return;

    // Flagged before the fade in is requested, so that a block falling between the two calls does
    // not begin the fade with no reset asked for.
    resetRequested.store (true);
    fade.requestFadeIn();
}

void Synth::resetArpAndChords()
{
    // Must come before the two resets: every noteOff in it looks up its played key through the
    // records of both generators.
    releaseHeldNotes();
    arp.reset();
    chords.reset();
}

// The handlers run here, on the calling audio thread, and only for the block they are polled in.
// The mode is polled before unison, so if both change to Poly and on at once, the result is Legato
// with unison, the same as in the constructor.
void Synth::pollWatchers()
{
    portaGlissWatcher.check();
    polyphonyWatcher.check();
    arpEnableWatcher.check();
    chordsEnableWatcher.check();
    chordsPositionWatcher.check();
    voiceModeWatcher.check();
    unisonWatcher.check();
}

void Synth::runNoteGenerators (juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Read again only after a drain that may have changed them: reading them costs more than an idle block's rest.
    const auto version = ParameterBase::getAnyBlockValueVersion();
    // The flag forces the first read, even if the parameters' version then equals the initial 0.
    if (! generatorSettingsKnown || version != generatorSettingsVersion)
    {
        arpSettings = layerParameters.getArpSettings();
        chordsSettings = layerParameters.getChordsSettings();
        chordsBeforeArp = layerParameters.isChordsBeforeArp();
        vintageAmount = layerParameters.getVintageAmount();
        stackOrSplit = layerParameters.isStackOrSplit();
        generatorSettingsVersion = version;
        generatorSettingsKnown = true;
    }

    // Both generators rewrite the same buffer, so the second works on the first one's output.
    // findSourceKey undoes them in reverse and depends on being told this order.
    if (chordsBeforeArp)
    {
        chords.process (midi, numSamples, chordsSettings);
        arp.process (midi, numSamples, arpSettings);
    }
    else
    {
        arp.process (midi, numSamples, arpSettings);
        chords.process (midi, numSamples, chordsSettings);
    }
}

void Synth::resetEffectsAndVoices()
{
    effects->reset();
    for (auto* voice : voices)
        voice->reset();
}

void Synth::releaseVoicesOutsideMode()
{
    // After Poly, Mono and Legato play only voices 0 .. n - 1: the others are released, so none is
    // left sounding with no key that could ever end it.
    const auto mode = voiceMode.load();
    // setVoiceMode may run on any thread, so the change is noticed here by comparing with the mode
    // of the last rendered block, and handled once.
    if (mode == renderedVoiceMode)
        return;

    if (renderedVoiceMode == poly)
    {
        const juce::ScopedLock sl (lock);
        // The start depends on unison: Mono or Legato without it keeps voice 0 and releases 1 to
        // 9, while unison with a polyphony of 5 keeps 0 to 4. Voices whose key is already up are
        // left to finish.
        for (int i = unisonVoiceCount(); i < numVoices; ++i)
            if (voices[(size_t) i]->isPlayingNote() && voices[(size_t) i]->isKeyDown())
            {
                voices[(size_t) i]->setKeyDown (false);
                voices[(size_t) i]->stopNote (1.0f, true);
            }
    }
    renderedVoiceMode = mode;
}

bool Synth::hasAwakeVoice() const noexcept
{
    for (const auto* voice : voices)
        if (! voice->isDormant())
            return true;
    return false;
}

void Synth::fillVoiceSettings() noexcept
{
    // Dormant voices take their settings when they are woken for a note.
    for (auto* voice : voices)
        if (! voice->isDormant())
            fillVoiceSettings (*voice);
}

void Synth::fillVoiceSettings (Voice& voice) noexcept
{
    auto& settings = voice.getSettings();
    // Fills in the raw parameter values first; the assignments below must follow, or this call
    // would replace them.
    layerParameters.fillVoiceSettings (settings, voice.getVoiceIndex());

    // The layer's voice-mode state wins over the raw switches: it keeps Poly and unison apart.
    settings.controlsPoly = (float) polyphony.load();
    settings.controlsPolyMode = (float) voiceMode.load();
    settings.controlsUnison = unison.load() ? 1.0f : 0.0f;
    settings.controlsPortaGliss = (float) glideMode.load();
    settings.mpeEnabled = enableMpe.get().get();
}

void Synth::startLayerVoice (Voice& voice, int channel, int note, float velocity)
{
    // A sleeping voice was skipped when the block's settings were filled in, so what it holds may
    // be old. It gets the current ones before it wakes and starts.
    if (voice.isDormant())
    {
        fillVoiceSettings (voice);
        voice.wake();
    }
    startVoice (&voice, getSound (0).get(), channel, note, velocity);
}

// The base class calls this for each stretch between MIDI events. With a shared batch the voices
// are only queued, and the samples are not complete until the batch is finished, either by
// processLayerPieces or by the next event in handleMidiEvent.
void Synth::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (sharedBatch == nullptr)
        return VoiceBatch::render (voices.data(), numVoices, output, startSample, numSamples);

    sharedBatch->add (voices.data(), numVoices, output, startSample, numSamples);
    voicesInSharedBatch = true;
}

void Synth::processBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples)
{
    if (numSamples <= layerCapacity)
    {
        if (startBlock (midi, numSamples))
            finishBlock (output, startSample, numSamples);
        return;
    }

    // Longer than prepared: rendered in pieces of the prepared length, never cut short.
    for (int done = 0; layerCapacity > 0 && done < numSamples; done += layerCapacity)
    {
        // With 512 samples prepared, a block of 1200 becomes pieces of 512, 512 and 176, starting
        // at 0, 512 and 1024. The loop's test for a capacity above 0 keeps an unprepared layer
        // from looping forever.
        const auto n = juce::jmin (layerCapacity, numSamples - done);
        takePieceMidi (midi, done, n);
        if (startBlock (pieceMidi, n))
            finishBlock (output, startSample + done, n);
    }
}

void Synth::takePieceMidi (const juce::MidiBuffer& midi, int start, int numSamples) noexcept
{
    pieceMidi.clear();
    // Only the events inside the piece are copied, and their times are moved back by its start: an
    // event at 700 in the piece from 512 lands at 188.
    pieceMidi.addEvents (midi, start, numSamples, -start);
}

bool Synth::processLayers (Synth& a, juce::MidiBuffer& midiA, Synth& b, juce::MidiBuffer& midiB, juce::AudioBuffer<float>& output,
                           int startSample, int numSamples)
{
    // The smaller capacity limits both layers, since a shared piece has to fit the buffers of
    // each.
    const auto capacity = juce::jmin (a.layerCapacity, b.layerCapacity);
    if (numSamples <= capacity)
        return processLayerPieces (a, midiA, b, midiB, output, startSample, numSamples);

    // Longer than prepared: rendered in pieces of the prepared length, never cut short.
    auto added = false;
    for (int done = 0; capacity > 0 && done < numSamples; done += capacity)
    {
        const auto n = juce::jmin (capacity, numSamples - done);
        a.takePieceMidi (midiA, done, n);
        b.takePieceMidi (midiB, done, n);
        // The call stands left of the || so that it runs for every piece. With the operands
        // swapped, rendering would stop after the first piece that added sound.
        added = processLayerPieces (a, a.pieceMidi, b, b.pieceMidi, output, startSample + done, n) || added;
    }
    return added;
}

bool Synth::processLayerPieces (Synth& a, juce::MidiBuffer& midiA, Synth& b, juce::MidiBuffer& midiB, juce::AudioBuffer<float>& output,
                                int startSample, int numSamples)
{
    // Every random source belongs to one layer or one voice, so rendering the layers' voices together
    // draws the same numbers as rendering a and then b: only the filters and amplifiers wait.
    VoiceBatch batch;
    // Both layers point at a batch on this function's stack, so the pointers must be cleared again
    // before it returns.
    a.sharedBatch = b.sharedBatch = &batch;
    const auto aRenders = a.startBlock (midiA, numSamples);
    const auto bRenders = b.startBlock (midiB, numSamples);
    if (a.voicesInSharedBatch || b.voicesInSharedBatch)
    {
        // The queued voices are finished outside renderNextBlock, which would otherwise hold the
        // synthesiser's lock, so both layers' locks are taken here.
        const juce::ScopedLock lockA (a.lock), lockB (b.lock);
        batch.finish();
    }
    a.sharedBatch = b.sharedBatch = nullptr;
    a.voicesInSharedBatch = b.voicesInSharedBatch = false;

    // Gain and effects read the layer buffers, which are complete only now that the batch is
    // finished.
    auto added = false;
    if (aRenders)
        added = a.finishBlock (output, startSample, numSamples);
    if (bRenders)
        added = b.finishBlock (output, startSample, numSamples) || added;
    return added;
}

bool Synth::startBlock (juce::MidiBuffer& midi, int numSamples)
{
    voicesInSharedBatch = false;
    // Longer blocks reach here cut into pieces: the layer's buffers hold layerCapacity samples.
    if (numSamples <= 0 || numSamples > layerCapacity)
        return false;

    // A reset waits until a fade out under way has reached silence, so it never clicks.
    fade.takeRequests();
    // A plain read first: an exchange is a locked instruction, and almost every block has no request.
    if (! fade.isFadingOut() && resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false))
        resetEffectsAndVoices();

    modulation.update (numSamples);
    // Parameter changes are applied before the two calls below, so that the voices are released
    // and given their settings by this block's mode and not the last one's.
    pollWatchers();
    releaseVoicesOutsideMode();
    fillVoiceSettings();

    // The MPE instrument tracks the keys as played, before the note generators rewrite them.
    mpeEvents.clear();
    // Copied because the generators rewrite midi in place; finishBlock reads the same copy again
    // for the note-offs.
    mpeEvents.addEvents (midi, 0, numSamples, 0);
    mpeInstrument.processMpeInput (mpeEvents);

    runNoteGenerators (midi, numSamples);
    // Follows the generators because runNoteGenerators is what refreshes these two values.
    vintage.update (vintageAmount, stackOrSplit);

    // Only voices read the noise and the LFO's values: while all sleep and no event can wake one,
    // the noise rests and the LFO only moves on.
    voicesRendered = hasAwakeVoice() || ! midi.isEmpty();
    // The decision above is made after the generators have run, so a note the arpeggiator adds to
    // an empty buffer counts too. Noise and LFO are rendered ahead of the voices that read them.
    if (voicesRendered)
    {
        noise.process (numSamples);
        modulation.renderLfo (numSamples);
    }
    else
    {
        modulation.getLfo().advance (numSamples);
    }

    const auto channels = layerBuffer.getNumChannels();
    // The last argument keeps the existing storage, so a shorter block does not allocate on the
    // audio thread.
    layerBuffer.setSize (channels, numSamples, false, false, true);
    layerBuffer.clear();

    // Sleeping voices render nothing and move nothing, and without events the synthesiser's lock and
    // loop would only hand the block to them.
    if (voicesRendered)
        renderNextBlock (layerBuffer, midi, 0, numSamples);
    return true;
}

bool Synth::finishBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const auto channels = layerBuffer.getNumChannels();
    // Set in every block, so a change of solo starts a ramp by itself: 0.05 s, or 2205 samples at
    // 44100 Hz.
    layerGain.setGainLinear (getLayerGainTarget());
    // A gain that does not glide leaves a silent buffer silent.
    if (voicesRendered || layerGain.isSmoothing())
    {
        juce::dsp::AudioBlock<float> block (layerBuffer);
        layerGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // The effects also run when no voice was rendered, and their result decides whether the layer
    // is silent. The fade comes after them, so that it covers their output as well.
    const auto silent = effects->process (layerBuffer, 0, numSamples);
    fade.process (layerBuffer, 0, numSamples);

    if (! silent)
        for (int c = 0; c < juce::jmin (output.getNumChannels(), channels); ++c)
            output.addFrom (c, startSample, layerBuffer, c, 0, numSamples);

    // Note-offs wait until the voices are rendered. Taken any earlier, a key released in this
    // block would already be gone when getMpeNoteFor looks for it during the same block.
    mpeInstrument.processMpeNoteOffs (mpeEvents);
    return ! silent;
}

void Synth::handleMidiEvent (const juce::MidiMessage& m)
{
    // An event after this layer's voices joined the shared batch must find them rendered.
    if (voicesInSharedBatch && sharedBatch != nullptr)
    {
        sharedBatch->finish();
        voicesInSharedBatch = false;
    }

    // Controller 123 lets the voices ring out, while 120 cuts them off and also requests the
    // reset. Both return here, so the base class does not handle them a second time.
    if (m.isController() && m.getControllerNumber() == 123)
        return allNotesOff (m.getChannel(), true);
    if (m.isController() && m.getControllerNumber() == 120)
        return allNotesOff (m.getChannel(), false);

    // With MPE on, member-channel expression reaches the voices through the MPE instrument only.
    if ((m.isPitchWheel() || m.isChannelPressure()) && mpeInstrument.isMpeEnabled() && mpeInstrument.isMemberChannel (m.getChannel()))
        return;

    juce::Synthesiser::handleMidiEvent (m);
}

void Synth::handleController (int, int controllerNumber, int controllerValue)
{
    if (controllerNumber == 1)
        modulation.setModWheel (controllerValue);

    const juce::ScopedLock sl (lock);
    // The channel is ignored: every voice gets the controller, whether it is playing or not.
    for (auto* voice : voices)
        voice->controllerMoved (controllerNumber, controllerValue);
}

void Synth::handleChannelPressure (int midiChannel, int channelPressureValue)
{
    expression.channelPressureChanged (midiChannel, channelPressureValue);
}

// Has side effects: the lookup moves the generators' read cursors and the latched key, so a second
// call for the same note may find another key. Each start method therefore calls it once and gives
// the result to all the voices it starts.
juce::MPENote Synth::getMpeNoteFor (int channel, int note, bool isNoteOn) noexcept
{
    const auto key = sourceKeys.findSourceKey (arp, chords, layerParameters.isChordsBeforeArp(), note, channel, isNoteOn);
    return mpeInstrument.findNote (key.channel, key.note);
}

void Synth::markDisplayVoice (const Voice& marked) noexcept
{
    for (auto* voice : voices)
        voice->setDisplayMark (voice == &marked);
}

void Synth::handlePitchWheel (int, int wheelValue)
{
    const juce::ScopedLock sl (lock);
    for (auto* voice : voices)
        voice->pitchWheelMoved (wheelValue);
}

void Synth::allNotesOff (int, bool allowTailOff)
{
    {
        const juce::ScopedLock sl (lock);
        // Each noteOff takes the lock again, which works because juce::CriticalSection may be
        // re-entered by the thread that holds it. The loop below then reaches voices that sound
        // without a held key, such as those in their release.
        releaseHeldNotes();

        for (auto* voice : voices)
            if (voice->isPlayingNote())
                voice->stopNote (1.0f, allowTailOff);

        if (! allowTailOff)
            resetRequested.store (true);
    }

    // Stands outside the locked scope above because of the lock order described in
    // setCurrentPlaybackSampleRate. That method sets the flag when it has already released the MPE
    // notes.
    if (! mpeNotesReleasedOutsideLock)
        mpeInstrument.releaseAllNotes();
}

void Synth::setCurrentPlaybackSampleRate (double newRate)
{
    // Returning early keeps the MPE notes when the rate is unchanged. A NaN fails both comparisons
    // and is ignored as well.
    if (! (newRate < getSampleRate() || newRate > getSampleRate()))
        return; // the framework changes nothing either

    // The framework releases every note under the synthesiser's lock; the MPE notes are released first,
    // outside it, since the audio thread takes the MPE instrument's lock before the synthesiser's.
    mpeInstrument.releaseAllNotes();
    // The base class calls allNotesOff from within its rate change; the flag makes that call skip
    // the MPE release and is restored when this scope ends.
    const juce::ScopedValueSetter<bool> releasedAlready (mpeNotesReleasedOutsideLock, true);
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
}

void Synth::applyMpeSetting()
{
    mpeInstrument.setMpeEnabled (enableMpe.get().get());
}

bool Synth::isSilencedBySolo() const noexcept
{
    const auto solo = soloedLayer.get().get();
    // 0 means that no layer is soloed; any other number silences the layers that do not carry it.
    return solo != 0 && solo != (int) layer;
}

//==============================================================================
// Voice modes and allocation

void Synth::setVoiceMode (int mode) noexcept
{
    voiceMode.store (mode);
    if (mode == poly)
        unison.store (false); // unison and Poly are never on together
}

void Synth::setUnison (bool on) noexcept
{
    unison.store (on);
    if (on && voiceMode.load() == poly)
        voiceMode.store (legato);
}

int Synth::unisonVoiceCount() const noexcept
{
    // Tests the mode as well as the flag: they are separate atomics, and setUnison stores the flag
    // before it moves Poly to Legato, so another thread can catch both set. Unison uses as many
    // voices as the polyphony.
    return unison.load() && voiceMode.load() != poly ? polyphony.load() : 1;
}

void Synth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    auto& layerSource = modulation.getSource();
    layerSource.set (ModulationSource::velocity, velocity, false);
    layerSource.set (ModulationSource::releaseVelocity, 0.0f, false);

    switch (voiceMode.load())
    {
        case poly: startPolyNote (midiChannel, midiNoteNumber, velocity); break;
        case mono: startMonoNote (midiChannel, midiNoteNumber, velocity); break;
        case legato: startLegatoNote (midiChannel, midiNoteNumber, velocity); break;
        default: break;
    }

    effects->setKeyTrackNote (midiNoteNumber);
    // Pushed last, because the start methods read an empty stack as "no other key is down". If the
    // new key were already on it, the first note of a phrase would be taken for an overlapping
    // one.
    heldNotes.push ({ midiNoteNumber, velocity, midiChannel });
}

void Synth::startPolyNote (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);
    const auto p = polyphony.load();
    const auto mpeNote = getMpeNoteFor (channel, note, true);

    // The same key again: its sounding voice is released and restarted smoothly.
    for (int i = 0; i < p; ++i)
    {
        auto* voice = voices[(size_t) i];
        // The MPE note has to match too, so a voice that plays the same pitch for a different MPE
        // note is not released here.
        if (voice->getCurrentlyPlayingNote() == note && voice->getMpeNoteId() == mpeNote.noteID)
        {
            voice->setRestartMark (true);
            voice->stopNote (1.0f, true);
        }
    }

    if (auto* voice = dynamic_cast<Voice*> (findFreeVoice (getSound (0).get(), channel, note, true)))
    {
        startLayerVoice (*voice, channel, note, velocity);
        expression.applyNote (*voice, mpeNote);
        markDisplayVoice (*voice);
    }
}

void Synth::startMonoNote (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);
    const auto mode = glideMode.load();
    // When noteOff returns to a key that is still held, the stack is not empty, so that note does
    // not jump.
    const auto placeWithoutGlide = isLegatoGlide (mode) && voiceMode.load() != poly && heldNotes.isEmpty();
    const auto mpeNote = getMpeNoteFor (channel, note, true);

    // Every call starts the voices again, even sounding ones; this is what separates Mono from
    // Legato, which leaves a sounding voice's envelopes running.
    for (int i = 0; i < unisonVoiceCount(); ++i)
    {
        auto* voice = voices[(size_t) i];
        voice->setRestartMark (true);
        if (placeWithoutGlide)
            voice->jumpToNote (note);
        startLayerVoice (*voice, channel, note, velocity);
        expression.applyNote (*voice, mpeNote);
    }
    markDisplayVoice (*voices[0]);
}

void Synth::startLegatoNote (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);
    const auto mode = glideMode.load();
    const auto mpeNote = getMpeNoteFor (channel, note, true);

    // The first key of a phrase cuts off whatever still sounds from the last one, without a tail,
    // so it does not glide on from an old release.
    if (heldNotes.isEmpty())
        for (auto* voice : voices)
            if (voice->isPlayingNote())
                voice->stopNote (1.0f, false);

    for (int i = 0; i < unisonVoiceCount(); ++i)
    {
        auto* voice = voices[(size_t) i];

        // Chosen per voice. Hold 60 and press 64: the sounding voice glides to 64 and keeps its
        // envelopes, while a voice that is idle or has its key up, such as one added by switching
        // unison on, is started.
        if (! voice->isPlayingNote() || ! voice->isKeyDown())
        {
            if (isLegatoGlide (mode) && heldNotes.isEmpty())
                voice->jumpToNote (note);
            startLayerVoice (*voice, channel, note, velocity);
        }
        else if (isLegatoGlide (mode) && heldNotes.isEmpty())
        {
            voice->jumpToNote (note);
        }
        else
        {
            voice->glideToNote (note); // keeps its envelopes: no retrigger
        }
        expression.applyNote (*voice, mpeNote);
    }
    markDisplayVoice (*voices[0]);
}

void Synth::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    getMpeNoteFor (midiChannel, midiNoteNumber, false); // moves the source-key records past this note-off
    const auto mode = voiceMode.load();

    if (mode == poly)
    {
        {
            const juce::ScopedLock sl (lock);
            for (auto* voice : voices)
            {
                if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
                {
                    // Marked as up first, so the voice counts as released when findVoiceToSteal
                    // looks for one to take.
                    voice->setKeyDown (false);
                    voice->stopNote (velocity, allowTailOff);
                }
            }
        }
        heldNotes.remove (midiNoteNumber, midiChannel);
        return;
    }

    const juce::ScopedLock sl (lock);
    // Asked before the removal, after which the key can no longer be found on the stack.
    const auto wasTop = heldNotes.isTop (midiNoteNumber, midiChannel);
    heldNotes.remove (midiNoteNumber, midiChannel);

    // Another key is still down, so nothing is stopped. In Mono with 60 and then 64 held,
    // releasing 64 starts 60 again, while releasing 60 leaves 64 sounding untouched. Legato moves
    // to the top key in either case.
    if (! heldNotes.isEmpty())
    {
        const auto top = heldNotes.top();
        if (mode == legato)
            startLegatoNote (top.channel, top.note, top.velocity);
        else if (mode == mono && wasTop)
            startMonoNote (top.channel, top.note, top.velocity); // last-note priority
        return;
    }

    for (auto* voice : voices)
        if (voice->isPlayingNote())
            voice->stopNote (velocity, allowTailOff);
}

void Synth::releaseHeldNotes()
{
    // noteOff removes keys from heldNotes as it goes, so the loop walks a copy.
    const auto copy = heldNotes;

    for (int i = 0; i < copy.size(); ++i)
        noteOff (copy[i].channel, copy[i].note, copy[i].velocity, true);

    heldNotes.clear();
}

void Synth::polyphonyChanged (int newPolyphony)
{
    // A value of 0 becomes 1 and 16 becomes 10. At least 1 is required, as findFreeVoice divides
    // by the polyphony.
    const auto p = juce::jlimit (1, numVoices, newPolyphony);
    polyphony.store (p);

    const juce::ScopedLock sl (lock);
    for (int i = p; i < numVoices; ++i)
        if (voices[(size_t) i]->isPlayingNote())
            voices[(size_t) i]->stopNote (1.0f, false); // cut off at once, listeners hear it stop

    if (roundRobinIndex >= p)
        roundRobinIndex = 0;
}

// Tries three ways in turn: in normal allocation the voice that last played this note, then the
// next inactive voice, and finally a stolen one. Only voices below the polyphony are considered.
juce::SynthesiserVoice* Synth::findFreeVoice (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber,
                                              bool stealIfNoneAvailable) const
{
    const juce::ScopedLock sl (lock);
    const auto p = polyphony.load();

    // Normal allocation: a repeated key reuses its voice, sounding or not.
    if (! voiceAllocationMode.get().get())
        for (int i = 0; i < p; ++i)
            if (voices[(size_t) i]->getLastNote() == midiNoteNumber)
                return voices[(size_t) i];

    for (int i = 0; i < p; ++i)
    {
        // The search starts behind the voice taken last. With a polyphony of 5 and an index of 3
        // it tries 3, 4, 0, 1, 2; if voice 4 is taken, the next search starts at 0.
        const auto k = (i + roundRobinIndex) % p;
        auto* voice = voices[(size_t) k];
        if (! voice->isVoiceActive() && voice->canPlaySound (sound))
        {
            roundRobinIndex = (k + 1) % p;
            return voice;
        }
    }

    if (! stealIfNoneAvailable)
        return nullptr;

    auto* stolen = dynamic_cast<Voice*> (findVoiceToSteal (sound, midiChannel, midiNoteNumber));
    if (stolen != nullptr)
        stolen->setRestartMark (true);
    return stolen;
}

juce::SynthesiserVoice* Synth::findVoiceToSteal (juce::SynthesiserSound* sound, int, int midiNoteNumber) const
{
    // Fixed-size candidate list, oldest note first: no allocation on the audio thread.
    std::array<Voice*, numVoices> candidates {};
    int count = 0;

    for (int i = 0; i < polyphony.load(); ++i)
    {
        auto* voice = voices[(size_t) i];
        if (! voice->canPlaySound (sound))
            continue;

        // Insertion sort by start time: later starters move up one place until the new voice
        // stands behind all those that started before it.
        auto position = count++;
        while (position > 0 && voice->wasStartedBefore (*candidates[(size_t) position - 1]))
        {
            candidates[(size_t) position] = candidates[(size_t) position - 1];
            --position;
        }
        candidates[(size_t) position] = voice;
    }

    // As the list runs from oldest to newest, the first match is also the oldest voice that fits
    // the condition.
    const auto first = [&] (auto predicate) -> Voice* {
        for (int i = 0; i < count; ++i)
            if (predicate (*candidates[(size_t) i]))
                return candidates[(size_t) i];
        return nullptr;
    };

    // The conditions go from least to most audible loss: the same note, then a releasing voice
    // held by no pedal, then any voice whose key is up, even if a pedal holds it.
    if (auto* v = first ([&] (const Voice& c) { return c.getLastNote() == midiNoteNumber; }))
        return v;
    if (auto* v = first ([] (const Voice& c) { return c.isVoiceActive() && ! c.isKeyDown() && ! c.isSustainPedalDown() && ! c.isSostenutoPedalDown(); }))
        return v;
    if (auto* v = first ([] (const Voice& c) { return ! c.isKeyDown(); }))
        return v;
    // All keys are down, so the oldest voice goes. Null is returned only when no voice within the
    // polyphony can play the sound.
    return count > 0 ? candidates[0] : nullptr;
}
} // namespace osmira::synth
