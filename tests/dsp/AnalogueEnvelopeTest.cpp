/*
 * Checks the timing of the Vca, Rev3VcfEnv and Rev12VcfEnv envelopes by counting the samples they
 * spend in named segments. samplesIn steps an envelope until it leaves those segments, and the
 * count is compared with a closed formula: a straight slope for linear parts, exponentialSamples
 * for curved ones. The timed tests call prepare with the sample rate before they start an
 * envelope, and the parameterised ones repeat at two rates. Successive samplesIn calls continue
 * from where the last one stopped, so their order follows the course of the envelope.
 */
#include "dsp/Rev12VcfEnv.h"
#include "dsp/Rev3VcfEnv.h"
#include "dsp/Vca.h"
#include "dsp/Vintage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace osmira::dsp;

namespace
{
/** Samples until the envelope leaves the given segment (a bounded count). */
int samplesIn (AnalogueEnvelope& env, std::initializer_list<AnalogueEnvelope::Segment> segments, int limit = 10'000'000)
{
    // The segment is tested before each step: an envelope already outside gives 0, and the step
    // that leaves the segment is counted. An envelope that stays inside returns the limit, which
    // then fails the caller's comparison.
    int n = 0;
    const auto inside = [&] { return std::find (segments.begin(), segments.end(), env.getSegment()) != segments.end(); };
    while (inside() && n < limit)
    {
        env.next();
        ++n;
    }
    return n;
}

/** Samples an exponential segment takes from level a to level b when it aims at target (RC law). */
double exponentialSamples (double n, double overshoot, double from, double to, double target)
{
    // Here n is the time of the full run from 0 to 1 aimed at 1 + overshoot: the two logarithms
    // are then equal and the result is n. Both levels must lie on the same side of the target, or
    // the logarithm has no real value.
    return n * std::log ((from - target) / (to - target)) / std::log ((1.0 + overshoot) / overshoot);
}

using Seg = AnalogueEnvelope::Segment;
constexpr float amplifierDecayAt61 = 0.135f; // seconds: halfway between 0.12 s (59) and 0.15 s (63)
constexpr float filterAttackAt53 = 0.085f;   // halfway between 0.07 s (51) and 0.1 s (55)
} // namespace

class EnvelopeAtRate : public ::testing::TestWithParam<float>
{
};

TEST_P (EnvelopeAtRate, MinimumAttackReachesFullLevelInOneMillisecond)
{
    const auto rate = GetParam();
    // No setter is called: an attack left at its initial 0 must still have its slope after prepare.
    Vca vca (0);
    vca.prepare (rate);
    vca.startAttack();

    const auto n = samplesIn (vca, { Seg::attackExponential });
    // One millisecond is 48 samples at 48000 Hz and 96 at 96000 Hz; one sample of tolerance covers
    // rounding to whole steps.
    EXPECT_NEAR (n, 0.001f * rate, 1.0f);
    EXPECT_EQ (vca.getLevel(), 1.0f);
}

TEST_P (EnvelopeAtRate, FastReleaseTakesSevenAndAHalfMilliseconds)
{
    const auto rate = GetParam();
    Vca vca (0);
    vca.prepare (rate);
    vca.setSustain (1.0f);
    vca.startAttack();
    // Naming all three segments lets the count run through attack and decay in one call, up to the
    // sustain segment.
    samplesIn (vca, { Seg::attackExponential, Seg::decayLinear, Seg::decayExponential });
    ASSERT_EQ (vca.getLevel(), 1.0f);

    vca.startFastRelease();
    EXPECT_NEAR (samplesIn (vca, { Seg::fastRelease }), 0.0075f * rate, 1.0f);
    EXPECT_TRUE (vca.isIdle());
}

TEST_P (EnvelopeAtRate, AmplifierDecayAndReleaseFollowTheirCurveTimes)
{
    const double rate = GetParam();
    const auto n = amplifierDecayAt61 * rate;
    constexpr double overshoot = 0.0701584;

    Vca vca (0);
    vca.prepare (static_cast<float> (rate));
    vca.setDecay (61.0f / 127.0f);
    vca.setRelease (61.0f / 127.0f);
    // The knob reaches full sustain at 120 of 127, so half of that position gives 0.5.
    vca.setSustain (0.5f * 120.0f / 127.0f); // sustain 0.5
    vca.startAttack();
    samplesIn (vca, { Seg::attackExponential });

    // Decay from 1 to 0.5: linear to 0.5 + 0.5 x 0.299, then exponential toward 0.5 - overshoot.
    const auto decay = samplesIn (vca, { Seg::decayLinear, Seg::decayExponential });
    const auto threshold = 0.5 + 0.5 * 0.299;
    // The linear part falls by 0.5, the whole distance to sustain, in (1 - 0.085) n samples, but
    // stops at the threshold 0.6495. At 48000 Hz n is 6480, so 0.3505 / (0.5 / 5929.2) makes about
    // 4156 samples; the exponential part is added to that.
    const auto expectedDecay = (1.0 - threshold) / (0.5 / ((1.0 - 0.085) * n)) + exponentialSamples (n, overshoot, threshold, 0.5, 0.5 - overshoot);
    EXPECT_NEAR (decay, expectedDecay, 0.01 * expectedDecay);
    EXPECT_NEAR (vca.getLevel(), 0.5f, 1.0e-4f);

    // Release from 0.5: linear for (1 - 0.299)(1 - 0.085) N samples to 0.1495, then exponential to 0.
    vca.startRelease();
    const auto linear = samplesIn (vca, { Seg::releaseLinear });
    EXPECT_NEAR (linear, (1.0 - 0.299) * (1.0 - 0.085) * n, 2.0);
    EXPECT_NEAR (vca.getLevel(), 0.1495f, 1.0e-4f);
    const auto exponential = samplesIn (vca, { Seg::releaseExponential });
    EXPECT_NEAR (exponential, exponentialSamples (n, overshoot, 0.1495, 0.0, -overshoot), 2.0);
    EXPECT_TRUE (vca.isIdle());
}

TEST_P (EnvelopeAtRate, FilterEnvelopeAttacksLinearlyThenExponentially)
{
    const double rate = GetParam();
    const auto n = filterAttackAt53 * rate;

    // threshold is the level at which the linear part hands over, linearFraction shortens n for
    // its slope, and overshoot puts the exponential target at 1 + overshoot. At 48000 Hz n is
    // 4080, so the linear part takes 0.504 x 0.716 x 4080, about 1472 samples, for rev3 and about
    // 2312 for rev12.
    struct Case { AnalogueEnvelope* env; double threshold, linearFraction, overshoot; };
    Rev3VcfEnv rev3 (0);
    Rev12VcfEnv rev12 (0);
    for (const auto& c : { Case { &rev3, 0.504, 0.284, 0.0951626 }, Case { &rev12, 0.649, 0.127, 0.6027114 } })
    {
        c.env->prepare (static_cast<float> (rate));
        c.env->setAttack (53.0f / 127.0f);
        c.env->startAttack();

        const auto linear = samplesIn (*c.env, { Seg::attackLinear });
        EXPECT_NEAR (linear, c.threshold * (1.0 - c.linearFraction) * n, 1.0);
        const auto exponential = samplesIn (*c.env, { Seg::attackExponential });
        EXPECT_NEAR (exponential, exponentialSamples (n, c.overshoot, c.threshold, 1.0, 1.0 + c.overshoot), 1.0);
    }
}

// With two rates, a duration fixed in samples instead of seconds would fail at one of them.
INSTANTIATE_TEST_SUITE_P (TwoRates, EnvelopeAtRate, ::testing::Values (48000.0f, 96000.0f));

TEST (AnalogueEnvelope, Rev12ReleaseIsLinearToZero)
{
    Rev12VcfEnv env (0);
    env.prepare (48000.0f);
    env.setRelease (61.0f / 127.0f); // filter decay curve: 0.12 + (0.18 - 0.12) / 2 = 0.15 s
    env.setSustain (1.0f);
    env.startAttack();
    samplesIn (env, { Seg::attackLinear, Seg::attackExponential, Seg::decayLinear, Seg::decayExponential });
    env.startRelease();
    EXPECT_EQ (env.getState(), 6);
    // 0.619 x 0.15 x 48000 is about 4457 samples. The envelope must be idle right after them, with
    // no exponential tail as in the Vca.
    EXPECT_NEAR (samplesIn (env, { Seg::releaseLinear }), (1.0 - 0.381) * 0.15 * 48000.0, 2.0);
    EXPECT_TRUE (env.isIdle());
}

TEST (AnalogueEnvelope, SustainAtTheTopOfTheKnobIsFullAndDecayEndsAtOnce)
{
    Vca vca (0);
    vca.prepare (48000.0f);
    vca.setSustain (120.0f / 127.0f);
    EXPECT_EQ (vca.getSustainLevel(), 1.0f);
    vca.startAttack();
    samplesIn (vca, { Seg::attackExponential });
    // With sustain at 1 the decay has no distance to cover, so a single step must carry it past
    // the linear segment.
    vca.next();
    EXPECT_EQ (vca.getSegment(), Seg::decayExponential);
}

TEST (AnalogueEnvelope, IdleReleaseStaysIdleAndCutOffKeepsTheLevelForOneStep)
{
    Rev3VcfEnv env (0);
    env.prepare (48000.0f);
    // Releasing an idle envelope must not start a segment, or a silent voice would count as busy.
    env.startRelease();
    EXPECT_TRUE (env.isIdle());

    env.setAttack (0.5f);
    env.startAttack();
    for (int i = 0; i < 1000; ++i)
        env.next();
    const auto level = env.getLevel();
    ASSERT_GT (level, 0.0f);
    env.stop();
    EXPECT_EQ (env.getLevel(), level);
    EXPECT_EQ (env.next(), 0.0f);
}

TEST (AnalogueEnvelope, StatesNumberAsEachMemberDefines)
{
    Vca vca (0);
    Rev3VcfEnv rev3 (0);
    // The same number means different segments: 5 is the linear release in the Vca but sustain in
    // the Rev3 envelope, and fast release is 7 in one and 8 in the other. A state number must
    // therefore go back to the type it came from.
    vca.setState (5);
    rev3.setState (5);
    EXPECT_EQ (vca.getSegment(), Seg::releaseLinear);
    EXPECT_EQ (rev3.getSegment(), Seg::sustain);
    vca.setState (7);
    rev3.setState (8);
    EXPECT_EQ (vca.getSegment(), Seg::fastRelease);
    EXPECT_EQ (rev3.getSegment(), Seg::fastRelease);
    vca.setState (1);
    EXPECT_EQ (vca.getSegment(), Seg::attackExponential);
}

TEST (AnalogueEnvelope, VintageShiftsTimesOfOtherVoicesOnly)
{
    Vintage vintage;
    Vca reference (0), varied (9);
    for (auto* vca : { &reference, &varied })
    {
        vca->setVintage (&vintage);
        vca->prepare (48000.0f);
        vca->setAttack (61.0f / 127.0f);
    }

    // The attack was set before this update, so the new times depend on the envelopes being
    // registered and recomputing here.
    vintage.update (1.0f, false); // listeners recompute their coefficients
    int samples[2] {};
    int index = 0;
    for (auto* vca : { &reference, &varied })
    {
        vca->startAttack();
        samples[index++] = samplesIn (*vca, { Seg::attackExponential });
    }

    // Voice 0: the amplifier attack curve at 61 (0.1825 s); voice 9: at 127 x (61/127 + 0.2 x 0.5 x 0.9375).
    EXPECT_NEAR (samples[0], 0.1825 * 48000.0, 0.001 * 0.1825 * 48000.0);
    // The knob of voice 9 moves from 61 to 61 + 127 x 0.09375, about 72.9, which lengthens the
    // attack; voice 0 stays on the plain curve.
    EXPECT_GT (samples[1], samples[0]);

    reference.setVintage (nullptr);
    varied.setVintage (nullptr);
}
