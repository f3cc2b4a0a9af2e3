#include "dsp/NoiseGenerator.h"
#include "dsp/Vintage.h"
#include "synth/Sound.h"
#include "synth/Voice.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

using osmira::synth::Voice;
using osmira::synth::VoiceSettings;

namespace
{
constexpr int voiceBlockSize = 32;

struct CountingListener : Voice::Listener
{
    void voiceStarted (int, int, float) override { ++started; }
    void voiceReleased (int) override { ++released; }
    void voiceStopped (int) override { ++stopped; }
    int started = 0, released = 0, stopped = 0;
};

/** Lets a test start a chosen voice, as the layer's allocation does. */
struct TestSynthesiser : juce::Synthesiser
{
    using juce::Synthesiser::startVoice;
};

/** A layer in miniature: ten voices in a framework synthesiser, with noise and Vintage wired as the
    layer wires them, rendered in sub-blocks of 32 samples. */
class VoiceRig
{
public:
    explicit VoiceRig (double rate = 48000.0, int channels = 1, bool withNoise = false) : sampleRate (rate), buffer (channels, voiceBlockSize)
    {
        for (int i = 0; i < 10; ++i)
        {
            auto* voice = new Voice (i);
            voice->setVintage (&vintage);
            voice->setNoiseGenerator (withNoise ? &noise : nullptr);
            voice->setGlobalReleaseValue (&globalRelease);
            synth.addVoice (voice);
        }
        synth.addSound (sound);
        synth.setCurrentPlaybackSampleRate (rate);
        noise.prepare (voiceBlockSize);
        for (int i = 0; i < 10; ++i)
            voice (i).prepare ({ rate, static_cast<juce::uint32> (voiceBlockSize), static_cast<juce::uint32> (channels) });
    }

    Voice& voice (int i) { return *dynamic_cast<Voice*> (synth.getVoice (i)); }

    /** Applies a change to the settings of every voice (as the layer fills them each block). */
    template <typename Change>
    void configure (Change change)
    {
        for (int i = 0; i < 10; ++i)
            change (voice (i).getSettings());
    }

    void play (int voiceIndex, int note, float velocity = 0.8f)
    {
        synth.startVoice (&voice (voiceIndex), sound.get(), 1, note, velocity);
    }

    /** Renders numSamples and returns channel c of the output. */
    std::vector<float> render (int numSamples, int channel = 0)
    {
        std::vector<float> out;
        out.reserve (static_cast<size_t> (numSamples));
        juce::MidiBuffer midi;
        for (int done = 0; done < numSamples; done += voiceBlockSize)
        {
            buffer.clear();
            noise.process (voiceBlockSize);
            synth.renderNextBlock (buffer, midi, 0, voiceBlockSize);
            out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + voiceBlockSize);
        }
        return out;
    }

    double sampleRate;
    TestSynthesiser synth;
    juce::SynthesiserSound::Ptr sound { new osmira::synth::Sound (1) };
    osmira::dsp::NoiseGenerator noise;
    osmira::dsp::Vintage vintage;
    std::atomic<float> globalRelease { 1.0f };
    juce::AudioBuffer<float> buffer;
};

/** Oscillator 1's frequency for a note on a voice with its detune (the tuning law, reference 440 Hz). */
double oscillatorFrequency (double note, double detuneSemitones)
{
    const auto stretched = note + 2.0 * std::pow (note / 127.0 - 0.5, 2.0);
    return 440.0 * std::exp2 ((stretched + detuneSemitones - 69.0) / 12.0);
}

double measuredPitch (VoiceRig& rig)
{
    const auto x = rig.render (static_cast<int> (rig.sampleRate * 2));
    return osmira::test::measureFrequency (osmira::test::slice (x, x.size() / 8, x.size()), rig.sampleRate);
}

constexpr double oscillator1Detune[] { 0.034, -0.027, -0.041, 0.048, -0.023, 0.039, -0.05, 0.031, -0.046, 0.029 };
} // namespace

TEST (Voice, FirstNoteOnVoiceZeroSoundsAtItsDetunedPitch)
{
    VoiceRig rig;
    rig.play (0, 69);
    const auto f = measuredPitch (rig);
    std::printf ("note 69, voice 0, oscillator 1 saw: %.3f Hz\n", f);
    EXPECT_NEAR (f, 440.96, 0.05);
    EXPECT_NEAR (f, oscillatorFrequency (69.0, 0.034), 0.05);
}

TEST (Voice, EachOscillatorAndVoiceFollowsItsOwnDetune)
{
    struct Case { int voice; bool oscillator2; double detune; };
    for (const auto& c : { Case { 0, true, -0.038 }, Case { 3, false, 0.048 }, Case { 6, false, -0.05 }, Case { 8, true, 0.047 } })
    {
        VoiceRig rig;
        rig.configure ([&] (VoiceSettings& s) {
            s.mixerOsc1Level = c.oscillator2 ? 0.0f : 1.0f;
            s.mixerOsc2Level = c.oscillator2 ? 1.0f : 0.0f;
            s.osc2Sawtooth = 1.0f;
        });
        rig.play (c.voice, 69);
        EXPECT_NEAR (measuredPitch (rig), oscillatorFrequency (69.0, c.detune), 0.05) << c.voice << (c.oscillator2 ? " osc 2" : " osc 1");
    }
}

TEST (Voice, TransposeAndKeyboardStretchFollowTheTuningLaw)
{
    // Note 60 an octave up: the oscillators play 72 + 2 x (72/127 - 0.5)^2 = 72.0089.
    VoiceRig rig;
    rig.configure ([] (VoiceSettings& s) { s.octaveTranspose = 1.0f; });
    rig.play (0, 60);
    EXPECT_NEAR (measuredPitch (rig), 440.0 * std::exp2 ((72.0089 + 0.034 - 69.0) / 12.0), 0.05);

    VoiceRig low;
    low.play (0, 24);
    EXPECT_NEAR (measuredPitch (low), oscillatorFrequency (24.0, 0.034), 0.05);
}

TEST (Voice, PitchWheelAndMpeBendFollowTheirRanges)
{
    struct Case { int wheel; float upper, lower; bool mpe; float mpeBend; double semitones; };
    const Case cases[] {
        { 16383, 12.0f, 12.0f, false, 0.0f, 12.0 * 8191.0 / 8192.0 },
        { 0, 12.0f, 7.0f, false, 0.0f, -7.0 },
        { 8192, 12.0f, 12.0f, false, 5.0f, 0.0 },  // an MPE bend is ignored while MPE is off
        { 8192, 12.0f, 12.0f, true, 5.0f, 5.0 },
        { 12288, 2.0f, 2.0f, true, -3.0f, -2.0 }, // wheel half up (+1) plus the note's own bend
    };

    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.configure ([&] (VoiceSettings& s) {
            s.pitchBendUpper = c.upper;
            s.pitchBendLower = c.lower;
            s.mpeEnabled = c.mpe;
        });
        rig.render (voiceBlockSize); // the voice reads its bend ranges
        rig.play (0, 57);
        rig.voice (0).pitchWheelMoved (c.wheel);
        rig.voice (0).setMpePitchbend (c.mpeBend);
        EXPECT_NEAR (measuredPitch (rig), oscillatorFrequency (57.0, 0.034) * std::exp2 (c.semitones / 12.0), 0.05 + 2.0e-4 * 440.0)
            << c.wheel << " " << c.mpeBend;
    }
}

TEST (Voice, VintageDetunesVoiceNineAndNeverVoiceZero)
{
    for (bool stack : { false, true })
    {
        VoiceRig rig;
        rig.vintage.update (1.0f, stack);
        rig.play (9, 69);
        const auto nine = measuredPitch (rig);
        const auto offset = 12.0 * std::log2 (nine / oscillatorFrequency (69.0, oscillator1Detune[9]));
        std::printf ("Vintage 1.0, layer mode %s: voice 9 oscillator 1 offset %+.3f semitones\n", stack ? "Stack" : "A", offset);
        // Set A: +0.6 x 0.5; set B (Stack, Split): voice 9 repeats voice 4's -0.2.
        EXPECT_NEAR (offset, stack ? -0.12 : 0.30, 0.002);

        VoiceRig reference;
        reference.vintage.update (1.0f, stack);
        reference.play (0, 69);
        EXPECT_NEAR (measuredPitch (reference), oscillatorFrequency (69.0, oscillator1Detune[0]), 0.05);
    }
}

TEST (Voice, ReleaseEndsInSilenceAndFreesTheVoiceOnce)
{
    VoiceRig rig;
    CountingListener listener;
    rig.voice (0).addListener (&listener);
    rig.configure ([] (VoiceSettings& s) { s.amplifierRelease = 40.0f / 127.0f; });

    rig.play (0, 57);
    const auto held = rig.render (4800);
    EXPECT_GT (osmira::test::rms (held), 0.05);

    rig.voice (0).stopNote (0.5f, true);
    const auto tail = rig.render (48000);
    EXPECT_FALSE (rig.voice (0).isPlayingNote());
    EXPECT_EQ (osmira::test::peak (osmira::test::slice (tail, tail.size() - 4800, tail.size())), 0.0f);
    EXPECT_TRUE (osmira::test::isHealthy (tail));
    EXPECT_EQ (listener.started, 1);
    EXPECT_EQ (listener.released, 1);
    EXPECT_EQ (listener.stopped, 1);
    rig.voice (0).removeListener (&listener);
}

TEST (Voice, CutOffStopsWithoutARelease)
{
    VoiceRig rig;
    CountingListener listener;
    rig.voice (0).addListener (&listener);
    rig.play (0, 57);
    rig.render (320);
    rig.voice (0).stopNote (0.0f, false);
    EXPECT_FALSE (rig.voice (0).isPlayingNote());
    EXPECT_EQ (listener.released, 0);
    EXPECT_EQ (listener.stopped, 1);
    rig.voice (0).removeListener (&listener);
}

TEST (Voice, ReleaseSwitchOffGivesTheFastRelease)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        VoiceRig rig (rate);
        rig.globalRelease = 0.0f;
        rig.configure ([] (VoiceSettings& s) { s.amplifierRelease = 1.0f; }); // a long release that must not be used
        rig.play (0, 57);
        rig.render (4800);
        rig.voice (0).stopNote (0.0f, true);

        // The amplifier closes in 7.5 ms; the voice ends once the filter envelopes are down too.
        int samples = 0;
        while (rig.voice (0).getVca().getLevel() > 0.0f && samples < rate)
        {
            rig.render (voiceBlockSize);
            samples += voiceBlockSize;
        }
        EXPECT_NEAR (samples, 0.0075 * rate, voiceBlockSize) << rate;
        rig.render (voiceBlockSize * 40);
        EXPECT_FALSE (rig.voice (0).isPlayingNote());
    }
}

TEST (Voice, BothFilterModelsNoiseAndOscillatorsSound)
{
    for (float rev : { 0.0f, 1.0f })
    {
        VoiceRig rig (48000.0, 2, true);
        rig.configure ([rev] (VoiceSettings& s) {
            s.filterRev = rev;
            s.filterCutoff = 0.6f;
            s.filterResonance = 0.4f;
            s.filterEnvAmount = 0.5f;
            s.filterDecay = 0.5f;
            s.filterSustain = 0.3f;
            s.mixerOsc2Level = 1.0f;
            s.osc2Square = 1.0f;
            s.mixerNoiseLevel = 0.5f;
        });
        rig.play (0, 48);
        const auto left = rig.render (9600, 0);
        EXPECT_GT (osmira::test::rms (left), 0.02) << rev;
        EXPECT_TRUE (osmira::test::isHealthy (left)) << rev;

        // Centre pan with no spread and no layer pan: both channels carry the same signal.
        rig.play (1, 60);
        rig.render (960, 0);
        EXPECT_NEAR (rig.buffer.getSample (0, 10), rig.buffer.getSample (1, 10), 1.0e-6f);
    }

    // Noise alone (oscillator levels at 0) is heard.
    VoiceRig noisy (48000.0, 1, true);
    noisy.configure ([] (VoiceSettings& s) {
        s.mixerOsc1Level = 0.0f;
        s.mixerNoiseLevel = 1.0f;
    });
    noisy.play (0, 60);
    EXPECT_GT (osmira::test::rms (noisy.render (4800)), 0.05);
}

TEST (Voice, UnisonSpreadsPairsOfVoices)
{
    VoiceRig rig;
    rig.configure ([] (VoiceSettings& s) {
        s.controlsUnison = 1.0f;
        s.controlsPolyMode = 1.0f;
    });
    rig.render (voiceBlockSize); // every voice reads its settings

    const float expected[] { 0.0f, 0.0f, 0.25f, 0.25f, -0.416667f, -0.416667f, 0.583333f, 0.583333f, -0.75f, -0.75f };
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (rig.voice (i).getUnisonSpread(), expected[i], 1.0e-5f) << i;
}

TEST (Voice, GlideTakesItsTimePerOctaveAtAnyRate)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        VoiceRig rig (rate);
        // The glide curve gives 1 s per octave at knob position 101 + 8 x (1 - 0.669) / (1.299 - 0.669).
        const auto oneSecond = (101.0f + 8.0f * (1.0f - 0.669f) / (1.299f - 0.669f)) / 127.0f;
        rig.configure ([oneSecond] (VoiceSettings& s) { s.controlsGlide = oneSecond; });
        rig.play (0, 48);
        rig.render (voiceBlockSize);
        rig.voice (0).glideToNote (60);

        int samples = 0;
        while (rig.voice (0).getCurrentPitch() < 60.0f && samples < rate * 3)
        {
            rig.render (voiceBlockSize);
            samples += voiceBlockSize;
        }
        EXPECT_NEAR (samples / rate, 1.0, 0.002) << rate;
    }
}

TEST (Voice, VoicesStillSoundingFinishWhenMonoStarts)
{
    VoiceRig rig;
    CountingListener listener;
    rig.voice (1).addListener (&listener);
    rig.play (1, 60);
    rig.render (960);

    // Mono without unison skips voices 1 .. 9; a sounding one plays on to its end instead of freezing.
    rig.configure ([] (VoiceSettings& s) { s.controlsPolyMode = 1.0f; });
    const auto stillSounding = rig.render (960);
    EXPECT_GT (osmira::test::rms (stillSounding), 0.05);

    rig.voice (1).stopNote (0.0f, true);
    rig.render (48000);
    EXPECT_FALSE (rig.voice (1).isPlayingNote());
    EXPECT_EQ (listener.stopped, 1);
    rig.voice (1).removeListener (&listener);
}

TEST (Voice, NoNanInfinityOrDenormalUnderRandomSettings)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (double rate : { 22050.0, 44100.0, 192000.0 })
    {
        VoiceRig rig (rate, 2, true);
        for (int round = 0; round < 6; ++round)
        {
            rig.configure ([&] (VoiceSettings& s) {
                for (const auto& b : VoiceSettings::perVoiceBindings)
                    s.*(b.field) = unit (random);
                for (const auto& b : VoiceSettings::perBlockBindings)
                    s.*(b.field) = unit (random) > 0.5f ? 1.0f : 0.0f;
                s.controlsPoly = 10.0f;
                s.osc1Sync = 1.0f;
                s.polyModFreq1 = s.polyModFilter = 1.0f;
                s.osc2LowFreq = static_cast<float> (round % 2);
                s.filterResonance = 1.0f;
            });
            for (int v = 0; v < 10; ++v)
                rig.play (v, 20 + 10 * v);
            auto x = rig.render (static_cast<int> (rate / 10));
            for (int v = 0; v < 10; ++v)
                rig.voice (v).stopNote (0.3f, true);
            const auto tail = rig.render (static_cast<int> (rate / 10));
            x.insert (x.end(), tail.begin(), tail.end());
            ASSERT_TRUE (osmira::test::isHealthy (x)) << rate << " round " << round;
            EXPECT_LT (osmira::test::peak (x), 20.0f);
        }
    }
}

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*RenderBenchmark*'. Twenty voices (two layers'
    worth) hold notes through each filter model with a moving filter envelope; prints the real-time
    factor of rendering them at 48 kHz in 32-sample sub-blocks. */
TEST (Voice, DISABLED_RenderBenchmark)
{
    for (float rev : { 0.0f, 1.0f })
    {
        VoiceRig layers[2] { VoiceRig (48000.0, 2, true), VoiceRig (48000.0, 2, true) };
        for (auto& rig : layers)
        {
            rig.configure ([rev] (VoiceSettings& s) {
                s.filterRev = rev;
                s.filterCutoff = 0.6f;
                s.filterResonance = 0.6f;
                s.filterEnvAmount = 0.4f;
                s.filterDecay = 0.7f;
                s.filterSustain = 0.3f;
                s.mixerOsc2Level = 1.0f;
                s.osc2Sawtooth = 1.0f;
                s.mixerNoiseLevel = 0.2f;
            });
            for (int v = 0; v < 10; ++v)
                rig.play (v, 36 + 3 * v);
        }

        constexpr double seconds = 10.0;
        const auto start = std::chrono::steady_clock::now();
        for (auto& rig : layers)
            rig.render (static_cast<int> (48000.0 * seconds));
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        std::printf ("%s: 20 voices render at %.1f x real time\n", rev < 0.5f ? "Rev 1/2" : "Rev 3", seconds / elapsed);
    }
}

// Listeners that count sounding voices hear one stop per start: a restart (mono, legato, a stolen
// voice) ends the note they heard first, a layer reset ends a sounding note, and a voice that never
// started reports nothing.
TEST (Voice, ListenersHearOneStopPerStart)
{
    VoiceRig rig;
    CountingListener listener;
    rig.voice (0).addListener (&listener);

    rig.voice (0).stopNote (0.0f, false);
    EXPECT_EQ (listener.stopped, 0);

    rig.play (0, 57);
    rig.render (320);
    rig.voice (0).setRestartMark (true);
    rig.play (0, 60);
    EXPECT_EQ (listener.started, 2);
    EXPECT_EQ (listener.stopped, 1);

    rig.voice (0).reset();
    EXPECT_EQ (listener.stopped, 2);
    rig.voice (0).reset();
    EXPECT_EQ (listener.stopped, 2);
    rig.voice (0).removeListener (&listener);
}

TEST (Voice, VelocitySourceJumpsOnACleanStartAndRampsOnARestart)
{
    using osmira::synth::ModulationSource;
    VoiceRig rig; // 48 kHz: the velocity ramp is floor (0.0005 x 48000) = 24 samples
    auto& source = rig.voice (0).getModulationSource();

    rig.play (0, 60, 0.8f);
    EXPECT_FLOAT_EQ (source.getCurrent (ModulationSource::velocity), 0.8f);
    EXPECT_EQ (source.getCurrent (ModulationSource::releaseVelocity), 0.0f);

    rig.voice (0).stopNote (0.6f, true);
    EXPECT_FLOAT_EQ (source.getTarget (ModulationSource::releaseVelocity), 0.6f);
    rig.render (32);
    EXPECT_FLOAT_EQ (source.getCurrent (ModulationSource::releaseVelocity), 0.6f);

    // A restarted voice starts its velocity from 0 and reaches the new one over the ramp.
    rig.voice (0).setRestartMark (true);
    rig.play (0, 62, 1.0f);
    EXPECT_EQ (source.getCurrent (ModulationSource::velocity), 0.0f);
    EXPECT_EQ (source.getCurrent (ModulationSource::releaseVelocity), 0.0f);
    source.process (12);
    EXPECT_NEAR (source.getCurrent (ModulationSource::velocity), 0.5f, 1.0e-5f);
    source.process (12);
    EXPECT_EQ (source.getCurrent (ModulationSource::velocity), 1.0f);
}

// A note started on a voice whose amplifier still sounds moves its velocity from where it is over
// velocityChangeSeconds, whether the layer marked it for a restart (a key struck again, a stolen
// voice) or cut it off first (a legato note into a release); a voice that has fallen silent takes
// the new velocity at once.
TEST (Voice, ASoundingVoiceMovesToANewVelocityOverTwentyMilliseconds)
{
    using osmira::synth::ModulationSource;
    struct Case { const char* name; bool restartMark, cutOffFirst, silentFirst; float expectedAtStart; };
    const Case cases[] {
        { "restarted while sounding", true, false, false, 1.0f },
        { "cut off while sounding, then started", false, true, false, 1.0f },
        { "started after its note ended", false, false, true, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig;
        rig.configure ([] (VoiceSettings& s) { s.amplifierRelease = 0.0f; });
        auto& voice = rig.voice (0);
        auto& source = voice.getModulationSource();

        rig.play (0, 60, 1.0f);
        rig.render (4800);
        if (c.silentFirst)
        {
            voice.stopNote (0.0f, true);
            rig.render (4800);
            ASSERT_FALSE (voice.isPlayingNote());
        }
        if (c.cutOffFirst)
            voice.stopNote (1.0f, false);

        ASSERT_EQ (voice.getVca().getLevel() > Voice::silentLevel, ! c.silentFirst);
        voice.setRestartMark (c.restartMark);
        rig.play (0, 60, 0.25f);
        EXPECT_FLOAT_EQ (source.getCurrent (ModulationSource::velocity), c.expectedAtStart);

        const auto change = (int) std::floor (Voice::velocityChangeSeconds * rig.sampleRate);
        source.process (change / 2);
        EXPECT_NEAR (source.getCurrent (ModulationSource::velocity), c.silentFirst ? 0.25f : 0.625f, 1.0e-4f);
        source.process (change - change / 2);
        EXPECT_EQ (source.getCurrent (ModulationSource::velocity), 0.25f);
    }
}
