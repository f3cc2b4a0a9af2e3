/*
 * Runs a whole layer, from MIDI input to audio, and checks pitch, voice allocation, play modes,
 * fades, patch loads, note generators and sleeping voices. A rig queues MIDI and parameter changes
 * and renders them in sub-blocks; the tests then look at the audio or at the voices' state.
 * Changes take effect through rendering, so a test that alters something renders at least one
 * block before it checks. The last part renders two layers on one parameter model and requires
 * sample-exact agreement between two ways of processing them.
 */
#include "LayerRig.h"
#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "parameters/XmoddedParameterBase.h"
#include "processor/GlobalTuningProvider.h"
#include "synth/Synth.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using osmira::synth::Synth;
using osmira::test::blockSize;
using osmira::test::LayerRig;

namespace
{
/** Oscillator 1's frequency for a note on voice 0 (the tuning law with the voice's own detune of
    0.034 semitones, reference 440 Hz). */
double voiceZeroFrequency (double note)
{
    // The stretch grows with the distance from the middle of the keyboard. Note 69 gets 2 x 0.0433
    // squared = 0.0038 semitones; with the detune of 0.034 that gives about 440.96 Hz.
    const auto stretched = note + 2.0 * std::pow (note / 127.0 - 0.5, 2.0);
    return 440.0 * std::exp2 ((stretched + 0.034 - 69.0) / 12.0);
}

/** Index of the first sample after which the signal stays at or below the threshold. */
size_t lastSampleAbove (const std::vector<float>& x, float threshold)
{
    // Counts down with i one above the sample it tests, so the unsigned index never falls below 0.
    // The result is one past the last loud sample, or 0 if there is none.
    for (size_t i = x.size(); i > 0; --i)
        if (std::abs (x[i - 1]) > threshold)
            return i;
    return 0;
}
} // namespace

TEST (SynthTest, PlayedNoteSoundsAtItsPitch)
{
    LayerRig rig;
    rig.noteOn (69);
    const auto out = rig.render (48000 / 2);
    // Leaves out the first 100 ms, so that the attack does not disturb the level and the frequency
    // measurement.
    const auto steady = osmira::test::slice (out, 4800, out.size());
    EXPECT_TRUE (osmira::test::isHealthy (out));
    EXPECT_GT (osmira::test::rms (steady), 0.01);
    EXPECT_NEAR (osmira::test::measureFrequency (steady, rig.sampleRate), voiceZeroFrequency (69.0), 0.1);
}

// A layer prepared for sub-blocks of 32 renders whatever lengths it is handed: a short block never
// shortens the ones after it, and a block longer than prepared is rendered whole, in pieces. A held C3
// keeps its pitch and never drops out for a few samples.
TEST (SynthTest, AHeldNoteKeepsItsPitchAndSoundsWholeAtEveryBlockLength)
{
    // Lengths below, equal to and above the prepared 32 samples, some of them no multiple of it.
    // The pairs alternate, so short and long calls follow each other.
    const std::vector<std::vector<int>> patterns { { 16, 32 }, { 1, 31, 33, 48 }, { 100 }, { 1000, 7 }, { 272, 752 } };

    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE (::testing::PrintToString (pattern));
        LayerRig rig;
        rig.noteOn (48);

        constexpr int total = 24000;
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 1000);
        juce::MidiBuffer midi;
        // Reserves room for the longest call up front, so that generated events need not enlarge
        // the buffer while it renders.
        midi.ensureSize ((size_t) Synth::getRequiredMidiBufferBytes (1000));
        for (int done = 0, call = 0; done < total; ++call)
        {
            // The last call is cut short so that each pattern yields exactly 24000 samples.
            const auto n = std::min (pattern[(size_t) call % pattern.size()], total - done);
            buffer.clear();
            midi.clear();
            // The queued note-on goes into the first call only; leaving it in the queue would
            // strike the note again on each call.
            midi.addEvents (rig.pending, 0, -1, 0);
            rig.pending.clear();
            // The MPE setting and the changed parameters are applied before the block renders, so
            // that its voices already play with them.
            rig.synth.applyMpeSetting();
            rig.model.parameters.processChangedParameters (n);
            rig.synth.processBlock (buffer, midi, 0, n);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            done += n;
        }

        const auto held = osmira::test::slice (out, 4800, out.size());
        ASSERT_TRUE (osmira::test::isHealthy (out));
        EXPECT_GT (osmira::test::rms (held), 0.01);
        EXPECT_NEAR (osmira::test::measureFrequency (held, rig.sampleRate), voiceZeroFrequency (48.0), 0.1);
        // Starts at sample 1, as the very first sample may be 0. After that, more than two zeros
        // in a row would mean a gap in the sound.
        EXPECT_LE (osmira::test::longestZeroRun (osmira::test::slice (out, 1, out.size())), 2u);
    }
}

TEST (SynthTest, ASampleRateChangeReleasesEveryNoteOnceAndLeavesTheLayerSilent)
{
    LayerRig rig;
    rig.noteOn (60);
    rig.noteOn (64);
    rig.render (4800);
    ASSERT_EQ (rig.synth.getMpeInstrument().getNumPlayingNotes(), 2);

    // Prepares the layer again while two notes are held. The notes were tracked at the old rate
    // and must be gone when the call returns, before anything renders.
    rig.synth.prepareToPlay ({ 96000.0, (juce::uint32) osmira::test::blockSize, 2 });
    EXPECT_EQ (rig.synth.getMpeInstrument().getNumPlayingNotes(), 0);
    EXPECT_EQ (rig.synth.getSampleRate(), 96000.0);

    const auto out = rig.render (9600);
    EXPECT_TRUE (osmira::test::isHealthy (out));
    // The first 4800 samples are left out; what follows must have died away to practically
    // nothing.
    EXPECT_LT (osmira::test::rms (osmira::test::slice (out, 4800, out.size())), 1.0e-6);
}

TEST (SynthTest, PolyphonyFiveSixthKeyStealsTheFirst)
{
    LayerRig rig;
    const int keys[] = { 60, 62, 64, 65, 67, 69 };
    for (auto key : keys)
    {
        rig.noteOn (key);
        rig.render (blockSize);
    }

    // Five voices hold keys 60 to 67, so key 69 has to take one. Voice 0 has sounded longest and
    // loses its note, while voices 1 to 4 keep theirs.
    EXPECT_EQ (rig.playingNote (0), 69);
    for (int v = 1; v < 5; ++v)
        EXPECT_EQ (rig.playingNote (v), keys[v]) << "voice " << v;
    for (int v = 5; v < 10; ++v)
        EXPECT_EQ (rig.playingNote (v), -1) << "voice " << v;
}

TEST (SynthTest, StealingPrefersAReleasedVoice)
{
    LayerRig rig;
    rig.set ("AmplifierRelease", 1.0f); // long releases keep voices active
    for (int key = 60; key < 65; ++key)
        rig.noteOn (key);
    rig.render (blockSize);
    rig.noteOff (62);
    rig.render (blockSize);
    // A precondition: if voice 2 had already ended, key 70 would simply find a free voice and
    // nothing would be stolen.
    ASSERT_GE (rig.playingNote (2), 0) << "the released voice still sounds";

    rig.noteOn (70);
    rig.render (blockSize);
    // Voice 0 is older than voice 2, but its key is still held, so the released voice goes first.
    EXPECT_EQ (rig.playingNote (0), 60);
    EXPECT_EQ (rig.playingNote (2), 70);
}

TEST (SynthTest, LoweringPolyphonySilencesVoicesAboveItWithinOneBlock)
{
    LayerRig rig;
    rig.set ("ControlsPoly", 8.0f);
    for (int key = 60; key < 68; ++key)
        rig.noteOn (key);
    rig.render (blockSize * 4);
    for (int v = 0; v < 8; ++v)
        ASSERT_GE (rig.playingNote (v), 0);

    // Voices 3 to 7 are still playing held keys at this point. One block later they must be free,
    // with no release tail left.
    rig.set ("ControlsPoly", 3.0f);
    rig.render (blockSize);
    for (int v = 0; v < 3; ++v)
        EXPECT_GE (rig.playingNote (v), 0) << "voice " << v;
    for (int v = 3; v < 10; ++v)
        EXPECT_EQ (rig.playingNote (v), -1) << "voice " << v;
}

TEST (SynthTest, MonoRetriggersTheLastHeldNote)
{
    LayerRig rig;
    rig.set ("ControlsPolyMode", (float) Synth::mono);
    for (auto key : { 60, 64, 67 })
    {
        rig.noteOn (key);
        rig.render (blockSize);
    }
    EXPECT_EQ (rig.playingNote (0), 67);

    rig.noteOff (67);
    rig.render (blockSize);
    // Key 67 went up while 60 and 64 were still held, so the voice goes back to the later of the
    // two.
    EXPECT_EQ (rig.playingNote (0), 64);
    EXPECT_TRUE (rig.synth.getLayerVoice (0).isKeyDown()) << "E is retriggered";

    rig.noteOff (64);
    rig.render (blockSize);
    EXPECT_EQ (rig.playingNote (0), 60);
    for (int v = 1; v < 10; ++v)
        EXPECT_EQ (rig.playingNote (v), -1);

    rig.noteOff (60);
    rig.render (blockSize);
    // Letting go of the last key must also empty the list of held notes, or a later release could
    // bring an old key back.
    EXPECT_EQ (rig.synth.getNumHeldNotes(), 0);
    const auto tail = rig.render (48000 / 10);
    // Looks at the last 10 ms of a 100 ms render, by which time the release must have faded below
    // 0.0001.
    EXPECT_LT (osmira::test::peak (osmira::test::slice (tail, tail.size() - 480, tail.size())), 1.0e-4f) << "released";
}

TEST (SynthTest, MonoReleaseOfAnInnerKeyChangesNothing)
{
    LayerRig rig;
    rig.set ("ControlsPolyMode", (float) Synth::mono);
    rig.noteOn (60);
    rig.noteOn (64);
    rig.noteOn (67);
    rig.render (blockSize);
    auto& voice = rig.synth.getLayerVoice (0);
    const juce::SynthesiserVoice* before = &voice;
    rig.noteOff (64);
    rig.render (blockSize);
    EXPECT_EQ (rig.playingNote (0), 67);
    EXPECT_EQ (before, &voice);
    // Key 64 leaves the list although it was not the sounding one. Keys 60 and 67 remain, so
    // releasing 67 would lead to 60.
    EXPECT_EQ (rig.synth.getNumHeldNotes(), 2);
}

TEST (SynthTest, LegatoGlidesWithoutRetrigger)
{
    LayerRig rig;
    rig.set ("ControlsPolyMode", (float) Synth::legato);
    rig.noteOn (60);
    rig.render (blockSize);
    auto& voice = rig.synth.getLayerVoice (0);
    const auto startedAt = voice.getCurrentlyPlayingNote();

    rig.noteOn (72);
    rig.render (blockSize);
    // The synthesiser still regards the voice as playing the note that started it; only the
    // voice's own last note moves to 72.
    EXPECT_EQ (voice.getCurrentlyPlayingNote(), startedAt) << "no new note started";
    EXPECT_EQ (voice.getLastNote(), 72);

    const auto out = rig.render (48000 / 2);
    EXPECT_NEAR (osmira::test::measureFrequency (osmira::test::slice (out, 4800, out.size()), 48000.0),
                 voiceZeroFrequency (72.0), 0.2);
}

namespace
{
// One strike-and-restrike case. The mode is an index into the name table in describe, so that
// table must keep the order of the Synth mode values.
struct VelocityChange
{
    int voiceMode;
    int first, second; // MIDI velocities of the two strikes
};

std::string describe (const VelocityChange& change, int subBlock)
{
    static const char* modes[] { "Poly", "Mono", "Legato" };
    // Builds names such as Legato_127to30_SubBlock32. GoogleTest requires each name of a suite to
    // be unique, hence the mode, both velocities and the sub-block length.
    return std::string (modes[change.voiceMode]) + "_" + std::to_string (change.first) + "to" + std::to_string (change.second)
         + "_SubBlock" + std::to_string (subBlock);
}

class SynthVelocityChange : public ::testing::TestWithParam<std::tuple<VelocityChange, int>>
{
};
} // namespace

// A key let go and struck again at another velocity while its note still sounds moves the level
// without a click. The sound is dark (a triangle through 190 Hz, velocity to the amplifier), so it
// holds almost nothing above 2 kHz and a step in its level would stand out there:
// the loudest millisecond of that band in the 10 ms after the strike stays within 10 dB of the
// loudest millisecond the sound holds there in the 50 ms before it or from 10 to 60 ms after it. The
// level still follows the new velocity.
TEST_P (SynthVelocityChange, AStrikeAtAnotherVelocityMovesTheLevelWithoutAClick)
{
    const auto [change, subBlock] = GetParam();
    LayerRig rig;
    rig.set ("ControlsPolyMode", (float) change.voiceMode);
    rig.set ("Osc1Sawtooth", 0.0f);
    // Silences oscillator 1, so that the triangle of oscillator 2 is what the filter gets to hear.
    rig.set ("MixerOsc1Level", 0.0f);
    rig.set ("Osc2Triangle", 1.0f);
    rig.set ("Osc2KeyboardTracking", 1.0f);
    rig.set ("FilterCutoff", 0.421f); // 190 Hz
    rig.set ("AmplifierRelease", 0.3f);
    rig.set ("LayerVolume", 0.3f); // with the velocity's share the gain stays below 1, where it would be clamped
    rig.set ("VDAAmp", 0.61f);

    constexpr int key = 38; // D2
    // Turns milliseconds into samples at the rig's rate, for example 10 ms into 480 samples at 48
    // kHz.
    const auto ms = [&rig] (double milliseconds) { return (size_t) std::lround (milliseconds * rig.sampleRate / 1000.0); };

    rig.event (juce::MidiMessage::noteOn (1, key, (juce::uint8) change.first));
    auto out = rig.render ((int) ms (300), subBlock);
    // The length rendered so far is the index of the first sample after the second strike; the
    // measuring windows below are placed around it.
    const auto strike = out.size();
    // Note-off and note-on are queued for the same moment, so the new strike meets a note that is
    // still sounding.
    rig.event (juce::MidiMessage::noteOff (1, key));
    rig.event (juce::MidiMessage::noteOn (1, key, (juce::uint8) change.second));
    const auto after = rig.render ((int) ms (100), subBlock);
    out.insert (out.end(), after.begin(), after.end());
    ASSERT_TRUE (osmira::test::isHealthy (out));

    // Filters the joined signal in one go. Filtering only the part after the strike would add the
    // filter's own starting transient just where a click is looked for.
    const auto band = osmira::test::highPassed (out, 2000.0, rig.sampleRate);
    const auto atStrike = osmira::test::loudestWindowDb (band, strike, strike + ms (10), ms (1));
    // Ends 1 ms before the strike, so that no part of the strike is counted as the sound before
    // it.
    const auto before = osmira::test::loudestWindowDb (band, strike - ms (50), strike - ms (1), ms (1));
    const auto later = osmira::test::loudestWindowDb (band, strike + ms (10), strike + ms (60), ms (1));
    // The louder side is the reference: between 127 and 30 the level differs a lot, and the band's
    // normal content differs with it.
    EXPECT_LE (atStrike - std::max (before, later), 10.0) << "above 2 kHz: " << atStrike << " dB at the strike, " << before
                                                          << " dB before it, " << later << " dB after it";

    // Each level covers 50 ms, more than three periods of D2 at about 73 Hz, and keeps clear of
    // the change itself: it ends 10 ms before the strike or begins 40 ms after it.
    const auto levelBefore = osmira::test::toDecibels (osmira::test::rms (osmira::test::slice (out, strike - ms (60), strike - ms (10))));
    const auto levelAfter = osmira::test::toDecibels (osmira::test::rms (osmira::test::slice (out, strike + ms (40), strike + ms (90))));
    if (change.second < change.first)
        EXPECT_LT (levelAfter, levelBefore - 2.0) << "the softer strike must sound softer";
    else
        EXPECT_GT (levelAfter, levelBefore + 2.0) << "the harder strike must sound louder";
}

// Nine velocity pairs with two sub-block lengths give 18 tests. Length 13 puts the sub-block
// borders elsewhere than the usual 32, so a step tied to those borders would show.
INSTANTIATE_TEST_SUITE_P (VelocityPairs, SynthVelocityChange,
                          ::testing::Combine (::testing::Values (VelocityChange { Synth::legato, 127, 30 }, VelocityChange { Synth::legato, 127, 64 },
                                                                 VelocityChange { Synth::legato, 100, 20 }, VelocityChange { Synth::legato, 30, 127 },
                                                                 VelocityChange { Synth::poly, 127, 30 }, VelocityChange { Synth::poly, 127, 64 },
                                                                 VelocityChange { Synth::poly, 100, 20 }, VelocityChange { Synth::poly, 30, 127 },
                                                                 VelocityChange { Synth::mono, 127, 30 }),
                                              ::testing::Values (32, 13)),
                          [] (const auto& info) { return describe (std::get<0> (info.param), std::get<1> (info.param)); });

TEST (SynthTest, UnisonAndPolyAreNeverOnTogether)
{
    LayerRig rig;
    rig.synth.setUnison (true);
    // Switching unison on moves the mode away from poly to legato; choosing poly afterwards
    // switches unison off again.
    EXPECT_EQ (rig.synth.getVoiceMode(), Synth::legato);
    rig.synth.setVoiceMode (Synth::poly);
    EXPECT_FALSE (rig.synth.isUnisonOn());
}

TEST (SynthTest, UnisonPlaysTheNoteOnEveryVoiceWithinPolyphony)
{
    LayerRig rig;
    rig.set ("ControlsPoly", 4.0f);
    rig.set ("ControlsPolyMode", (float) Synth::mono);
    rig.set ("ControlsUnison", 1.0f);
    rig.noteOn (60);
    rig.render (blockSize);
    // The polyphony limit also decides how many voices double the note: four here, the other six
    // stay free.
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ (rig.playingNote (v), 60) << "voice " << v;
    for (int v = 4; v < 10; ++v)
        EXPECT_EQ (rig.playingNote (v), -1) << "voice " << v;
}

TEST (SynthTest, GlideAtFullTimeTakesFiveSecondsPerOctave)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        LayerRig rig (rate);
        // Legato keeps the voice running, so the second key slides the pitch from 48 to 60,
        // exactly one octave.
        rig.set ("ControlsPolyMode", (float) Synth::legato);
        rig.set ("ControlsGlide", 1.0f);
        rig.set ("MixerOsc1Level", 0.0f); // only the glide matters here
        rig.noteOn (48);
        rig.render (blockSize);
        rig.noteOn (60);
        rig.render (blockSize);

        auto& voice = rig.synth.getLayerVoice (0);
        // Starts at one block, because the block that delivered the second key has already moved
        // the pitch.
        int samples = blockSize;
        // The limit of seven seconds ends the loop if the pitch never arrives; the check below
        // then fails instead of the test hanging.
        while (voice.getCurrentPitch() < 60.0f && samples < (int) rate * 7)
        {
            rig.render (blockSize);
            samples += blockSize;
        }
        // The pitch is looked at once per block, so the measured time can be late by up to one
        // block.
        EXPECT_NEAR (samples / rate, 5.0, (double) blockSize / rate) << rate << " Hz";
    }
}

TEST (SynthTest, SoloOfTheOtherLayerRampsToSilenceInFiftyMilliseconds)
{
    LayerRig rig;
    rig.noteOn (57);
    rig.render (4800);
    rig.instanceSettings.setProperty ("soloedLayer", 2, nullptr);
    const auto out = rig.render (4800);
    // With a threshold of 0 this finds the last sample that is not exactly silent, which is where
    // the ramp ended.
    const auto silentAfter = (double) lastSampleAbove (out, 0.0f) / rig.sampleRate;
    EXPECT_NEAR (silentAfter, Synth::layerGainRampSeconds, 2.0 * blockSize / rig.sampleRate);
    // The solo acts on the layer's gain and not on its voices, so the note is still there when the
    // layer is heard again.
    EXPECT_GE (rig.playingNote (0), 0) << "the voice keeps running";

    rig.instanceSettings.setProperty ("soloedLayer", 1, nullptr);
    const auto back = rig.render (4800);
    // Skips the first 2400 samples, the 50 ms in which the gain ramps back up.
    EXPECT_GT (osmira::test::rms (osmira::test::slice (back, 2400, back.size())), 0.01);
}

TEST (SynthTest, PatchLoadFadesOutThenResetsAndFadesIn)
{
    LayerRig rig;
    rig.noteOn (57);
    rig.render (4800);

    // Load start and this layer's patch arrive together: the reset waits until the fade out is silent.
    juce::ValueTree patch;
    rig.synth.patchLoadStarted (patch, {});
    rig.synth.layerPatchChanged (1);
    rig.render (blockSize);
    // A reset at this point would cut the note off at an audible level.
    EXPECT_GE (rig.playingNote (0), 0) << "no hard reset while fading out";
    const auto out = rig.render (4800);
    // The output was captured after one block had already been rendered, so that block is added to
    // the time.
    const auto mutedAfter = (double) (lastSampleAbove (out, 0.0f) + blockSize) / rig.sampleRate;
    EXPECT_LE (mutedAfter, 0.013 + 2.0 * blockSize / rig.sampleRate);
    EXPECT_EQ (rig.playingNote (0), -1) << "voices freed by the reset";

    // Once open again, a new note fades in over 0.5 s.
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::fadingIn);
    // Half a second covers the whole fade, so the state must have moved from fading in to open.
    rig.render (48000 / 2);
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::open);
}

TEST (SynthTest, LayerFadeTimesOnAConstantSignal)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        osmira::synth::LayerFade fade;
        fade.prepare (rate);
        juce::AudioBuffer<float> buffer (1, blockSize);
        fade.requestFadeOut();
        int samples = 0;
        // Gives up after one second, so a fade that never mutes ends in a failed check instead of
        // an endless loop.
        while (fade.getState() != osmira::synth::LayerFade::muted && samples < (int) rate)
        {
            buffer.clear();
            buffer.applyGain (1.0f);
            fade.process (buffer, 0, blockSize);
            samples += blockSize;
        }
        // The state is read once per block, so the result may differ by one block from 13 ms,
        // which are 624 samples at 48 kHz.
        EXPECT_NEAR (samples / rate, 0.013, blockSize / rate) << rate;

        fade.requestFadeIn();
        samples = 0;
        while (fade.getState() != osmira::synth::LayerFade::open && samples < (int) rate * 2)
        {
            fade.process (buffer, 0, blockSize);
            samples += blockSize;
        }
        EXPECT_NEAR (samples / rate, 0.5, blockSize / rate) << rate;
    }
}

TEST (SynthTest, LoadWithoutFadeOutStillComesBackOpen)
{
    LayerRig rig;
    // A layer change with no load start before it. Nothing was faded out, so one block later the
    // layer must be open and not wait for a fade in.
    rig.synth.layerPatchChanged (1);
    rig.render (blockSize);
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::open);
    rig.synth.layerPatchChanged (2); // the other layer's change leaves this one alone
    rig.render (blockSize);
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::open);
}

TEST (SynthTest, AllSoundOffSilencesAtOnceAndAllNotesOffReleases)
{
    LayerRig rig;
    rig.set ("AmplifierRelease", 1.0f);
    rig.noteOn (60);
    rig.noteOn (64);
    rig.render (4800);

    // Controller 123, all notes off, lets the notes go as if the keys had been released; with the
    // long release the voices keep sounding.
    rig.controller (123, 0);
    rig.render (blockSize);
    EXPECT_EQ (rig.synth.getNumHeldNotes(), 0);
    EXPECT_GE (rig.playingNote (0), 0) << "released with its tail";
    EXPECT_FALSE (rig.synth.getLayerVoice (0).isKeyDown());

    // Controller 120, all sound off, ends the tails too: the voices are free after one block and
    // the output is exactly 0.
    rig.controller (120, 0);
    rig.render (blockSize);
    for (int v = 0; v < 10; ++v)
        EXPECT_EQ (rig.playingNote (v), -1);
    const auto after = rig.render (blockSize * 2);
    EXPECT_EQ (osmira::test::peak (after), 0.0f);
}

TEST (SynthTest, ProgramChangeAndSustainChangeNothing)
{
    LayerRig rig;
    rig.noteOn (60);
    rig.render (blockSize);
    rig.controller (64, 127);
    rig.pending.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    // The pedal is down when the key goes up, yet the note is released: controller 64 must not
    // hold it.
    rig.noteOff (60);
    rig.render (blockSize);
    EXPECT_FALSE (rig.synth.getLayerVoice (0).isKeyDown());
    EXPECT_FALSE (rig.synth.getLayerVoice (0).isSustainPedalDown());
}

TEST (SynthTest, SwitchingPolyToMonoReleasesTheVoicesMonoDoesNotPlay)
{
    LayerRig rig;
    for (int key = 60; key < 64; ++key)
        rig.noteOn (key);
    rig.render (blockSize);
    rig.set ("ControlsPolyMode", (float) Synth::mono);
    rig.render (blockSize);
    // Voice 0 is left out, as it is the one mono plays with. The others held keys and must now be
    // in their release, not cut off.
    for (int v = 1; v < 4; ++v)
        EXPECT_FALSE (rig.synth.getLayerVoice (v).isKeyDown()) << "voice " << v << " released";
    // 200 ms give those releases time to run out before the voices are expected to be free.
    rig.render (48000 / 5);
    for (int v = 1; v < 10; ++v)
        EXPECT_EQ (rig.playingNote (v), -1) << "voice " << v << " ended";
}

namespace
{
/** Counts the notes the layer's voices start. */
struct StartCounter : osmira::synth::Voice::Listener
{
    // Stores the note numbers and not just a count, so a test can check both how many notes
    // started and which ones.
    void voiceStarted (int, int note, float) override { notes.push_back (note); }
    void voiceReleased (int) override {}
    void voiceStopped (int) override {}
    std::vector<int> notes;
};
} // namespace

TEST (SynthTest, VoicesFollowTheLayersParameters)
{
    LayerRig rig;
    rig.set ("OctaveTranspose", 1.0f);
    rig.noteOn (57);
    const auto out = rig.render (48000 / 2);
    EXPECT_NEAR (osmira::test::measureFrequency (osmira::test::slice (out, 4800, out.size()), rig.sampleRate),
                 voiceZeroFrequency (69.0), 0.2)
        << "an octave up, note 57 sounds as 69";

    // Layer B's parameters leave layer A alone.
    rig.model.set ("OctaveTranspose", -2.0f, 2);
    rig.render (blockSize);
    // Compared directly in the voice's settings: the -2 octaves set for layer 2 must not replace
    // the +1 of layer 1.
    EXPECT_FLOAT_EQ (rig.synth.getLayerVoice (0).getSettings().octaveTranspose, 1.0f);
}

// A voice without a note sleeps once everything in it has come to rest, and wakes with the settings
// of the moment when a note starts it.
TEST (SynthTest, ASleepingVoiceWakesWithTheCurrentSettings)
{
    LayerRig rig;
    // 200 ms without a note, in which smoothers and filters can settle so that the voices may
    // sleep.
    rig.render (48000 / 5);
    for (int voice = 0; voice < Synth::numVoices; ++voice)
        EXPECT_TRUE (rig.synth.getLayerVoice (voice).isDormant()) << voice;

    // Changed while all voices sleep. A voice that woke with the settings it fell asleep with
    // would sound an octave too low, at note 57 instead of 69.
    rig.set ("OctaveTranspose", 1.0f);
    rig.noteOn (57);
    auto out = rig.render (48000 / 2);
    EXPECT_FALSE (rig.synth.getLayerVoice (0).isDormant());
    auto steady = osmira::test::slice (out, 4800, out.size());
    EXPECT_GT (osmira::test::rms (steady), 0.01);
    EXPECT_NEAR (osmira::test::measureFrequency (steady, rig.sampleRate), voiceZeroFrequency (69.0), 0.2);

    // Released, it plays its release to the end, then sleeps again.
    rig.noteOff (57);
    // A full second covers the release and the settling after it; the voice must then have neither
    // a note nor any work left.
    out = rig.render (48000);
    EXPECT_EQ (rig.playingNote (0), -1);
    EXPECT_TRUE (rig.synth.getLayerVoice (0).isDormant());
    EXPECT_TRUE (osmira::test::isHealthy (out));
}

TEST (SynthTest, AStoredMonoPatchPlaysMonoFromTheFirstNote)
{
    LayerRig rig (48000.0, osmira::Enums::layerA, [] (osmira::test::ParameterModel& model) {
        model.set ("ControlsPolyMode", (float) Synth::mono, 1);
    });
    // Read before anything has been rendered, so the stored mode must already have been taken over
    // while the layer was set up.
    EXPECT_EQ (rig.synth.getVoiceMode(), Synth::mono);
    rig.noteOn (60);
    rig.noteOn (64);
    rig.render (blockSize);
    // Both keys arrive in the same block. In mono the later one wins on voice 0, where poly would
    // have used voice 1 as well.
    EXPECT_EQ (rig.playingNote (0), 64);
    EXPECT_EQ (rig.playingNote (1), -1);
}

TEST (SynthTest, ChordsTurnOneKeyIntoAChord)
{
    LayerRig rig;
    rig.set ("ChordsEnable", 1.0f);
    rig.set ("ChordsMode", 0.0f); // major
    rig.noteOn (60);
    rig.render (blockSize);
    std::vector<int> notes;
    for (int v = 0; v < Synth::numVoices; ++v)
        if (rig.playingNote (v) >= 0)
            notes.push_back (rig.playingNote (v));
    // Which voice gets which chord note does not matter here, so the notes are sorted before the
    // comparison.
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<int> { 60, 64, 67 }));
}

TEST (SynthTest, ArpeggiatorStepsAHeldKeyInTime)
{
    LayerRig rig;
    StartCounter counter;
    for (int v = 0; v < Synth::numVoices; ++v)
        rig.synth.getLayerVoice (v).addListener (&counter);

    rig.set ("ArpEnable", 1.0f);
    rig.set ("ArpRate", 12.0f); // a sixteenth: 0.125 s at 120 BPM
    rig.noteOn (60);
    rig.render (48000);
    // The counter is declared after the rig and so is destroyed first; without this the voices
    // would keep pointers to a listener that is gone.
    for (int v = 0; v < Synth::numVoices; ++v)
        rig.synth.getLayerVoice (v).removeListener (&counter);

    // One second holds 1 / 0.125 = 8 sixteenths. One more or less is allowed for a step that falls
    // on the edge of the render.
    EXPECT_NEAR ((double) counter.notes.size(), 8.0, 1.0);
    for (auto note : counter.notes)
        EXPECT_EQ (note, 60);
}

// The arpeggiator's settings are read again only after a drain that may have changed them: switched
// during silence, long after any note, they must still rule the next key.
TEST (SynthTest, ArpeggiatorSwitchedDuringSilenceRulesTheNextKey)
{
    struct Case
    {
        float before, during;
        double starts;
    };
    // Switched on during the rest gives 8 steps in a second, switched off gives the single played
    // note, and left on still gives 8.
    for (const auto& c : { Case { 0.0f, 1.0f, 8.0 }, Case { 1.0f, 0.0f, 1.0 }, Case { 1.0f, 1.0f, 8.0 } })
    {
        LayerRig rig;
        rig.set ("ArpRate", 12.0f); // a sixteenth: 0.125 s at 120 BPM
        rig.set ("ArpEnable", c.before);
        rig.render (48000);
        rig.set ("ArpEnable", c.during);
        rig.render (4800);

        // Created after the rest and the switch, so it counts nothing but the starts that the next
        // key causes.
        StartCounter counter;
        for (int v = 0; v < Synth::numVoices; ++v)
            rig.synth.getLayerVoice (v).addListener (&counter);
        rig.noteOn (60);
        rig.render (48000);
        for (int v = 0; v < Synth::numVoices; ++v)
            rig.synth.getLayerVoice (v).removeListener (&counter);

        EXPECT_NEAR ((double) counter.notes.size(), c.starts, 1.0) << c.before << " -> " << c.during;
        // The tolerance of 1 above would also accept no start or two, so the case without
        // arpeggiator is checked exactly.
        if (c.starts == 1.0)
            EXPECT_EQ (counter.notes.size(), 1u);
    }
}

TEST (SynthTest, AFinishedLoadOpensTheLayerEvenWithoutItsLayerChange)
{
    LayerRig rig;
    rig.noteOn (57);
    rig.render (4800);
    juce::ValueTree patch;
    rig.synth.patchLoadStarted (patch, {});
    rig.render (4800);
    // 100 ms after the load start the 13 ms fade is over, and with no word about the new patch the
    // layer stays muted.
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::muted);

    rig.synth.patchLoadFinished();
    // The fade in takes half a second; the extra 4800 samples allow for the blocks before it
    // begins.
    rig.render (48000 / 2 + 4800);
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::open);
}

TEST (SynthTest, UndoAndRedoStepsFadeNothing)
{
    // An undo step that sends the notices of a patch load while the undo manager is at work.
    // Performing it does nothing, so whatever the layer does comes from the undo.
    struct LoadStep : juce::UndoableAction
    {
        explicit LoadStep (Synth& s) : synth (s) {}
        bool perform() override { return true; }
        bool undo() override
        {
            juce::ValueTree patch;
            synth.patchLoadStarted (patch, {});
            synth.layerPatchChanged (1);
            return true;
        }
        Synth& synth;
    };

    LayerRig rig;
    rig.noteOn (57);
    rig.render (4800);
    rig.model.undoManager.beginNewTransaction();
    // The undo manager takes ownership of the action, so it is not deleted here.
    rig.model.undoManager.perform (new LoadStep (rig.synth));
    rig.model.undoManager.undo();
    const auto out = rig.render (4800);
    EXPECT_EQ (rig.synth.getLayerFade().getState(), osmira::synth::LayerFade::open);
    // A reset would have freed the voice; the held note must go on as if no load had been
    // announced.
    EXPECT_GE (rig.playingNote (0), 0) << "no reset either";
    EXPECT_GT (osmira::test::rms (out), 0.01);
}

namespace
{
/** Both layers on one parameter model, ten voices each with wheel noise on the filter and the
    oscillators, rendered in sub-blocks as the processor renders them: one layer after the other, or
    with Synth::processLayers. */
struct TwoLayerRig
{
    explicit TwoLayerRig (float filterRevB)
    {
        for (auto* layer : { &a, &b })
        {
            const auto which = layer == &a ? osmira::Enums::layerA : osmira::Enums::layerB;
            *layer = std::make_unique<Synth> (model.parameters, model.instanceSettings, model.userSettings, which, tuning, model.tempo);
            (*layer)->seedRandomSources (halvane::RandomSource::deriveSeed (5, (std::uint64_t) which)); // before the start phases are drawn
            (*layer)->prepareToPlay ({ rate, (juce::uint32) osmira::test::blockSize, 2 });
            // These settings put ten voices, filter resonance, filter envelope and wheel noise to
            // work, so that a difference in how voices are processed has many ways to reach the
            // output.
            for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                     { "ControlsPoly", 10.0f }, { "FilterResonance", 0.8f }, { "FilterEnvAmount", 0.5f }, { "FilterDecay", 0.3f },
                     { "WheelModFilter", 1.0f }, { "WheelModFreq1", 1.0f }, { "WheelModSourceMix", 0.5f }, { "LfoTriangle", 1.0f } })
                model.set (id, value, (int) which);
        }
        // Set for layer B alone, so the test parameter decides whether its filter model matches
        // that of layer A.
        model.set ("FilterRev", filterRevB, (int) osmira::Enums::layerB);
        // Comes after both layers exist, because the callback adds each parameter listener to all
        // the voices of the layer it belongs to.
        model.parameters.prepareToPlay (rate, [this] (int forLayer, osmira::XmoddedParameterBase& listener) {
            auto& layer = forLayer == (int) osmira::Enums::layerB ? *b : *a;
            for (int i = 0; i < Synth::numVoices; ++i)
                layer.getLayerVoice (i).addListener (&listener);
        });
    }

    /** Both layers' left channels, block by block; events fall inside blocks too, where they split
        a layer's rendering. */
    std::vector<float> render (bool together, int numBlocks) { return render (together, numBlocks, 0, false); }

    /** The same after restBlocks without events; handSleepingVoices: while every voice of a layer sleeps,
        the synthesiser also hands each rest block to its voices, as every block once did. */
    std::vector<float> render (bool together, int numBlocks, int restBlocks, bool handSleepingVoices)
    {
        constexpr int n = osmira::test::blockSize;
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, n), scratch (2, n);
        juce::MidiBuffer midiA, midiB;
        for (int rest = 0; rest < restBlocks; ++rest)
        {
            midiA.clear();
            midiB.clear();
            buffer.clear();
            for (auto* layer : { a.get(), b.get() })
                layer->applyMpeSetting();
            model.parameters.processChangedParameters (n);
            // Gives a sleeping layer's voices the block directly, into a scratch buffer, so the
            // main output stays untouched. A layer with a voice still awake is left out, or that
            // voice would advance twice.
            for (auto* layer : { a.get(), b.get() })
                if (handSleepingVoices && allAsleep (*layer))
                {
                    scratch.clear();
                    layer->renderNextBlock (scratch, midiA, 0, n);
                    // Counts a handed block only if it was exactly silent, so a sleeping voice
                    // that made a sound would lower the count.
                    sleepingBlocksHanded += scratch.getMagnitude (0, n) == 0.0f ? 1 : 0;
                }
            if (together)
                Synth::processLayers (*a, midiA, *b, midiB, buffer, 0, n);
            else
                for (auto* layer : { a.get(), b.get() })
                    layer->processBlock (buffer, midiA, 0, n);
            restPeak = std::max (restPeak, buffer.getMagnitude (0, n));
        }
        for (int block = 0; block < numBlocks; ++block)
        {
            midiA.clear();
            midiB.clear();
            // Ten keys per layer fill all the voices: 40, 43 and so on up to 67 on layer A, 42 up
            // to 69 on layer B.
            if (block == 0)
                for (int v = 0; v < 10; ++v)
                {
                    midiA.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * v, 0.8f), 0);
                    midiB.addEvent (juce::MidiMessage::noteOn (1, 42 + 3 * v, 0.7f), 0);
                }
            if (block == 1)
            {
                midiA.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 0);
                // Falls on sample 5, so layer B has to split its block while layer A takes its
                // wheel move at the start.
                midiB.addEvent (juce::MidiMessage::controllerEvent (1, 1, 70), 5);
            }
            if (block == 40)
                for (int v = 0; v < 3; ++v)
                    midiA.addEvent (juce::MidiMessage::noteOff (1, 40 + 3 * v, 0.5f), 13);
            // An eleventh key while layer B's ten are still held, so a voice has to be stolen in
            // the middle of the block.
            if (block == 60)
                midiB.addEvent (juce::MidiMessage::noteOn (1, 80, 0.9f), 20);

            // The buffer must start empty, as both layers add their sound to it.
            buffer.clear();
            for (auto* layer : { a.get(), b.get() })
                layer->applyMpeSetting();
            model.parameters.processChangedParameters (n);
            if (together)
            {
                Synth::processLayers (*a, midiA, *b, midiB, buffer, 0, n);
            }
            else
            {
                a->processBlock (buffer, midiA, 0, n);
                b->processBlock (buffer, midiB, 0, n);
            }
            // Each block contributes its left samples and then its right ones, so in a failure
            // message a value index from blockSize upwards belongs to the right channel.
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
        }
        return out;
    }

    static bool allAsleep (Synth& layer)
    {
        for (int v = 0; v < Synth::numVoices; ++v)
            if (! layer.getLayerVoice (v).isDormant())
                return false;
        return true;
    }

    static constexpr double rate = 48000.0;
    // Declared before the layers, which are built on references to it and must be destroyed first.
    osmira::test::ParameterModel model;
    GlobalTuningProvider tuning;
    std::unique_ptr<Synth> a, b;
    int sleepingBlocksHanded = 0;
    float restPeak = 0.0f;
};

class SynthLayersVoiceBatch : public ::testing::TestWithParam<float>
{
};
} // namespace

// Rendering both layers' voices in one batch is an optimisation only: the instrument sounds exactly
// as with one layer rendered after the other, through note starts, wheel noise, events inside a block
// and releases, whether the layers' filter models match or not.
TEST_P (SynthLayersVoiceBatch, BothLayersTogetherSoundExactlyAsOneAfterTheOther)
{
    constexpr int numBlocks = 200;
    // Both rigs draw from the same seeds, so their start phases and noise agree and any difference
    // comes from the way of rendering.
    TwoLayerRig oneAfterTheOther (GetParam()), together (GetParam());
    const auto expected = oneAfterTheOther.render (false, numBlocks);
    const auto actual = together.render (true, numBlocks);

    ASSERT_GT (*std::max_element (expected.begin(), expected.end()), 0.01f) << "the layers must really sound";
    ASSERT_EQ (actual.size(), expected.size());
    // Compared without tolerance; the index is split into block and position to show where the two
    // renders part.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (actual[i], expected[i]) << "block " << i / (2 * osmira::test::blockSize) << ", value " << i % (2 * osmira::test::blockSize);
}

// A layer whose voices all sleep gives them no block while no event comes: notes after a long rest
// sound exactly as when the sleeping voices were handed every block, alone or with both layers together.
TEST (SynthTest, NotesAfterARestSoundAsWhenSleepingVoicesGotEveryBlock)
{
    for (const bool together : { false, true })
    {
        SCOPED_TRACE (together);
        // 120 blocks are enough to include the releases at block 40 and the stolen voice at block
        // 60.
        constexpr int restBlocks = 600, numBlocks = 120;
        TwoLayerRig handed (0.0f), skipped (0.0f);
        const auto expected = handed.render (together, numBlocks, restBlocks, true);
        const auto actual = skipped.render (together, numBlocks, restBlocks, false);

        // Two layers with 600 rest blocks each could be handed 1200. More than 600 shows that
        // skipping really had something to skip, as one layer alone cannot reach that count.
        EXPECT_GT (handed.sleepingBlocksHanded, restBlocks) << "both layers' voices must sleep for most of the rest";
        EXPECT_EQ (skipped.restPeak, 0.0f);
        ASSERT_GT (*std::max_element (expected.begin(), expected.end()), 0.01f) << "the layers must really sound";
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "block " << i / (2 * osmira::test::blockSize) << ", value " << i % (2 * osmira::test::blockSize);
    }
}

// Value 0 selects the filter model named Rev12 for layer B and value 1 the one named Rev3.
INSTANTIATE_TEST_SUITE_P (FilterModelOfLayerB, SynthLayersVoiceBatch, ::testing::Values (0.0f, 1.0f),
                          [] (const auto& info) { return info.param < 0.5f ? std::string ("Rev12") : std::string ("Rev3"); });
