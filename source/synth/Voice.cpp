/*
 * Renders one synthesiser voice: two oscillators and a shared noise buffer are mixed, run through
 * one of two filters, an amplifier and an output gain, then panned into the output. A block first
 * refreshes modulation, then parameters, then pitch, because each step reads what the one before
 * it stored. A voice with no note still moves its glide, gain ramps and panner until it has rested
 * long enough to sleep. Call prepare before rendering, since blocks are refused while the work
 * buffer is empty. A released note ends once the amplifier and both filter envelopes are idle, and
 * listeners are told of each reported start and its end.
 */
#include "Voice.h"

#include "dsp/NoiseGenerator.h"
#include "dsp/Vintage.h"
#include "parameters/ScalingCurves.h"
#include "synth/Sound.h"
#include "utils/ScalingHelpers.h"

#include <cmath>

namespace osmira::synth
{
using utils::scaling::controlScale;

namespace
{
    // Shortest gain ramp, turned into whole samples in prepare: at 44.1 kHz, 22.05 rounds down to
    // 22 samples.
    constexpr double gainRampSeconds = 0.0005;

    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }
    bool isOn (float switchValue) noexcept { return switchValue > 0.5f; }
} // namespace

Voice::Voice (int voiceIndexToUse)
    : voiceIndex (voiceIndexToUse),
      oscillator1 (0, voiceIndexToUse),
      oscillator2 (1, voiceIndexToUse),
      rev12Filter (voiceIndexToUse),
      rev3Filter (voiceIndexToUse),
      vca (voiceIndexToUse)
{
    setReferenceFrequency (440.0f);
    // About 0.708 for the oscillators and 0.501 for the noise. These hold until the first
    // updateParameters sets targets from the settings.
    oscillator1Gain.setCurrentAndTargetValue (std::pow (10.0f, -0.15f));
    oscillator2Gain.setCurrentAndTargetValue (std::pow (10.0f, -0.15f));
    noiseGain.setCurrentAndTargetValue (std::pow (10.0f, -0.3f));
    outputGain.setCurrentAndTargetValue (0.0f);
    // Cached here and computed again in updateParameters when unison changes, since it depends on
    // nothing else that varies.
    unisonSpread = getUnisonSpread();
}

void Voice::setWheelModulationSource (dsp::WheelModulationSource* source) noexcept
{
    oscillator1.setWheelSource (source);
    oscillator2.setWheelSource (source);
    rev12Filter.setWheelSource (source);
    rev3Filter.setWheelSource (source);
}

void Voice::setVintage (dsp::Vintage* vintage)
{
    oscillator1.setVintage (vintage);
    oscillator2.setVintage (vintage);
    rev12Filter.setVintage (vintage);
    rev3Filter.setVintage (vintage);
    vca.setVintage (vintage);
}

void Voice::setReferenceFrequency (float hz) noexcept
{
    oscillator1.setReferenceFrequency (hz);
    oscillator2.setReferenceFrequency (hz);
}

void Voice::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const auto rate = static_cast<float> (spec.sampleRate);
    const auto blockSize = static_cast<int> (spec.maximumBlockSize);
    setCurrentPlaybackSampleRate (spec.sampleRate);

    glide.prepare (spec.sampleRate);
    // At least one sample, because beginRenderBlock reads an empty buffer as a voice that is not
    // prepared.
    work.assign (static_cast<size_t> (std::max (1, blockSize)), 0.0f);

    oscillator1.prepare (rate, blockSize);
    oscillator2.prepare (rate, blockSize);
    // Hard links between the oscillators: oscillator 1 reads the phase record of oscillator 2 and
    // takes the poly mod bus, while oscillator 2 takes no poly mod. This is why renderSource runs
    // oscillator 2 first.
    oscillator1.setSyncSource (oscillator2.getPhaseRecord());
    oscillator1.setPolyModInput (&polyModBus);
    oscillator2.setPolyModInput (nullptr);

    gainRampSamples = (int) std::floor (gainRampSeconds * spec.sampleRate);
    for (auto* gain : { &oscillator1Gain, &oscillator2Gain, &noiseGain, &outputGain })
        gain->reset (gainRampSamples); // also jumps to the target

    rev12Filter.prepare (rate, blockSize);
    rev3Filter.prepare (rate, blockSize);
    vca.prepare (rate);
    rev12Filter.setPolyModBus (&polyModBus);
    rev3Filter.setPolyModBus (&polyModBus);

    // The bus refers to buffers owned by oscillator 2 and by the active filter, so both references
    // are taken again after those have been prepared.
    polyModBus.oscillator2Buffer = oscillator2.getModulationOutput();
    polyModBus.envelopeBuffer = rev12Active ? rev12Filter.getEnvelopeBuffer() : rev3Filter.getEnvelopeBuffer();

    panner.prepare (spec.sampleRate);
    modulationSource.prepare (spec.sampleRate);

    // Resting time before the voice sleeps, rounded up: 4800 samples at 48 kHz. beginRenderBlock
    // counts idleSamples up to this value.
    dormantAfterSamples = (int) std::ceil (0.1 * spec.sampleRate);
    idleSamples = 0;
}

void Voice::seedRandomSources (std::uint64_t seed) noexcept
{
    using halvane::RandomSource;
    // The numbers 1 to 3 must stay different, so that the oscillators and the panner do not draw
    // the same random values from one seed.
    oscillator1.setRandomSeed (RandomSource::deriveSeed (seed, 1));
    oscillator2.setRandomSeed (RandomSource::deriveSeed (seed, 2));
    panner.setRandomSeed (RandomSource::deriveSeed (seed, 3));
}

// Brings a sleeping voice up to date before a note. Zero samples reads the modulation without
// letting time pass, and a zero blockSamples leaves gain changes at the shortest ramp.
void Voice::wake() noexcept
{
    idleSamples = 0;
    blockSamples = 0;
    updateModulation (0);
    updateParameters();
}

bool Voice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<Sound*> (sound) != nullptr;
}

// Offset factor that beginRenderBlock multiplies by detune and adds to the pitch. Voices 0 and 1
// stay in the centre; voice 4 has k = 2, so it gets -(1/6 + 0.25) = -0.417.
float Voice::getUnisonSpread() const noexcept
{
    if (! unison || voiceIndex < 2)
        return 0.0f;

    // Pairs of voices share an offset that widens and alternates in sign: +0.25, -0.417, +0.583, -0.75.
    const auto k = voiceIndex / 2;
    return (static_cast<float> (k - 1) / 6.0f + 0.25f) * (k % 2 == 1 ? 1.0f : -1.0f);
}

// A missing switch counts as on, which gives notes their normal release. When it is off, stopNote
// and renderAmplifier use the fast release.
bool Voice::isGlobalReleaseOn() const noexcept
{
    return globalRelease == nullptr || globalRelease->load (std::memory_order_relaxed) >= 0.5f;
}

float Voice::getBendSemitones() const noexcept
{
    // The two directions have their own ranges. With 2 semitones up, a wheel at 0.5 and an MPE
    // bend of 1, the result is 2 semitones. A centred wheel takes the lower range, but the product
    // is zero.
    const auto range = wheel > 0.0f ? bendRangeUp : bendRangeDown;
    return mpeBend + static_cast<float> (range) * wheel;
}

bool Voice::isSkipped() const noexcept
{
    const auto& s = settings;
    // Voice indices start at 0, so a polyphony of 4 leaves voices 0 to 3.
    const bool abovePolyphony = voiceIndex >= static_cast<int> (s.controlsPoly);
    // Mode 1 without unison leaves voice 0 alone; with unison on, the other voices join in.
    const bool monoWithoutUnison = static_cast<int> (s.controlsPolyMode) == 1 && ! isOn (s.controlsUnison) && voiceIndex > 0;

    // A voice still sounding when the polyphony drops or Mono starts plays its note to the end
    // (freezing it would cut it off with a click and never report it stopped).
    return (abovePolyphony || monoWithoutUnison) && ! isPlayingNote();
}

// Moves the modulation source on by numSamples and copies this voice's amounts into
// settings.modulation, where updateParameters reads them. It must therefore run before
// updateParameters in the same block.
void Voice::updateModulation (int numSamples) noexcept
{
    modulationSource.process (numSamples);
    if (! modulationSource.isBound())
        return; // unbound (tests): the layer's settings carry the amounts

    // The layer-wide destinations (LFO amount and rate, source mix) belong to the layer's own source.
    using D = ModulationSource::Destination;
    // Keep the size equal to the list: a shorter list would still compile, with the spare entries
    // set to 0, and destination 0 would then be processed in their place.
    static constexpr std::array<int, 12> voiceDestinations { D::filterCutoff, D::amplifier, D::amplifierRelease,
                                                             D::oscillator1Level, D::oscillator2Level, D::noiseLevel,
                                                             D::filterResonance, D::filterEnvelopeAmount,
                                                             D::polyModFilterEnvelope, D::polyModOscillator2,
                                                             D::oscillator1PulseWidth, D::oscillator2PulseWidth };
    // Only a voice that carries the display mark writes the readout, so several voices do not
    // overwrite one another's values.
    const bool publish = modulationReadout != nullptr && displayMark.load (std::memory_order_relaxed);

    for (const auto k : voiceDestinations)
    {
        const auto amount = modulationSource.getDestinationAmount (k);
        settings.modulation[(size_t) k] = amount;
        if (publish)
            (*modulationReadout)[(size_t) k].store (amount, std::memory_order_relaxed);
    }
}

// Hands the settings and this block's modulation to the sound sources, filters, envelopes and
// gains. blockSamples must be set beforehand, because rampGain takes its ramp length from it.
void Voice::updateParameters() noexcept
{
    const auto& s = settings;
    const auto& a = s.modulation;

    // The cast drops fractions, so bend ranges are whole semitones.
    bendRangeDown = static_cast<int> (s.pitchBendLower);
    bendRangeUp = static_cast<int> (s.pitchBendUpper);

    oscillator1.setFrequencyValue (s.osc1Freq);
    oscillator1.setPulseWidth (s.osc1PulseWidth + a[ModulationSource::oscillator1PulseWidth]);
    oscillator1.setSawtooth (isOn (s.osc1Sawtooth));
    oscillator1.setSquare (isOn (s.osc1Square));
    oscillator1.setSync (isOn (s.osc1Sync));
    // The control is limited before modulation is added, so any excess from the scaling cannot
    // weaken a downward modulation: 1.01 with -0.3 gives 0.7, not 0.71. The sum is limited again,
    // so 0.9 with +0.3 gives 1.
    rampGain (oscillator1Gain, clamp01 (clamp01 (s.mixerOsc1Level * controlScale) + a[ModulationSource::oscillator1Level]));

    oscillator2.setFrequencyValue (s.osc2Freq);
    oscillator2.setFine (s.osc2Fine);
    oscillator2.setPulseWidth (s.osc2PulseWidth + a[ModulationSource::oscillator2PulseWidth]);
    oscillator2.setSawtooth (isOn (s.osc2Sawtooth));
    oscillator2.setSquare (isOn (s.osc2Square));
    oscillator2.setTriangle (isOn (s.osc2Triangle));
    oscillator2.setLowFrequency (isOn (s.osc2LowFreq));
    oscillator2.setKeyboardTracking (isOn (s.osc2KeyboardTracking));
    rampGain (oscillator2Gain, clamp01 (clamp01 (s.mixerOsc2Level * controlScale) + a[ModulationSource::oscillator2Level]));

    detune = s.controlsDetune;
    // Unison also needs a voice mode other than 0; in mode 0 the switch has no effect.
    const bool newUnison = isOn (s.controlsUnison) && static_cast<int> (s.controlsPolyMode) != 0;

    panner.setMode (static_cast<int> (s.panMode));
    panner.setSpread (s.panSpread);
    panner.setLayerPan (s.layerPan);
    panner.setUnison (newUnison);

    if (newUnison != unison)
    {
        // The member must change first, since getUnisonSpread reads it.
        unison = newUnison;
        unisonSpread = getUnisonSpread();
    }

    const bool newRev12Active = s.filterRev < 0.5f;
    if (newRev12Active != rev12Active)
    {
        rev12Active = newRev12Active;
        // The poly mod envelope has to come from the filter that is processing, so the reference
        // moves with the switch.
        polyModBus.envelopeBuffer = rev12Active ? rev12Filter.getEnvelopeBuffer() : rev3Filter.getEnvelopeBuffer();
    }

    // The level is squared below, which gives finer control at the low end: 0.5 becomes 0.25.
    const auto noise = clamp01 (s.mixerNoiseLevel * controlScale);
    // The noise never closes completely (about -60 dB), like the modelled instrument's mixer.
    rampGain (noiseGain, clamp01 (std::max (0.001f, noise * noise) + a[ModulationSource::noiseLevel]));

    const auto cutoff = clamp01 (s.filterCutoff + a[ModulationSource::filterCutoff]);
    const auto resonance = clamp01 (s.filterResonance + a[ModulationSource::filterResonance]);
    const auto envelopeAmount = clamp01 ((s.filterEnvAmount + a[ModulationSource::filterEnvelopeAmount]) * controlScale);
    const auto qCompensation = static_cast<int> (s.filterQComp);

    // Both filters get the same values although one is heard, so switching between them finds the
    // other up to date.
    const auto updateFilter = [&] (auto& filter)
    {
        filter.setCutoff (cutoff);
        filter.setResonance (resonance);
        filter.setKeyTracking (lastNote + 12 * static_cast<int> (s.octaveTranspose), s.filterKeyboard);
        auto& envelope = filter.getEnvelope();
        envelope.setAttack (s.filterAttack);
        envelope.setDecay (s.filterDecay);
        envelope.setSustain (s.filterSustain);
        envelope.setRelease (s.filterRelease);
        filter.setEnvelopeAmount (envelopeAmount);
        filter.setQCompensation (qCompensation);
    };
    updateFilter (rev12Filter);
    updateFilter (rev3Filter);

    vca.setAttack (s.amplifierAttack);
    vca.setDecay (s.amplifierDecay);
    vca.setSustain (s.amplifierSustain);
    // Of the envelope times set here, the amplifier release is the one that takes a modulation.
    vca.setRelease (s.amplifierRelease + a[ModulationSource::amplifierRelease]);

    polyModBus.toFilter = isOn (s.polyModFilter);
    polyModBus.toFrequency1 = isOn (s.polyModFreq1);
    polyModBus.toPulseWidth1 = isOn (s.polyModPulseWidth1);
    // The minimum serves as both offset and lower limit: with no modulation, a control at 0 gives
    // exactly the minimum, and higher settings rise from there up to 1.
    polyModBus.envelopeAmount = juce::jlimit (dsp::PolyModBus::minimumEnvelopeAmount, 1.0f,
                                              s.polyModVolume + a[ModulationSource::polyModFilterEnvelope] + dsp::PolyModBus::minimumEnvelopeAmount);
    // Subtracting about 0.055 makes a dead zone at the bottom: a sum of 0.05 gives 0, while 0.5
    // gives 0.445 before scaling.
    polyModBus.oscillator2Amount = clamp01 ((s.polyModOsc2Amount + a[ModulationSource::polyModOscillator2] - 7.0f / 127.0f) * controlScale);

    glide.setMode (static_cast<int> (s.controlsPortaGliss));
    glide.setTimePerOctave (utils::scaling::getGlideTimeFromValue (s.controlsGlide));

    rampGain (outputGain, clamp01 (s.layerVolume + a[ModulationSource::amplifier]));

    // Set by startNote for a note that begins from silence: its gains start at their targets
    // instead of sliding from the previous note's. This must follow the rampGain calls, which set
    // those targets.
    if (gainJumpMark)
    {
        for (auto* gain : { &oscillator1Gain, &oscillator2Gain, &noiseGain, &outputGain })
            gain->setCurrentAndTargetValue (gain->getTargetValue());
        gainJumpMark = false;
    }
}

void Voice::rampGain (juce::LinearSmoothedValue<float>& gain, float target) noexcept
{
    // An unchanged target leaves a running ramp alone; starting it again would stretch it.
    if (target == gain.getTargetValue())
        return;

    // A gain that follows a moving modulation gets a new target every block: ramping over the whole
    // block joins its values in one straight line, where a ramp shorter than the block would pause
    // at each target and buzz at the block rate. LinearSmoothedValue takes a new length only by
    // jumping to its target, so its current value is put back.
    const auto current = gain.getCurrentValue();
    // At 48 kHz with a block of 512, the ramp takes 512 samples instead of 24; after wake,
    // blockSamples is 0 and the 24 apply.
    gain.reset (std::max (gainRampSamples, blockSamples));
    gain.setCurrentAndTargetValue (current);
    gain.setTargetValue (target);
}

void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! beginRenderBlock (numSamples))
        return;

    // The voice's buffers hold one sub-block; a longer block is rendered in pieces from their start.
    if (fitsBuffers (startSample, numSamples))
        render (output, startSample, startSample, numSamples);
    else
        renderInPieces (output, startSample, numSamples);
}

// Advances the voice's controls by one block and returns true if there is a note to render. On
// false the caller must add nothing, as the idle work has already been done here.
bool Voice::beginRenderBlock (int numSamples) noexcept
{
    if (numSamples <= 0 || work.empty() || isDormant())
        return false;

    if (isSkipped())
    {
        // Outside the polyphony or the voice mode nothing moves in it: it sleeps at once.
        if (isResting())
            idleSamples = dormantAfterSamples;
        return false;
    }

    // The order counts: updateParameters reads the modulation amounts and, through rampGain,
    // blockSamples. It also sets the glide mode and time, so it comes before the glide advances.
    updateModulation (numSamples);
    blockSamples = numSamples;
    updateParameters();

    const auto transpose = 12 * static_cast<int> (settings.octaveTranspose);
    glide.advance (numSamples);
    auto pitch = glide.getCurrent();
    if (glide.getMode() == 2 || glide.getMode() == 3)
        pitch = std::round (pitch); // glissando: whole semitones, halves away from zero

    const auto played = static_cast<float> (transpose) + pitch;
    // The panner gets the pitch without the unison offset, which is added for the oscillators
    // alone.
    panner.setPitch (played);

    const auto unisonPitch = played + unisonSpread * detune;
    oscillator1.setPitch (unisonPitch);
    oscillator2.setPitch (unisonPitch);

    const auto bend = getBendSemitones();
    oscillator1.setBend (bend);
    oscillator2.setBend (bend);

    // Tracking follows the note being played, not the gliding pitch.
    const auto trackingNote = lastNote + transpose;
    rev12Filter.setKeyTracking (trackingNote, settings.filterKeyboard);
    rev3Filter.setKeyTracking (trackingNote, settings.filterKeyboard);

    if (! isPlayingNote())
    {
        rev12Filter.idle (numSamples);
        rev3Filter.idle (numSamples);
        renderIdle (numSamples);
        // Resting must be unbroken, as a block with an envelope or glide still moving sets the
        // count back to 0. At 48 kHz with blocks of 512, the tenth resting block reaches the limit
        // of 4800.
        idleSamples = isResting() ? std::min (dormantAfterSamples, idleSamples + numSamples) : 0;
        return false;
    }

    idleSamples = 0;
    return true;
}

bool Voice::isResting() noexcept
{
    // Both filters count, not just the active one, because either may have been switched away from
    // while its envelope was running.
    return vca.isIdle() && rev12Filter.getEnvelope().isIdle() && rev3Filter.getEnvelope().isIdle() && ! glide.isGliding();
}

bool Voice::fitsBuffers (int startSample, int numSamples) const noexcept
{
    // The voice's buffers are indexed from the same start as the output. With 512 samples of room,
    // a start of 256 and a length of 256 fit; a start of 300 does not, so even that short block
    // goes through renderInPieces.
    return startSample + numSamples <= static_cast<int> (work.size());
}

void Voice::renderInPieces (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    const auto capacity = static_cast<int> (work.size());
    // With room for 512, a block of 1200 becomes 512, 512 and 176. The output position moves on
    // while the voice's own position stays 0. The loop ends early if a piece finishes the note,
    // and relies on beginRenderBlock having refused an empty buffer, since a capacity of 0 would
    // not advance.
    for (int done = 0; done < numSamples && isPlayingNote(); done += capacity)
        render (output, startSample + done, 0, std::min (capacity, numSamples - done));
}

// outputStart indexes the output and noise buffers, position the voice's own buffers; the two
// differ when a block is rendered in pieces. The filter not in use is idled for the same number of
// samples.
void Voice::render (juce::AudioBuffer<float>& output, int outputStart, int position, int n) noexcept
{
    renderSource (outputStart, position, n);

    auto* signal = work.data() + position;
    if (rev12Active)
    {
        rev12Filter.process (signal, n, position);
        rev3Filter.idle (n);
    }
    else
    {
        rev12Filter.idle (n);
        rev3Filter.process (signal, n, position);
    }

    renderAmplifier (output, outputStart, position, n);
}

void Voice::renderSource (int outputStart, int position, int n) noexcept
{
    // Oscillator 2 goes first, because oscillator 1 uses its phase record for sync and its output
    // through the poly mod bus.
    oscillator2.process (position, n);
    oscillator1.process (position, n);

    auto* signal = work.data() + position;
    const auto* osc1 = oscillator1.getOutput() + position;
    const auto* osc2 = oscillator2.getOutput() + position;
    // Assigns rather than adds, so the work buffer needs no clearing; the noise is then added on
    // top.
    for (int i = 0; i < n; ++i)
        signal[i] = osc1[i] * oscillator1Gain.getNextValue() + osc2[i] * oscillator2Gain.getNextValue();

    // Without a generator, or with a buffer too short for this range, the voice plays without
    // noise. The noise gain is still skipped forward, so its ramp stays in step with the others.
    if (noiseGenerator != nullptr && outputStart + n <= noiseGenerator->getBufferSize())
    {
        const auto* noise = noiseGenerator->getBuffer() + outputStart;
        for (int i = 0; i < n; ++i)
            signal[i] += noise[i] * noiseGain.getNextValue();
    }
    else
    {
        noiseGain.skip (n);
    }
}

void Voice::renderAmplifier (juce::AudioBuffer<float>& output, int outputStart, int position, int n) noexcept
{
    auto* signal = work.data() + position;
    vca.process (signal, n);

    for (int i = 0; i < n; ++i)
        signal[i] *= outputGain.getNextValue();

    panner.render (signal, output, outputStart, n, voiceIndex);

    // Checked once per rendered stretch, after the sound is written, so the last samples are
    // heard. Waiting for the filter envelopes too keeps the note alive after the amplifier falls
    // silent. If global release is switched off during a release, the amplifier changes to the
    // fast one.
    if (vca.isIdle() && rev12Filter.getEnvelope().isIdle() && rev3Filter.getEnvelope().isIdle())
        stopVoice();
    else if (vca.isReleasing() && ! isGlobalReleaseOn())
        vca.startFastRelease();
}

// Lets ramps and panning run on without sound, so they are where they should be when the next note
// starts.
void Voice::renderIdle (int n) noexcept
{
    for (auto* gain : { &oscillator1Gain, &oscillator2Gain, &noiseGain, &outputGain })
        gain->skip (n);
    panner.advance (n, voiceIndex);
}

// Starts or restarts a note. The wheel position passed in is ignored; the bend uses the last value
// from pitchWheelMoved.
void Voice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*, int)
{
    lastNote = midiNoteNumber;
    const auto trackingNote = midiNoteNumber + 12 * static_cast<int> (settings.octaveTranspose);

    // A voice whose amplifier still sounds (a key struck again, a legato note into a release, a stolen
    // voice) goes on from where it is: its gains and cutoff glide, and a new velocity moves its level
    // and tone over velocityChangeSeconds, since a step in the level of a sounding note is a click.
    const bool sounding = vca.getLevel() > silentLevel;
    // A marked restart continues even when silent, but velocity eases only while sounding, so the
    // two flags are kept apart.
    const bool continuing = restartMark || sounding;

    glide.setNote (midiNoteNumber);

    rev12Filter.startNote (trackingNote, continuing);
    rev3Filter.startNote (trackingNote, continuing);
    vca.startAttack();

    velocity = newVelocity;
    releaseVelocity = 0.0f;
    if (sounding)
    {
        modulationSource.easeTo (ModulationSource::velocity, newVelocity, velocityChangeSeconds);
        modulationSource.easeTo (ModulationSource::releaseVelocity, 0.0f, velocityChangeSeconds);
    }
    else
    {
        // Velocity goes to 0 at once before the new value is set, so a restarted silent voice
        // ramps up from 0 and not from the old note's velocity.
        modulationSource.set (ModulationSource::velocity, 0.0f, false);
        modulationSource.set (ModulationSource::releaseVelocity, 0.0f, false);
        modulationSource.set (ModulationSource::velocity, newVelocity, restartMark); // a restarted note ramps
    }

    // The MPE bend belonged to the previous note, so the new one starts with the wheel's bend
    // alone.
    mpeBend = 0.0f;
    const auto bend = getBendSemitones();
    oscillator1.setBend (bend);
    oscillator2.setBend (bend);

    if (! continuing)
    {
        // A note from silence has nothing to glide from: the panner snaps, the gains jump in the
        // next updateParameters, and freshMark makes the first timbre and aftertouch values jump
        // too.
        panner.snap();
        gainJumpMark = true;
        freshMark = true;
    }

    // The mark is good for one start.
    restartMark = false;

    // A restart (mono and legato notes, a stolen voice) ends the note the listeners heard first, so each
    // sounding voice is counted once.
    reportStopped();
    startReported = true;
    listeners.call ([this, midiNoteNumber, newVelocity] (Listener& l) { l.voiceStarted (voiceIndex, midiNoteNumber, newVelocity); });
}

void Voice::stopNote (float newVelocity, bool allowTailOff)
{
    releaseVelocity = newVelocity;
    modulationSource.set (ModulationSource::releaseVelocity, newVelocity, true);

    // An immediate stop ends the note here, so listeners get voiceStopped without voiceReleased.
    if (! allowTailOff)
    {
        vca.stop();
        rev12Filter.getEnvelope().stop();
        rev3Filter.getEnvelope().stop();
        stopVoice();
        return;
    }

    // Both filter envelopes are released along with the amplifier, whichever filter is active,
    // because renderAmplifier waits for all three before it calls stopVoice.
    if (! isGlobalReleaseOn())
    {
        rev12Filter.getEnvelope().startFastRelease();
        rev3Filter.getEnvelope().startFastRelease();
        vca.startFastRelease();
    }
    else
    {
        rev12Filter.getEnvelope().startRelease();
        rev3Filter.getEnvelope().startRelease();
        vca.startRelease();
    }

    listeners.call ([this] (Listener& l) { l.voiceReleased (voiceIndex); });
}

void Voice::stopVoice()
{
    // Runs before clearCurrentNote, as the test needs the sound that call removes. Zeroing the
    // readout keeps a finished note's modulation from staying on display.
    if (displayMark.load() && modulationReadout != nullptr && getCurrentlyPlayingSound() != nullptr)
    {
        // The layer-wide destinations stay: the layer publishes them.
        for (int k = 0; k < ModulationSource::numDestinations; ++k)
            if (k != ModulationSource::lfoAmount && k != ModulationSource::lfoFrequency && k != ModulationSource::sourceMix)
                (*modulationReadout)[(size_t) k].store (0.0f);
        displayMark.store (false);
    }

    clearCurrentNote();
    reportStopped();
}

void Voice::reportStopped()
{
    if (! startReported)
        return;

    // Cleared before the listeners are called, so a listener that stops the voice again does not
    // cause a second report.
    startReported = false;
    listeners.call ([this] (Listener& l) { l.voiceStopped (voiceIndex); });
}

// Cuts the note without a release. Listeners still get voiceStopped if its start was reported.
void Voice::reset()
{
    idleSamples = 0; // the next blocks take the settings again before it sleeps
    glide.unplace();
    rev12Filter.reset();
    rev3Filter.reset();
    vca.reset();
    restartMark = false;
    mpeBend = 0.0f;
    clearCurrentNote();
    reportStopped();
}

// Changes the pitch without a glide and without restarting envelopes or telling listeners;
// glideToNote does the same but lets the pitch travel. Both set lastNote, so filter tracking takes
// the new note.
void Voice::jumpToNote (int note) noexcept
{
    lastNote = note;
    glide.jumpTo (note);
}

void Voice::glideToNote (int note) noexcept
{
    lastNote = note;
    glide.setNote (note);
}

void Voice::pitchWheelMoved (int newPitchWheelValue)
{
    if (! settings.mpeEnabled)
        mpeBend = 0.0f;
    // The 14-bit value is centred on 8192: 0 gives -1 and 16383 gives just under 1. It reaches the
    // oscillators at the next block or note start.
    wheel = static_cast<float> (newPitchWheelValue - 8192) / 8192.0f;
}

void Voice::setMpePitchbend (float semitones) noexcept
{
    if (! settings.mpeEnabled)
    {
        mpeBend = 0.0f;
        return;
    }

    // Unlike the wheel, this goes to the oscillators at once. With MPE off, the bend is cleared
    // instead and the oscillators keep theirs until the next block.
    mpeBend = semitones;
    const auto bend = getBendSemitones();
    oscillator1.setBend (bend);
    oscillator2.setBend (bend);
}
} // namespace osmira::synth

namespace osmira::synth
{
// With MPE on, pressure has its own path; otherwise it acts as aftertouch. Mind the flags:
// setPressure takes freshMark itself, while set takes its opposite, asking for a ramp unless the
// note is fresh.
void Voice::setMpePressure (const juce::MPENote& note) noexcept
{
    const auto x = note.pressure.asUnsignedFloat();
    if (settings.mpeEnabled)
        modulationSource.setPressure (x, freshMark);
    else
        modulationSource.set (ModulationSource::aftertouch, x, ! freshMark);
}

void Voice::setMpeTimbre (const juce::MPENote& note) noexcept
{
    // Taken whether or not MPE is enabled. A fresh note starts at its timbre, while later changes
    // ramp.
    modulationSource.set (ModulationSource::timbre, note.timbre.asUnsignedFloat(), ! freshMark);
}
} // namespace osmira::synth
