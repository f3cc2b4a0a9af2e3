#include "dsp/VoiceOscillator.h"
#include "dsp/Vintage.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using osmira::dsp::VoiceOscillator;

namespace
{
constexpr int oscillatorBlockSize = 32;

/** Renders numSamples of an oscillator (and, when given, of the sync master first, as the voice does). */
std::vector<float> render (VoiceOscillator& osc, int numSamples, VoiceOscillator* master = nullptr)
{
    std::vector<float> out;
    out.reserve (static_cast<size_t> (numSamples));
    for (int done = 0; done < numSamples; done += oscillatorBlockSize)
    {
        if (master != nullptr)
            master->process (0, oscillatorBlockSize);
        osc.process (0, oscillatorBlockSize);
        out.insert (out.end(), osc.getOutput(), osc.getOutput() + oscillatorBlockSize);
    }
    return out;
}

VoiceOscillator makeSaw (int oscillatorIndex, int voiceIndex, float sampleRate, float note)
{
    VoiceOscillator osc (oscillatorIndex, voiceIndex);
    osc.prepare (sampleRate, oscillatorBlockSize);
    osc.setPitch (note);
    osc.setFrequencyValue (0.5f);
    return osc;
}

/** The frequency the oscillator should play for a tracked note at knob centre. */
double expectedFrequency (double note, double detune)
{
    const auto stretched = note + 2.0 * std::pow (note / 127.0 - 0.5, 2.0);
    return 440.0 * std::exp2 ((stretched + detune - 69.0) / 12.0);
}
} // namespace

TEST (VoiceOscillator, PlaysItsVoicesDetunedPitch)
{
    struct Case { int oscillator, voice; float note; double detune; };
    const Case cases[] {
        { 0, 0, 69.0f, 0.034 }, { 1, 0, 69.0f, -0.038 }, { 0, 3, 69.0f, 0.048 }, { 1, 8, 57.0f, 0.047 }, { 0, 6, 81.0f, -0.05 },
    };

    for (const auto& c : cases)
    {
        auto osc = makeSaw (c.oscillator, c.voice, 48000.0f, c.note);
        const auto x = render (osc, 96000);
        // Within 0.05 Hz, or the 2e-4 relative accuracy of the fast power of two at higher pitches.
        const auto expected = expectedFrequency (c.note, c.detune);
        EXPECT_NEAR (osmira::test::measureFrequency (x, 48000.0), expected, std::max (0.05, 2.0e-4 * expected))
            << "oscillator " << c.oscillator << " voice " << c.voice;
    }

    // The reference voice's oscillator 1 at note 69: 440 x 2^((0.0037 + 0.034) / 12), about 440.96 Hz.
    EXPECT_NEAR (expectedFrequency (69.0, 0.034), 440.96, 0.005);
}

TEST (VoiceOscillator, KeyboardStretchRaisesBothEndsByHalfASemitone)
{
    VoiceOscillator osc (0, 0);
    osc.setPitch (0.0f);
    EXPECT_NEAR (osc.getPitch(), 0.5f, 1.0e-6f);
    osc.setPitch (127.0f);
    EXPECT_NEAR (osc.getPitch(), 127.5f, 1.0e-4f);
    osc.setPitch (63.5f);
    EXPECT_NEAR (osc.getPitch(), 63.5f, 1.0e-6f);
}

TEST (VoiceOscillator, FrequencyIsClampedAndRolledOffAtTheTop)
{
    auto osc = makeSaw (0, 0, 96000.0f, 127.0f);
    osc.setFrequencyValue (1.0f); // two octaves above note 127
    render (osc, oscillatorBlockSize);
    EXPECT_EQ (osc.getFrequency(), VoiceOscillator::maximumFrequency);

    EXPECT_NEAR (VoiceOscillator::getRollOff (11500.0f), 1.0f - std::sin (1.5707963 * 65535.0 / 65536.0), 1.0e-6);
    EXPECT_EQ (VoiceOscillator::getRollOff (0.0f), 1.0f);
    EXPECT_GT (VoiceOscillator::getRollOff (1000.0f), VoiceOscillator::getRollOff (5000.0f));
}

TEST (VoiceOscillator, UntrackedKnobMovesInSemitonesAndIgnoresTheKey)
{
    // k = round(107 v); base = 12 + k + 1 semitones: k = 56 gives note 69 (plus detune).
    for (float note : { 30.0f, 90.0f })
    {
        auto osc = makeSaw (1, 0, 48000.0f, note);
        osc.setKeyboardTracking (false);
        osc.setFrequencyValue (56.0f / 107.0f);
        const auto x = render (osc, 48000);
        EXPECT_NEAR (osmira::test::measureFrequency (x, 48000.0), 440.0 * std::exp2 (-0.038 / 12.0), 0.05) << note;
    }

    // Low-frequency mode squeezes the lowest 48 steps: k = 0 gives -79 + 32 semitones.
    auto lfo = makeSaw (1, 0, 48000.0f, 60.0f);
    lfo.setKeyboardTracking (false);
    lfo.setLowFrequency (true);
    lfo.setFrequencyValue (0.0f);
    render (lfo, oscillatorBlockSize);
    EXPECT_NEAR (lfo.getFrequency(), 440.0 * std::exp2 ((-47.0 - 0.038 - 69.0) / 12.0), 1.0e-4);
}

TEST (VoiceOscillator, SawAliasesStayFarBelowItsFundamental)
{
    constexpr double rate = 48000.0;
    auto osc = makeSaw (0, 0, static_cast<float> (rate), 107.0f); // about 4 kHz
    const auto x = osmira::test::slice (render (osc, 48000), 4800, 48000);
    const auto f0 = osmira::test::measureFrequency (x, rate);
    ASSERT_NEAR (f0, 4000.0, 100.0);

    const auto fundamental = osmira::test::magnitudeAt (x, rate, f0);
    double strongest = 0.0, strongestAudible = 0.0, strongestBelow16k = 0.0, strongestBelowFundamental = 0.0;
    for (int harmonic = 2; harmonic * f0 < 8.0 * rate; ++harmonic)
    {
        if (harmonic * f0 <= rate / 2.0)
            continue;
        const auto folded = std::fmod (harmonic * f0, rate);
        const auto alias = folded > rate / 2.0 ? rate - folded : folded;
        const auto level = osmira::test::magnitudeAt (x, rate, alias) / fundamental;
        strongest = std::max (strongest, level);
        if (alias < 20000.0)
            strongestAudible = std::max (strongestAudible, level);
        if (alias < 16000.0)
            strongestBelow16k = std::max (strongestBelow16k, level);
        if (alias < f0)
            strongestBelowFundamental = std::max (strongestBelowFundamental, level);
    }

    using osmira::test::toDecibels;
    std::printf ("aliases of a %.1f Hz saw at 48 kHz, strongest relative to the fundamental: %.1f dB overall, "
                 "%.1f dB below 20 kHz, %.1f dB below 16 kHz, %.1f dB below the fundamental\n",
                 f0, toDecibels (strongest), toDecibels (strongestAudible), toDecibels (strongestBelow16k), toDecibels (strongestBelowFundamental));

    // Two-sample PolyBLEP leaves the first fold-overs, just below Nyquist, at about the level of the
    // harmonic they come from (about -23 dB, a naive saw's would be -16 dB); further down they fall fast.
    EXPECT_LT (toDecibels (strongest), -20.0);
    EXPECT_LT (toDecibels (strongestBelow16k), -30.0);
    EXPECT_LT (toDecibels (strongestBelowFundamental), -60.0);
}

TEST (VoiceOscillator, HardSyncFollowsTheMasterAtAnyRatioInRealTime)
{
    constexpr float rate = 48000.0f;
    VoiceOscillator master (1, 0), slave (0, 0);
    master.prepare (rate, oscillatorBlockSize);
    slave.prepare (rate, oscillatorBlockSize);
    slave.setSyncSource (master.getPhaseRecord());
    slave.setSync (true);

    // Ordinary sync: the slave (2.52 times the master's frequency) restarts with every master cycle, so
    // the result only holds harmonics of the master and nothing at the slave's own frequency.
    master.setPitch (57.0f);
    slave.setPitch (73.0f);
    const auto synced = osmira::test::slice (render (slave, 48000, &master), 4800, 48000);
    const auto masterHz = expectedFrequency (57.0, -0.038);
    const auto slaveHz = expectedFrequency (73.0, 0.034);
    const auto harmonics = osmira::test::magnitudeAt (synced, rate, 2.0 * masterHz) + osmira::test::magnitudeAt (synced, rate, 3.0 * masterHz);
    EXPECT_LT (osmira::test::magnitudeAt (synced, rate, slaveHz), 0.01 * harmonics);
    EXPECT_LT (osmira::test::magnitudeAt (synced, rate, 1.5 * masterHz), 0.01 * harmonics);

    // Extreme ratio: a sub-audio master in low-frequency mode with its lowest setting and a large
    // downward bend, the slave at its top. The wrap must be constant-time, never a loop per cycle.
    master.setKeyboardTracking (false);
    master.setLowFrequency (true);
    master.setFrequencyValue (0.0f);
    master.setBend (-96.0f);
    slave.setPitch (127.0f);
    slave.setFrequencyValue (1.0f);

    const auto start = std::chrono::steady_clock::now();
    const auto extreme = render (slave, 48000, &master);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE (osmira::test::isHealthy (extreme));
    EXPECT_LE (osmira::test::peak (extreme), 2.5f);
    EXPECT_LT (seconds, 0.5); // one second of audio, far below real time even in a debug build
}

TEST (VoiceOscillator, SquareOffContributesNothingAndPulseWidthFollowsTheVoiceLimits)
{
    VoiceOscillator osc (0, 8);
    osc.setPulseWidth (0.0f);
    EXPECT_EQ (osc.getPulseWidthMinimum(), 0.0005f);
    EXPECT_EQ (osc.getPulseWidthMaximum(), 0.996f);

    auto sawOnly = makeSaw (0, 2, 48000.0f, 60.0f);
    sawOnly.setSawtooth (false);
    const auto silent = render (sawOnly, 4800);
    EXPECT_EQ (osmira::test::peak (silent), 0.0f);

    // A 50 % pulse has no second harmonic.
    auto pulse = makeSaw (0, 0, 48000.0f, 57.0f);
    pulse.setSawtooth (false);
    pulse.setSquare (true);
    pulse.setPulseWidth ((0.5f - 0.0007f) / (0.991f - 0.0007f) * 120.0f / 127.0f);
    const auto x = osmira::test::slice (render (pulse, 48000), 4800, 48000);
    const auto f0 = osmira::test::measureFrequency (x, 48000.0);
    EXPECT_LT (osmira::test::magnitudeAt (x, 48000.0, 2.0 * f0), 0.01 * osmira::test::magnitudeAt (x, 48000.0, f0));
}

TEST (VoiceOscillator, VintageDetunesVoiceNineButNeverVoiceZero)
{
    osmira::dsp::Vintage vintage;
    vintage.update (1.0f, false);

    for (int voice : { 0, 9 })
    {
        auto osc = makeSaw (0, voice, 48000.0f, 69.0f);
        osc.setVintage (&vintage);
        const auto x = render (osc, 96000);
        const auto detune = voice == 0 ? 0.034 : 0.029;
        const auto variance = voice == 0 ? 0.0 : 0.3;
        EXPECT_NEAR (osmira::test::measureFrequency (x, 48000.0), expectedFrequency (69.0, detune + variance), 0.05) << voice;
    }
}
