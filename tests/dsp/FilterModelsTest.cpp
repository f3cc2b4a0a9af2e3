/*
 * Puts both filter models through one set of typed checks, then pins down three details of
 * Rev12Filter alone. The usual path is that setUp prepares a fresh filter and starts a note, run
 * sends a click or test signal through it in 32-sample blocks, and the output or the filter's own
 * state is measured. Expected frequencies rest on controlFor, which turns a wanted cutoff into a
 * knob position with the constants of the model under test.
 */
#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"

#include "AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace osmira::dsp;

namespace
{
constexpr int blockSize = 32;

// Before any limits, the cutoff is scale * 2^(range * (control - 1)): scale is the frequency in Hz
// at control 1, range the number of octaves down to control 0.
struct ModelConstants
{
    float scale, range;
};
constexpr ModelConstants rev12Constants { 12735.0f, 10.474f };
constexpr ModelConstants rev3Constants { 13300.0f, 10.566f };

/** The cutoff control that gives a nominal cutoff of hz (no modulation, key factor 1). */
float controlFor (float hz, ModelConstants m)
{
    // Solves the cutoff formula for the control. With rev12Constants, 1000 Hz gives log2 (1000 /
    // 12735), about -3.67, and over 10.474 about -0.35, so the control is about 0.65.
    return 1.0f + std::log2 (hz / m.scale) / m.range;
}

// The defaults leave the cutoff to the knob alone: note 36 has key factor 1, and tracking and
// envelope amount are 0. A test that needs the envelope raises its amount after this call.
template <typename Filter>
void setUp (Filter& filter, float rate, float cutoffControl, float resonance, int trackingNote = 36, float tracking = 0.0f)
{
    filter.prepare (rate, blockSize);
    filter.setCutoff (cutoffControl);
    filter.setResonance (resonance);
    filter.setKeyTracking (trackingNote, tracking);
    filter.setEnvelopeAmount (0.0f);
    filter.startNote (trackingNote, false);
}

/** Runs the filter over input (processed in voice-sized blocks) and returns its output. */
template <typename Filter>
std::vector<float> run (Filter& filter, std::vector<float> input)
{
    // Filters its own copy in place, in whole blocks only. Samples after the last whole block come
    // back as they went in: 11025 samples make 344 blocks and leave 17.
    for (size_t start = 0; start + blockSize <= input.size(); start += blockSize)
        filter.process (input.data() + start, blockSize, 0);
    return input;
}

/** A click to wake a resonance, then silence. */
std::vector<float> impulse (size_t numSamples)
{
    std::vector<float> x (numSamples, 0.0f);
    for (size_t i = 0; i < 8; ++i)
        x[i] = 1.0f;
    return x;
}

// Runs for one second and measures only the second half, once the click and the onset are over. An
// RMS level under 0.01 counts as silence and returns exactly 0.0, so callers can test for
// equality.
template <typename Filter>
double selfOscillationFrequency (float rate, float nominalHz, ModelConstants m, float resonance, int trackingNote = 36, float tracking = 0.0f)
{
    Filter filter (0);
    setUp (filter, rate, controlFor (nominalHz, m), resonance, trackingNote, tracking);
    const auto out = run (filter, impulse (static_cast<size_t> (rate)));
    const auto tail = osmira::test::slice (out, out.size() / 2, out.size());
    return osmira::test::rms (tail) < 0.01 ? 0.0 : osmira::test::measureFrequency (tail, rate);
}
} // namespace

template <typename Filter>
class FilterModel : public ::testing::Test
{
public:
    // A type other than Rev12Filter gets the Rev 3 values here and in name(), so a third model in
    // Models needs its own branch.
    static ModelConstants constants() { return std::is_same_v<Filter, Rev12Filter> ? rev12Constants : rev3Constants; }
    static const char* name() { return std::is_same_v<Filter, Rev12Filter> ? "Rev 1/2" : "Rev 3"; }
};

using Models = ::testing::Types<Rev12Filter, Rev3Filter>;
TYPED_TEST_SUITE (FilterModel, Models);

TYPED_TEST (FilterModel, SelfOscillatesNearTheNominalCutoffAtFullResonance)
{
    for (float rate : { 48000.0f, 96000.0f })
    {
        for (float hz : { 250.0f, 500.0f, 1000.0f, 2000.0f })
        {
            const auto f = selfOscillationFrequency<TypeParam> (rate, hz, this->constants(), 1.0f);
            std::printf ("%s at %.0f kHz: self-oscillation at a nominal %.0f Hz: %.1f Hz (%+.1f %%)\n",
                         this->name(), rate / 1000.0f, hz, f, 100.0 * (f / hz - 1.0));
            EXPECT_NEAR (f, hz, 0.05 * hz) << this->name() << " " << hz << " Hz at " << rate;
        }
    }
}

TYPED_TEST (FilterModel, DoesNotSelfOscillateAtHalfResonance)
{
    for (float hz : { 250.0f, 1000.0f, 2000.0f })
        EXPECT_EQ (selfOscillationFrequency<TypeParam> (48000.0f, hz, this->constants(), 0.5f), 0.0) << hz;
}

TYPED_TEST (FilterModel, KeyTrackingDoublesTheFrequencyAnOctaveUp)
{
    const auto base = selfOscillationFrequency<TypeParam> (48000.0f, 500.0f, this->constants(), 1.0f, 36, 1.0f);
    const auto octaveUp = selfOscillationFrequency<TypeParam> (48000.0f, 500.0f, this->constants(), 1.0f, 48, 1.0f);
    ASSERT_GT (base, 0.0);
    EXPECT_NEAR (octaveUp / base, 2.0, 0.06);
}

TYPED_TEST (FilterModel, StaysBoundedAndFiniteAtEverySampleRate)
{
    // The fixed seed repeats the same noise on each run. All cases share the generator, so adding
    // or reordering one changes the input of those after it.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> loud (-4.0f, 4.0f);

    // 16 and 8 kHz: standalone devices; the Rev 1/2 angle must be limited there as Rev 3's is.
    for (float rate : { 8000.0f, 16000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        for (float cutoff : { 0.0f, 0.5f, 1.0f })
        {
            TypeParam filter (3);
            setUp (filter, rate, cutoff, 1.0f, 96, 1.0f); // tracked four octaves up, full resonance
            filter.setEnvelopeAmount (1.0f);
            filter.getEnvelope().setSustain (1.0f);

            std::vector<float> input (static_cast<size_t> (rate / 2));
            for (auto& v : input)
                v = loud (random);
            const auto out = run (filter, input);

            EXPECT_TRUE (osmira::test::isHealthy (out)) << rate << " " << cutoff;
            EXPECT_LT (osmira::test::peak (out), 4.0f) << rate << " " << cutoff;
        }
    }
}

TYPED_TEST (FilterModel, AnOpenFilterPassesASineCleanlyAtLowDeviceRates)
{
    // Tracked above the top of the knob, the cutoff asks for about 12 kHz: beyond the Nyquist frequency
    // of an 8 or 16 kHz device. The warped angle must stay limited, or the ladder turns to noise.
    for (float rate : { 8000.0f, 16000.0f })
    {
        TypeParam filter (0);
        // Note 42 is half an octave above 36: for Rev 1/2, the knob's top of 8533 Hz times
        // 2^(6/12) gives about 12.07 kHz.
        setUp (filter, rate, 1.0f, 0.0f, 42, 1.0f);
        std::vector<float> sine (static_cast<size_t> (rate));
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.5f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 200.0 * static_cast<double> (i) / rate));

        const auto out = osmira::test::slice (run (filter, sine), static_cast<size_t> (rate / 10), sine.size());
        const auto level = osmira::test::rms (out);
        // A silent output would make the ratio below meaningless. Its limit of 1.3 asks that the
        // sine hold about 85 % of the output's power (1.3 squared over 2).
        ASSERT_GT (level, 0.001) << rate;
        // A clean sine's amplitude is sqrt 2 times its RMS level.
        EXPECT_GT (osmira::test::magnitudeAt (out, rate, 200.0) / level, 1.3) << rate;
    }
}

TYPED_TEST (FilterModel, SilenceDecaysToExactZeroWithoutDenormals)
{
    TypeParam filter (0);
    setUp (filter, 48000.0f, 0.3f, 0.3f);
    auto out = run (filter, impulse (48000 * 4));
    EXPECT_TRUE (osmira::test::isHealthy (out));
    EXPECT_EQ (filter.getStages().s4, 0.0f);
}

TYPED_TEST (FilterModel, IdleClearsOnlyANonResonatingFilter)
{
    TypeParam ringing (0), quiet (0);
    setUp (ringing, 48000.0f, 0.5f, 1.0f);
    setUp (quiet, 48000.0f, 0.5f, 0.2f);
    run (ringing, impulse (4800));
    // Ends 56 samples after the click, too soon for the stages to decay to exact zero, so the zero
    // checked below comes from idle.
    run (quiet, impulse (64));

    ringing.idle (blockSize);
    quiet.idle (blockSize);
    EXPECT_FALSE (ringing.isCleared());
    EXPECT_NE (ringing.getStages().s4, 0.0f);
    EXPECT_TRUE (quiet.isCleared());
    EXPECT_EQ (quiet.getStages().s4, 0.0f);
}

TEST (Rev12Filter, BaseCutoffAtTheControlEnds)
{
    // The control has no further effect above 120/127: 12735 x 2^(-10.474 x 7/127) is about 8535
    // Hz, within the 0.2 % allowed around 8533.
    for (auto [control, expected] : { std::pair { 0.0f, 20.0f }, std::pair { 120.0f / 127.0f, 8533.0f }, std::pair { 1.0f, 8533.0f } })
    {
        Rev12Filter filter (0);
        setUp (filter, 48000.0f, control, 0.0f);
        run (filter, std::vector<float> (4800, 0.0f));
        EXPECT_NEAR (filter.getCutoff(), expected, 0.002f * expected) << control;
    }

    // Without the 20 Hz floor the bottom of the knob would be 12735 x 2^-10.474, about 8.95 Hz.
    EXPECT_NEAR (12735.0 * std::exp2 (-10.474), 8.95, 0.01);
}

TEST (Rev12Filter, KeyFactorDoublesPerOctaveOfTracking)
{
    Rev12Filter filter (0);
    filter.setKeyTracking (48, 1.0f);
    EXPECT_FLOAT_EQ (filter.getKeyFactor(), 2.0f);
    filter.setKeyTracking (36, 0.7f);
    EXPECT_FLOAT_EQ (filter.getKeyFactor(), 1.0f);
}

TEST (Rev12Filter, QCompensationGainFollowsItsTableAndClampsTheSetting)
{
    Rev12Filter filter (0);
    filter.prepare (48000.0f, blockSize);
    filter.setResonance (0.5f);

    std::vector<float> block (blockSize, 0.0f);
    // Settings outside 0 to 7 act as the nearer end: 99 gives the gain of 7, and -4 that of 0. The
    // gain must arrive within the single block processed after each change.
    for (auto [setting, expected] : { std::pair { 0, 1.0f }, std::pair { 1, 1.0f }, std::pair { 7, 1.63f }, std::pair { 99, 1.63f }, std::pair { -4, 1.0f } })
    {
        filter.setQCompensation (setting);
        filter.process (block.data(), blockSize, 0);
        EXPECT_NEAR (filter.getQCompensationGain(), expected, 1.0e-5f) << setting;
    }
}
