/*
 * Drives a delay, attack, decay, sustain and release envelope sample by sample or in blocks, and
 * checks its level, stage and timeline position at known sample counts. A note-on starts the
 * stages, a note-off or a fast release lets the level fall from where it stood, and looping leads
 * back from the release to the attack. Times are set in seconds and become sample counts at the
 * set rate, from which the expected numbers follow. One test covers the wrapper that scales the
 * envelope by amount and velocity.
 */
#include "dsp/DawSyncHandler.h"
#include "xmod/Xadsr.h"
#include "xmod/XadsrEnvelope.h"

#include <gtest/gtest.h>

using namespace osmira::xmod;

namespace
{
// 48 samples make one millisecond, so 0.01 s is 480 samples and 0.1 s is 4800.
constexpr float xadsrRate = 48000.0f;

// Sets the four times, the sustain level and the three curves, so the tests need not rely on
// defaults for them. A test that wants a bent segment must set its curve afterwards, because this
// call flattens them.
void configure (XadsrEnvelope& envelope, float delay, float attack, float decay, float sustain, float release)
{
    envelope.setSampleRate (xadsrRate);
    envelope.setDelayTime (delay);
    envelope.setAttackTime (attack);
    envelope.setDecayTime (decay);
    envelope.setSustainLevel (sustain);
    envelope.setReleaseTime (release);
    // Linear segments unless a test bends them.
    envelope.setAttackCurve (0.0f);
    envelope.setDecayCurve (0.0f);
    envelope.setReleaseCurve (0.0f);
}

// Returns the last of count values. The envelope keeps its state, so successive calls continue
// where the previous one ended.
float runSamples (XadsrEnvelope& envelope, int count)
{
    auto last = 0.0f;
    for (int i = 0; i < count; ++i)
        last = envelope.getNextValue();
    return last;
}
} // namespace

TEST (XadsrEnvelope, DelayHoldsZeroForItsLengthThenAttacksFromZero)
{
    XadsrEnvelope envelope;
    configure (envelope, 0.01f, 0.01f, 0.1f, 0.5f, 0.1f);
    ASSERT_EQ (envelope.getDelayLength(), 480);
    envelope.noteOn();

    // 479 calls rather than 480: the delay's last sample already moves the envelope on to the
    // attack.
    for (int i = 0; i < 479; ++i)
        ASSERT_EQ (envelope.getNextValue(), 0.0f) << "sample " << i;

    const auto firstAttack = envelope.getNextValue();
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::attack);
    EXPECT_GE (firstAttack, 0.0f);
    EXPECT_LT (firstAttack, 2.0f / 480.0f);

    // Linear attack of 480 samples: halfway after 240 more.
    EXPECT_NEAR (runSamples (envelope, 240), 0.5f, 0.01f);
}

TEST (XadsrEnvelope, BlockWiseProcessingCarriesLeftOverSamplesIntoTheNextStage)
{
    // Delay 100 samples, attack 100 samples, decay 200 samples to 0.5.
    XadsrEnvelope blockWise;
    configure (blockWise, 100.0f / xadsrRate, 100.0f / xadsrRate, 200.0f / xadsrRate, 0.5f, 0.1f);
    XadsrEnvelope perSample;
    configure (perSample, 100.0f / xadsrRate, 100.0f / xadsrRate, 200.0f / xadsrRate, 0.5f, 0.1f);
    blockWise.noteOn();
    perSample.noteOn();

    // 14 blocks of 32 samples make 448, past the 400 of delay, attack and decay. The stage ends at
    // 100, 200 and 400 all fall inside a block, so samples would go missing if a block stopped at
    // the end of a stage.
    for (int block = 0; block < 14; ++block)
    {
        blockWise.process (31);
        const auto blockValue = blockWise.getNextValue();
        const auto sampleValue = runSamples (perSample, 32);
        ASSERT_NEAR (blockValue, sampleValue, 0.02f) << "block " << block;
    }

    EXPECT_EQ (blockWise.getStage(), XadsrEnvelope::sustain);
    EXPECT_NEAR (runSamples (blockWise, 1000), 0.5f, 1.0e-4f);
}

TEST (XadsrEnvelope, ZeroAttackPassesTheWholeBlockToTheDecay)
{
    XadsrEnvelope envelope;
    configure (envelope, 0.0f, 0.0f, 0.01f, 0.0f, 0.1f);
    envelope.noteOn();
    // The attack takes none of the 240 samples, so all of them go to the 480-sample decay from 1
    // to 0, which is then half done.
    envelope.process (240);
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::decay);
    EXPECT_NEAR (envelope.getLevel(), 0.5f, 0.01f);
}

TEST (XadsrEnvelope, SustainChangeRampsOverTenMilliseconds)
{
    XadsrEnvelope envelope;
    configure (envelope, 0.0f, 0.0f, 0.0f, 0.8f, 0.1f);
    envelope.noteOn();
    runSamples (envelope, 1000);
    EXPECT_NEAR (envelope.getLevel(), 0.8f, 1.0e-5f);

    envelope.setSustainLevel (0.2f);
    // The ramp lasts 480 samples, so after 240 the level is midway between 0.8 and 0.2.
    EXPECT_NEAR (runSamples (envelope, 240), 0.5f, 0.01f);
    EXPECT_NEAR (runSamples (envelope, 240), 0.2f, 1.0e-5f);
}

// A note-off falls from what was heard: the shaped output, in any stage.
TEST (XadsrEnvelope, ReleaseStartsFromTheLevelItReallyHad)
{
    struct Case { const char* name; float delay; float attackCurve; int samplesBeforeOff; };
    // 192 of 480 attack samples are 40 %, but the positive curve keeps the output below 0.4, so a
    // release from the unshaped level would jump up. 4000 samples are well past attack and decay,
    // and 100 lie within the 2400-sample delay, where 0 was heard.
    const Case cases[] {
        { "during a curved attack", 0.0f, 3.0f, 192 },
        { "while sustaining", 0.0f, 0.0f, 4000 },
        { "during the delay", 0.05f, 0.0f, 100 },
    };

    for (const auto& c : cases)
    {
        XadsrEnvelope envelope;
        configure (envelope, c.delay, 480.0f / xadsrRate, 480.0f / xadsrRate, 0.6f, 0.1f);
        envelope.setAttackCurve (c.attackCurve);
        envelope.noteOn();
        const auto heard = runSamples (envelope, c.samplesBeforeOff);
        envelope.noteOff();

        // Compared exactly, since the release must start from the very value that was last
        // returned.
        EXPECT_EQ (envelope.getReleaseStart(), heard) << c.name;
        const auto afterOff = envelope.getNextValue();
        EXPECT_LE (afterOff, heard + 1.0e-6f) << c.name;
        EXPECT_NEAR (afterOff, heard, 0.01f) << c.name;
    }
}

TEST (XadsrEnvelope, ReleaseReachesZeroAfterItsTimeAndGoesIdle)
{
    XadsrEnvelope envelope;
    configure (envelope, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f);
    envelope.noteOn();
    runSamples (envelope, 100);
    envelope.noteOff();
    EXPECT_NEAR (runSamples (envelope, 2400), 0.5f, 0.01f);
    // 2400 + 2390 samples leave 10 of the 4800, so the level is still above zero; the next 20 go
    // past the end.
    EXPECT_GT (runSamples (envelope, 2390), 0.0f);
    EXPECT_EQ (runSamples (envelope, 20), 0.0f);
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::idle);
}

TEST (XadsrEnvelope, LoopRestartsTheAttackAfterTheRelease)
{
    XadsrEnvelope envelope;
    configure (envelope, 0.05f, 0.0f, 0.0f, 1.0f, 0.2f);
    envelope.setLoop (true);
    envelope.noteOn();
    // The 2400-sample delay and the empty attack and decay are over, and a loop does not wait at
    // the sustain, so the release runs without a note-off.
    runSamples (envelope, 2400 + 10);
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::release);
    envelope.noteOff();
    // The whole release is 9600 samples long and has already begun, so it must end within these.
    runSamples (envelope, 9600);
    // After the fall the attack restarts (skipping the delay), also after the note-off.
    EXPECT_NE (envelope.getStage(), XadsrEnvelope::idle);
    EXPECT_NE (envelope.getStage(), XadsrEnvelope::delay);

    XadsrEnvelope allZero;
    configure (allZero, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    allZero.setLoop (true);
    allZero.noteOn();
    // No stage of this loop lasts a single sample, so nothing would use up the 64; process() still
    // has to return instead of going round forever.
    allZero.process (64);
    EXPECT_EQ (allZero.getStage(), XadsrEnvelope::delay);
}

TEST (XadsrEnvelope, CurvesBendTheSegmentAndTinyCurvesAreLinear)
{
    // A curve this close to 0 counts as straight, and the level comes back as it went in.
    EXPECT_FLOAT_EQ (XadsrEnvelope::applyCurve (0.3f, 0.006f, XadsrEnvelope::attack, 1.0f), 0.3f);
    EXPECT_LT (XadsrEnvelope::applyCurve (0.5f, 3.0f, XadsrEnvelope::attack, 1.0f), 0.5f);
    EXPECT_GT (XadsrEnvelope::applyCurve (0.5f, -3.0f, XadsrEnvelope::attack, 1.0f), 0.5f);
    EXPECT_NEAR (XadsrEnvelope::applyCurve (1.0f, 6.0f, XadsrEnvelope::attack, 1.0f), 1.0f, 1.0e-3f);
    // Decay ends meet the sustain level and the peak; release ends meet 0 and its start.
    EXPECT_NEAR (XadsrEnvelope::applyCurve (0.4f, 4.0f, XadsrEnvelope::decay, 0.4f), 0.4f, 1.0e-3f);
    EXPECT_NEAR (XadsrEnvelope::applyCurve (1.0f, 4.0f, XadsrEnvelope::decay, 0.4f), 1.0f, 1.0e-3f);
    EXPECT_NEAR (XadsrEnvelope::applyCurve (0.7f, 4.0f, XadsrEnvelope::release, 0.7f), 0.7f, 1.0e-3f);
    // A release from 0 has no height to bend, so the result must be 0 and not the outcome of a
    // division by the start level.
    EXPECT_EQ (XadsrEnvelope::applyCurve (0.5f, 4.0f, XadsrEnvelope::release, 0.0f), 0.0f);
}

TEST (Xadsr, AmountAndVelocityScaleTheShapedLevel)
{
    osmira::dsp::DawSyncHandler tempo;
    Xadsr envelope (tempo);
    envelope.setSampleRate (xadsrRate);
    auto& core = envelope.getEnvelope();
    // With no times and full sustain the envelope stands at 1, so run() shows the scaling alone.
    core.setDelayTime (0.0f);
    core.setAttackTime (0.0f);
    core.setDecayTime (0.0f);
    core.setSustainLevel (1.0f);

    struct Case { float amount; float sensitivity; float velocity; float expected; };
    // The expected values follow amount * (1 + sensitivity * (velocity - 1)). Sensitivity -1 at
    // velocity 0.5 gives 1 + 0.5 = 1.5, so the result may exceed 1, and a negative amount turns it
    // over.
    const Case cases[] {
        { 0.5f, 0.0f, 0.3f, 0.5f },
        { 1.0f, 1.0f, 0.5f, 0.5f },
        { 1.0f, -1.0f, 0.5f, 1.5f },
        { -0.8f, 0.0f, 1.0f, -0.8f },
        { 0.0f, 1.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        envelope.setAmount (c.amount);
        envelope.setVelocitySensitivity (c.sensitivity);
        envelope.noteOn (c.velocity);
        EXPECT_NEAR (envelope.run (32), c.expected, 1.0e-5f) << c.amount << " " << c.sensitivity;
        envelope.reset();
    }

    // The envelope is declared after the handler and so destroyed first; the handler must not keep
    // a pointer to it.
    tempo.removeListener (&envelope);
}

// The timeline the envelope view draws on: delay, attack and decay count, the sustain does not, and the
// release starts after a full delay, attack and decay wherever the note-off came.
TEST (XadsrEnvelope, PositionFollowsTheStagesAlongTheTimeline)
{
    // 1500, 1500 and 3000 samples; release 6000 samples.
    XadsrEnvelope envelope;
    configure (envelope, 0.03125f, 0.03125f, 0.0625f, 0.5f, 0.125f);
    EXPECT_EQ (envelope.getPositionInSeconds(), 0.0f);

    envelope.noteOn();
    envelope.process (2000);
    EXPECT_EQ (envelope.getPosition(), 2000);
    EXPECT_FLOAT_EQ (envelope.getPositionInSeconds(), 2000.0f / xadsrRate);

    envelope.process (5000); // through the decay into the sustain
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::sustain);
    // 7000 samples have been played, but the position waits at 1500 + 1500 + 3000 = 6000 until the
    // note-off.
    EXPECT_EQ (envelope.getPosition(), 6000);
    envelope.process (1000);
    EXPECT_EQ (envelope.getPosition(), 6000);

    envelope.noteOff();
    EXPECT_NEAR (envelope.getReleaseStart(), 0.5f, 1.0e-4f);
    envelope.process (50);
    EXPECT_EQ (envelope.getPosition(), 6050);

    envelope.process (7000);
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::idle);
    EXPECT_EQ (envelope.getPositionInSeconds(), 0.0f);

    // A note-off early in the attack still places the release after the whole decay.
    envelope.noteOn();
    // Past the 1500-sample delay and 100 samples into the attack.
    envelope.process (1600);
    envelope.noteOff();
    EXPECT_EQ (envelope.getPosition(), 6000);
}

TEST (XadsrEnvelope, DisplayRingTakesOnePositionPerCallWhileCaptureIsOn)
{
    XadsrEnvelope envelope;
    configure (envelope, 0.0f, 1.0f, 0.0f, 1.0f, 0.1f);
    envelope.noteOn();
    envelope.process (32);
    XadsrEnvelope::Ring ring;
    envelope.setDisplayRing (&ring);
    EXPECT_EQ (ring.getNumReady(), 0);

    ring.setCaptureEnabled (true);
    for (int i = 0; i < 3; ++i)
        envelope.process (32);

    float value = 0.0f;
    // Starts at 2 because the first block went by before the ring was attached: the positions are
    // 64, 96 and 128 samples, in seconds.
    for (int i = 2; i <= 4; ++i)
    {
        ASSERT_TRUE (ring.pop (value));
        EXPECT_FLOAT_EQ (value, 32.0f * (float) i / xadsrRate);
    }
    EXPECT_FALSE (ring.pop (value));

    // A full ring keeps one slot free and drops what does not fit.
    for (int i = 0; i < XadsrEnvelope::Ring::capacity + 10; ++i)
        envelope.process (1);
    EXPECT_EQ (ring.getNumReady(), XadsrEnvelope::Ring::capacity - 1);
}

TEST (XadsrEnvelope, FastReleaseFallsToZeroInOneMillisecondThenAttacksWhileTheGateIsOn)
{
    for (const auto gateOn : { true, false })
    {
        XadsrEnvelope envelope;
        configure (envelope, 0.0f, 0.01f, 0.0f, 0.8f, 1.0f);
        envelope.noteOn();
        const auto heard = runSamples (envelope, 2000);
        ASSERT_NEAR (heard, 0.8f, 1.0e-4f);

        if (! gateOn)
            envelope.noteOff();

        envelope.startFastRelease();
        EXPECT_EQ (envelope.getStage(), XadsrEnvelope::fastRelease);

        auto previous = gateOn ? heard : envelope.getReleaseStart();
        for (int i = 0; i < 47; ++i)
        {
            const auto value = envelope.getNextValue();
            ASSERT_LE (value, previous + 1.0e-6f) << i;
            previous = value;
        }

        // Together with the 47 single steps this makes 49 samples, one more than the fall needs.
        envelope.process (2); // 48 samples at 48 kHz: the fall is over
        EXPECT_EQ (envelope.getStage(), gateOn ? XadsrEnvelope::attack : XadsrEnvelope::idle);
        // An attack that has just begun has risen by a few steps of 1/480 at most.
        EXPECT_LT (envelope.getLevel(), 3.0f / 480.0f);
    }

    XadsrEnvelope idle;
    configure (idle, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f);
    // Nothing is sounding, so there is nothing to fall from and the envelope must not leave idle.
    idle.startFastRelease();
    EXPECT_EQ (idle.getStage(), XadsrEnvelope::idle);
}

TEST (XadsrEnvelope, SyncedTimesAtAnExtremeTempoStayFinite)
{
    XadsrEnvelope envelope;
    // 64/1 at 1 BPM is 15360 s: far longer than any int count of samples at 192 kHz.
    envelope.setSampleRate (192000.0f);
    envelope.setDelayTime (15360.0f);
    envelope.setDecayTime (15360.0f);
    // 15360 s * 192000 is 2949120000, above the 32-bit int limit of 2147483647, so a plain
    // conversion could come out negative.
    EXPECT_GT (envelope.getDelayLength(), 0);
    EXPECT_GT (envelope.getDecayLength(), 0);
    envelope.noteOn();
    envelope.process (1000);
    EXPECT_EQ (envelope.getStage(), XadsrEnvelope::delay);
}

TEST (XadsrEnvelope, StageProgressMapsEachSegmentOntoZeroToOne)
{
    struct Case { int stage; float reference; float level; float progress; };
    // Decay maps the span from sustain to 1 onto 0 to 1: (0.7 - 0.4) / (1 - 0.4) = 0.5. Release
    // divides by its start level: 0.2 / 0.8 = 0.25. Attack takes the level as it is and ignores
    // the reference.
    const Case cases[] {
        { XadsrEnvelope::decay, 0.4f, 1.0f, 1.0f },
        { XadsrEnvelope::decay, 0.4f, 0.4f, 0.0f },
        { XadsrEnvelope::decay, 0.4f, 0.7f, 0.5f },
        { XadsrEnvelope::release, 0.8f, 0.8f, 1.0f },
        { XadsrEnvelope::release, 0.8f, 0.2f, 0.25f },
        { XadsrEnvelope::attack, 0.5f, 0.3f, 0.3f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (XadsrEnvelope::toStageProgress (c.level, c.stage, c.reference), c.progress, 1.0e-6f) << c.stage;
        EXPECT_NEAR (XadsrEnvelope::fromStageProgress (c.progress, c.stage, c.reference), c.level, 1.0e-6f) << c.stage;
    }

    // Flat segments give no division by zero.
    EXPECT_EQ (XadsrEnvelope::toStageProgress (1.0f, XadsrEnvelope::decay, 1.0f), 0.0f);
    EXPECT_EQ (XadsrEnvelope::toStageProgress (0.0f, XadsrEnvelope::release, 0.0f), 0.0f);
}
