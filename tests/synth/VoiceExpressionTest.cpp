/*
 * Plays MIDI into a rendered synth layer and checks that bend, pressure, timbre and aftertouch
 * reach the right notes, by the right amount and at the right speed. Pitch tests measure the
 * audio: a baseline first, then the event, a short settling render and a second measurement,
 * compared in cents so that fixed tuning offsets cancel. The other tests mostly read the
 * modulation sources of the voices or the layer, or judge the whole output. Time in a rig moves
 * only when it renders, so the order of events and renders sets what each check sees.
 */
#include "LayerRig.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using osmira::synth::ModulationSource;
using osmira::test::LayerRig;

namespace
{
/** The frequency of the strongest component within ±40 cents of a guess (2-cent scan, then a
    parabola through the best three). */
double peakFrequencyNear (const std::vector<float>& x, double sampleRate, double guess)
{
    std::vector<double> magnitudes;
    for (int cents = -40; cents <= 40; cents += 2)
        magnitudes.push_back (osmira::test::magnitudeAt (x, sampleRate, guess * std::exp2 (cents / 1200.0)));

    // Index 0 stands for -40 cents and index 20 for the guess itself, since the scan moves in
    // 2-cent steps.
    const auto best = (int) (std::max_element (magnitudes.begin(), magnitudes.end()) - magnitudes.begin());
    auto offset = 0.0;
    // A maximum at either end of the scan has a neighbour on one side only, so it is returned
    // without refinement.
    if (best > 0 && best + 1 < (int) magnitudes.size())
    {
        const auto a = magnitudes[(size_t) best - 1], b = magnitudes[(size_t) best], c = magnitudes[(size_t) best + 1];
        // Vertex of the parabola, in scan steps from the middle point: magnitudes 1, 3, 2 give 0.5
        // x (1 - 2) / (1 - 6 + 2) = 0.17 steps, or 0.33 cents upwards.
        offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    }
    // The result cannot leave the scanned window, so a tone further off than 40 cents is not
    // reported at its true frequency.
    return guess * std::exp2 ((2.0 * (best + offset) - 40.0) / 1200.0);
}

// Equal temperament around note 69 at 440 Hz: note 57 gives 220 Hz, note 61 about 277.2 Hz.
double noteFrequency (double note) { return 440.0 * std::exp2 ((note - 69.0) / 12.0); }

/** Two notes, 48 on channel 2 and 61 on channel 3, on a layer with MPE switched as asked. */
struct TwoNotes
{
    explicit TwoNotes (bool mpe)
    {
        // Set ahead of the note-ons, so both notes start in the mode under test.
        rig.instanceSettings.setProperty ("enableMpe", mpe, nullptr);
        rig.event (juce::MidiMessage::noteOn (2, 48, 0.8f));
        rig.event (juce::MidiMessage::noteOn (3, 61, 0.8f));
        rig.render (4800); // past the attack
    }

    /** Measured frequencies of both notes over one second. The searches start 15 cents off the
        expectation, so a search that merely returned its guess would fail the checks. */
    std::pair<double, double> measure (double expectedLow, double expectedHigh)
    {
        const auto x = rig.render (48000);
        // With the guess 15 cents high, the scan covers -25 to +55 cents around the expected
        // frequency.
        const auto offGuess = std::exp2 (15.0 / 1200.0);
        return { peakFrequencyNear (x, rig.sampleRate, expectedLow * offGuess),
                 peakFrequencyNear (x, rig.sampleRate, expectedHigh * offGuess) };
    }

    LayerRig rig;
};
} // namespace

TEST (VoiceExpression, MemberChannelBendMovesOnlyItsNote)
{
    TwoNotes layer (true);
    const auto [low, high] = layer.measure (noteFrequency (48), noteFrequency (61));

    // +5 semitones of the 48-semitone per-note range on channel 3.
    const auto value = 8192 + (int) std::lround (5.0 / 48.0 * 8191.0);
    // The wheel value is a whole number, so the expectation is worked back from it: 853.23 steps
    // round to 853, and 853 / 8191 x 48 is 4.9987 semitones rather than 5.
    const auto semitones = juce::MPEValue::from14BitInt (value).asSignedFloat() * 48.0;
    layer.rig.event (juce::MidiMessage::pitchWheel (3, value));
    layer.rig.render (480);

    // The low note is searched for where it was and the high one where the bend should have put
    // it; each is then compared with its own baseline.
    const auto [lowAfter, highAfter] = layer.measure (low, high * std::exp2 (semitones / 12.0));
    EXPECT_NEAR (1200.0 * std::log2 (lowAfter / low), 0.0, 2.0) << "the other note must not move (cents)";
    EXPECT_NEAR (1200.0 * std::log2 (highAfter / high), semitones * 100.0, 2.0) << "cents";
}

TEST (VoiceExpression, MemberChannelBendReaches48Semitones)
{
    LayerRig rig;
    rig.instanceSettings.setProperty ("enableMpe", true, nullptr);
    rig.event (juce::MidiMessage::noteOn (3, 61, 0.8f));
    rig.render (4800);
    const auto before = peakFrequencyNear (rig.render (48000), rig.sampleRate, noteFrequency (61));

    rig.event (juce::MidiMessage::pitchWheel (3, 16383)); // the top of the per-note range: +48
    rig.render (480);
    // 48 semitones are four octaves, hence the factor 16.
    const auto after = peakFrequencyNear (rig.render (48000), rig.sampleRate, 16.0 * before * std::exp2 (15.0 / 1200.0));
    EXPECT_NEAR (1200.0 * std::log2 (after / before), 4800.0, 2.0) << "cents";
}

TEST (VoiceExpression, MasterChannelBendMovesEveryNoteByTheBendRange)
{
    for (const bool mpe : { true, false })
    {
        TwoNotes layer (mpe);
        // Set before the baseline, whose one-second render gives the layer time to take up the
        // range before the wheel moves.
        layer.rig.set ("PitchBendUpper", 7.0f);
        const auto [low, high] = layer.measure (noteFrequency (48), noteFrequency (61));

        layer.rig.event (juce::MidiMessage::pitchWheel (1, 16383));
        layer.rig.render (480);

        // The upward half of the wheel has 8191 of 8192 steps, so full travel gives 6.9991
        // semitones, about 0.09 cents short of 7.
        const auto semitones = 7.0 * 8191.0 / 8192.0;
        const auto [lowAfter, highAfter] = layer.measure (low * std::exp2 (semitones / 12.0), high * std::exp2 (semitones / 12.0));
        EXPECT_NEAR (1200.0 * std::log2 (lowAfter / low), semitones * 100.0, 2.0) << "MPE " << mpe;
        EXPECT_NEAR (1200.0 * std::log2 (highAfter / high), semitones * 100.0, 2.0) << "MPE " << mpe;
    }
}

TEST (VoiceExpression, PolyAftertouchReachesOnlyItsNotesVoice)
{
    LayerRig rig;
    rig.event (juce::MidiMessage::noteOn (5, 60, 0.8f));
    // Both notes share channel 5, so only the note number in the aftertouch message can tell them
    // apart.
    rig.event (juce::MidiMessage::noteOn (5, 64, 0.8f));
    rig.render (320);

    auto& voice60 = rig.synth.getLayerVoice (0);
    auto& voice64 = rig.synth.getLayerVoice (1);
    // The checks below rely on voice 0 holding note 60 and voice 1 holding note 64.
    ASSERT_EQ (voice60.getCurrentlyPlayingNote(), 60);
    ASSERT_EQ (voice64.getCurrentlyPlayingNote(), 64);

    struct Case { int value; float expected; };
    // The order matters: the first case ramps up from 0, the second down from the 1.0 the first
    // one left. In both, the current value is below 1 after one 32-sample block. A 7-bit 64
    // becomes 8192 of 16383 in 14 bits, the centre.
    for (const auto c : { Case { 127, 1.0f }, Case { 64, 8192.0f / 16383.0f } })
    {
        rig.event (juce::MidiMessage::aftertouchChange (5, 60, c.value));
        rig.render (32);
        EXPECT_NEAR (voice60.getModulationSource().getTarget (ModulationSource::aftertouch), c.expected, 1.0e-6f);
        EXPECT_LT (voice60.getModulationSource().getCurrent (ModulationSource::aftertouch), 1.0f); // ramping
        rig.render (2400); // 50 ms
        EXPECT_NEAR (voice60.getModulationSource().getCurrent (ModulationSource::aftertouch), c.expected, 1.0e-6f);
        EXPECT_EQ (voice64.getModulationSource().getCurrent (ModulationSource::aftertouch), 0.0f);
    }
}

TEST (VoiceExpression, ChannelPressureRampsTheLayerAndJumpsInAFreshVoice)
{
    LayerRig rig;
    rig.event (juce::MidiMessage::noteOn (1, 60, 0.8f));
    rig.event (juce::MidiMessage::channelPressureChange (1, 127));
    rig.render (32);

    auto& layerSource = rig.synth.getModulation().getSource();
    EXPECT_EQ (layerSource.getTarget (ModulationSource::aftertouch), 1.0f);
    // The note and the pressure arrive before the first render, so the new voice already holds the
    // full value while the layer's own source has barely begun its ramp.
    EXPECT_EQ (rig.synth.getLayerVoice (0).getModulationSource().getCurrent (ModulationSource::aftertouch), 1.0f);

    rig.render (1200); // the layer advances at the start of each block: half of the 50 ms ramp
    // The tolerance of 0.02 is 48 samples of a 2400-sample ramp, which leaves room for the
    // block-wise advance.
    EXPECT_NEAR (layerSource.getCurrent (ModulationSource::aftertouch), 0.5f, 0.02f);
    // Brings the total to 2448 samples, past the 2400 of the ramp by more than one 32-sample
    // block.
    rig.render (1216);
    EXPECT_EQ (layerSource.getCurrent (ModulationSource::aftertouch), 1.0f);
}

TEST (VoiceExpression, MpePressureAndTimbreReachTheVoicesOwnSources)
{
    LayerRig rig;
    rig.instanceSettings.setProperty ("enableMpe", true, nullptr);
    rig.event (juce::MidiMessage::noteOn (2, 60, 0.8f));
    rig.event (juce::MidiMessage::noteOn (3, 62, 0.8f));
    rig.render (320);

    rig.event (juce::MidiMessage::channelPressureChange (3, 127));
    rig.event (juce::MidiMessage::controllerEvent (3, 74, 127));
    // 2432 samples are the 50 ms ramp plus one 32-sample block, so timbre has arrived exactly.
    rig.render (2432);

    auto& voice60 = rig.synth.getLayerVoice (0).getModulationSource();
    auto& voice62 = rig.synth.getLayerVoice (1).getModulationSource();
    EXPECT_NEAR (voice62.getPressure(), 1.0f, 1.0e-4f); // "PressureRise" 0: followed at once
    EXPECT_EQ (voice62.getCurrent (ModulationSource::timbre), 1.0f);
    EXPECT_EQ (voice60.getPressure(), 0.0f);
    EXPECT_FLOAT_EQ (voice60.getCurrent (ModulationSource::timbre), 8192.0f / 16383.0f); // its note's centre timbre
}

TEST (VoiceExpression, ArpeggiatedNotesTakeTheExpressionOfTheirOwnKey)
{
    LayerRig rig;
    rig.instanceSettings.setProperty ("enableMpe", true, nullptr);
    rig.set ("ArpEnable", 1.0f);
    rig.set ("ArpRate", 12.0f); // sixteenths
    rig.set ("ArpOctave", 1.0f); // the keys an octave up too: notes no key played
    // Each key gets its own channel and a clearly different pressure, about 0.31 for 40 and 0.94
    // for 120, so a voice following the wrong key fails the check.
    rig.event (juce::MidiMessage::noteOn (2, 60, 0.8f));
    rig.event (juce::MidiMessage::channelPressureChange (2, 40));
    rig.event (juce::MidiMessage::noteOn (3, 64, 0.8f));
    rig.event (juce::MidiMessage::channelPressureChange (3, 120));

    int checked60 = 0, checked64 = 0, checkedOctave = 0;
    // 1500 blocks of 32 samples make one second; looking after every block catches the short
    // arpeggio notes while they are held.
    for (int block = 0; block < 1500; ++block)
    {
        rig.render (32);
        for (int v = 0; v < osmira::synth::Synth::numVoices; ++v)
        {
            auto& voice = rig.synth.getLayerVoice (v);
            const auto pressure = voice.getModulationSource().getPressureInput();
            const auto note = voice.getCurrentlyPlayingNote();
            checkedOctave += voice.isKeyDown() && (note == 72 || note == 76) ? 1 : 0;
            // Note 72 is key 60 an octave up, so it must carry the pressure of key 60; likewise 76
            // and 64. Voices whose key is up are passed over.
            if ((note == 60 || note == 72) && voice.isKeyDown())
            {
                EXPECT_NEAR (pressure, juce::MPEValue::from7BitInt (40).asUnsignedFloat(), 1.0e-6f);
                ++checked60;
            }
            else if ((note == 64 || note == 76) && voice.isKeyDown())
            {
                EXPECT_NEAR (pressure, juce::MPEValue::from7BitInt (120).asUnsignedFloat(), 1.0e-6f);
                ++checked64;
            }
        }
    }
    // These counts keep the test from passing without having compared anything; they count voices
    // per block, not notes.
    EXPECT_GT (checked60, 10);
    EXPECT_GT (checked64, 10);
    EXPECT_GT (checkedOctave, 10);
}

TEST (VoiceExpression, RandomExpressionKeepsTheLayerHealthy)
{
    for (const bool mpe : { false, true })
    {
        LayerRig rig;
        rig.instanceSettings.setProperty ("enableMpe", mpe, nullptr);
        rig.set ("WheelModFilter", 1.0f);
        rig.set ("WheelModFreq1", 1.0f);
        rig.set ("LfoTriangle", 1.0f);
        rig.set ("ADAFilterCutoff", 1.0f);
        rig.set ("PDAFilterCutoff", 1.0f);

        // Fixed seeds, one per mode, make a failing run repeatable with the same standard library.
        // Adding or removing a draw changes all the events after it.
        std::mt19937 random (mpe ? 7 : 11);
        const auto pick = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

        std::vector<float> out;
        for (int block = 0; block < 600; ++block)
        {
            const auto channel = pick (1, 16);
            switch (pick (0, 6))
            {
                // Velocity starts at 1 because MIDI reads a note-on with velocity 0 as a note-off.
                case 0: rig.event (juce::MidiMessage::noteOn (channel, pick (24, 96), (juce::uint8) pick (1, 127))); break;
                case 1: rig.event (juce::MidiMessage::noteOff (channel, pick (24, 96))); break;
                case 2: rig.event (juce::MidiMessage::pitchWheel (channel, pick (0, 16383))); break;
                case 3: rig.event (juce::MidiMessage::channelPressureChange (channel, pick (0, 127))); break;
                case 4: rig.event (juce::MidiMessage::aftertouchChange (channel, pick (24, 96), pick (0, 127))); break;
                case 5: rig.event (juce::MidiMessage::controllerEvent (channel, 74, pick (0, 127))); break;
                default: rig.controller (1, pick (0, 127)); break;
            }
            const auto x = rig.render (32);
            // Collects 600 x 32 = 19200 samples, so the checks below judge the whole run.
            out.insert (out.end(), x.begin(), x.end());
        }

        EXPECT_TRUE (osmira::test::isHealthy (out)) << "MPE " << mpe;
        // Silence would pass the health check, so the output must also be audible.
        EXPECT_GT (osmira::test::rms (out), 1.0e-3) << "MPE " << mpe;
    }
}
