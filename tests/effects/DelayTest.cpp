/*
 * Exercises the delay effect with sample-exact expectations. A test writes its settings, builds a
 * prepared Delay, feeds it an impulse, a sine or silence in blocks, and checks where echoes land,
 * how large they are or what distance a line reports. Expected positions are time multiplied by
 * sample rate, so 0.125 s at 48 kHz is 6000 samples. Settings written before the Delay is built
 * must hold from the first sample.
 */
#include "EffectTestSupport.h"

#include "effects/Delay.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
/** A Delay switched on at full level with the given settings, prepared at 48 kHz, stereo. */
struct DelayFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    DawSyncHandler tempo;
    double sampleRate = 48000.0;

    // Reads sampleRate at the call, so a test that needs another rate sets it first, as the 192
    // kHz one does.
    std::unique_ptr<Delay> makeDelay()
    {
        auto delay = std::make_unique<Delay> (parameters, tempo);
        delay->prepare (makeSpec (sampleRate));
        delay->setBypassed (false);
        delay->reset();
        return delay;
    }

    /** Renders an impulse and returns only the wet part (output minus the dry impulse). */
    juce::AudioBuffer<float> renderImpulse (Delay& delay, int samples)
    {
        auto buffer = makeImpulse (samples);
        renderInBlocks (buffer, [&] (const auto& context) { delay.process (context); });
        // Removing exactly 1.0 relies on the dry signal passing at unity gain and without latency.
        // Callers measure from sample 1, so a rounding remainder at sample 0 cannot count as a
        // peak.
        buffer.setSample (0, 0, buffer.getSample (0, 0) - 1.0f);
        buffer.setSample (1, 0, buffer.getSample (1, 0) - 1.0f);
        return buffer;
    }
};
} // namespace

TEST_F (DelayFixture, SyncedEchoesLandOnTheBeatAt120Bpm)
{
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["DelaySync"] = 1.0f;
    parameters["DelayTimeL"] = 1.0f;  // one beat
    parameters["DelayTimeR"] = 0.5f;  // half a beat
    parameters["DelayLevel"] = 1.0f;
    auto delay = makeDelay();

    const auto wet = renderImpulse (*delay, 30000);
    // At 120 BPM a beat lasts 60 / 120 = 0.5 s, or 24000 samples at 48 kHz; half a beat on the
    // right gives 12000.
    EXPECT_EQ (peakIndex (wet, 0, 1, 30000), 24000);
    EXPECT_EQ (peakIndex (wet, 1, 1, 30000), 12000);
    // Nothing before the echo: the line starts cleared.
    EXPECT_EQ (rms (wet, 0, 1, 23990), 0.0);
    EXPECT_EQ (rms (wet, 1, 1, 11990), 0.0);
}

TEST_F (DelayFixture, FreeTimeAppliesExactlyRightAfterPrepare)
{
    parameters["DelayTimeL"] = 0.125f;
    parameters["DelayTimeR"] = 0.125f;
    parameters["DelayLevel"] = 1.0f;
    auto delay = makeDelay();

    // No block has been processed yet, so the line must already stand at its target here instead
    // of gliding towards it.
    EXPECT_DOUBLE_EQ (delay->getLine (0).getCurrentDistance(), 6000.0);
    const auto wet = renderImpulse (*delay, 8000);
    EXPECT_EQ (peakIndex (wet, 0, 1, 8000), 6000);
    EXPECT_EQ (peakIndex (wet, 1, 1, 8000), 6000);
}

TEST_F (DelayFixture, FeedbackZeroGivesExactlyOneEcho)
{
    parameters["DelayTimeL"] = 0.125f;
    parameters["DelayLevel"] = 1.0f;
    parameters["DelayFb"] = 0.0f; // the default: must take effect although the binding starts at 0
    auto delay = makeDelay();

    EXPECT_EQ (delay->getLine (0).getFeedback(), 0.0);
    const auto wet = renderImpulse (*delay, 20000);
    // A lone sample of height h among 200 has an RMS of h / sqrt (200), so 0.01 asks for an echo
    // of roughly 0.14 or more.
    EXPECT_GT (rms (wet, 0, 6000, 200), 0.01);
    // The first repeat's damping tail has died out long before where a second echo would be.
    EXPECT_LT (rms (wet, 0, 11900, 8000), 1e-12);
}

TEST_F (DelayFixture, FeedbackRepeatsAlternateInPolarityAndDecay)
{
    parameters["DelayTimeL"] = 0.125f;
    parameters["DelayLevel"] = 1.0f;
    parameters["DelayFb"] = 0.5f;
    auto delay = makeDelay();

    const auto wet = renderImpulse (*delay, 20000);
    const auto first = wet.getSample (0, 6000);
    const auto second = wet.getSample (0, 12000);
    EXPECT_GT (first, 0.0f);
    EXPECT_LT (second, 0.0f);
    EXPECT_LT (std::abs (second), first);
}

TEST_F (DelayFixture, MaximumFeedbackStaysBoundedFor60Seconds)
{
    parameters["DelayTimeL"] = 0.125f;
    parameters["DelayTimeR"] = 0.3f;
    parameters["DelayLevel"] = 1.0f;
    parameters["DelayFb"] = 1.0f;
    parameters["DelayModDpth"] = 1.0f;
    parameters["DelayModFreq"] = 7.0f;
    parameters["DelayXfeed"] = 1.0f;
    auto delay = makeDelay();
    EXPECT_DOUBLE_EQ (delay->getLine (0).getCrossFeedback(), DelayLine::maximumFeedback);

    // A loud sine burst, then 60 s of ringing.
    auto burst = makeSine (sampleRate, 220.0, 4800, 1.0f);
    renderInBlocks (burst, [&] (const auto& context) { delay->process (context); });
    float peak = 0.0f;
    juce::AudioBuffer<float> block (2, 48000);
    for (int second = 0; second < 60; ++second)
    {
        block.clear();
        renderInBlocks (block, [&] (const auto& context) { delay->process (context); });
        // This call must come first because it fills in peak. It restarts peak at zero, so the
        // limit below applies to this second alone.
        ASSERT_TRUE (isFiniteAndNormal (block, peak)) << "second " << second;
        ASSERT_LT (peak, 4.0f) << "second " << second;
    }
}

TEST_F (DelayFixture, TimeChangeGlidesAndLandsExactlyOnTheTarget)
{
    parameters["DelayTimeL"] = 0.125f; // 6000 samples
    parameters["DelayLevel"] = 1.0f;
    auto delay = makeDelay();

    struct Case
    {
        float seconds;
        double expectedDistance;
    };
    // One Delay runs through the cases in turn, so each glide starts where the last ended: 6000 to
    // 3000, then 4800, then 9600. The impulse check after the loop depends on which case comes
    // last.
    for (const auto& [seconds, expected] : { Case { 0.0625f, 3000.0 }, Case { 0.1f, 4800.0 }, Case { 0.2f, 9600.0 } })
    {
        parameters["DelayTimeL"] = seconds;
        juce::AudioBuffer<float> silence (2, 7000);
        silence.clear();
        renderInBlocks (silence, [&] (const auto& context) { delay->process (context); });
        EXPECT_NEAR (delay->getLine (0).getCurrentDistance(), expected, 1e-6) << seconds;
    }

    // And an impulse after the glide comes back at exactly the new time.
    const auto wet = renderImpulse (*delay, 11000);
    EXPECT_EQ (peakIndex (wet, 0, 1, 11000), 9600);
}

TEST_F (DelayFixture, TempoChangeWhileSyncedMovesTheEchoAtOnce)
{
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["DelaySync"] = 1.0f;
    parameters["DelayTimeL"] = 1.0f;
    parameters["DelayLevel"] = 1.0f;
    auto delay = makeDelay();

    tempo.setTempo (60.0, juce::sendNotificationSync);
    // Nothing is processed between this call and the check, so the notification alone must move
    // the line: one beat at 60 BPM is 1 s, or 48000 samples.
    tempo.notifyListeners();
    EXPECT_DOUBLE_EQ (delay->getLine (0).getCurrentDistance(), 48000.0);
}

TEST_F (DelayFixture, LongestSyncedTimeFitsAt192kHz)
{
    sampleRate = 192000.0;
    tempo.setTempo (60.0, juce::sendNotificationSync);
    parameters["DelaySync"] = 1.0f;
    parameters["DelayTimeL"] = 4.0f; // a whole note at 60 BPM: 4 s
    auto delay = makeDelay();
    // Four beats at 60 BPM are 768000 samples at this rate. The match shows that the line's
    // capacity does not cut the distance short.
    EXPECT_DOUBLE_EQ (delay->getLine (0).getCurrentDistance(), 4.0 * 192000.0);
}

TEST_F (DelayFixture, SwitchedOffDelayLeavesTheBlockUntouched)
{
    parameters["DelayLevel"] = 1.0f;
    // Built by hand because makeDelay() switches the effect on, and this test needs it bypassed
    // with a level target of zero.
    auto delay = std::make_unique<Delay> (parameters, tempo);
    delay->prepare (makeSpec (sampleRate));
    delay->setBypassed (true);
    delay->setLevelTarget (0.0f);

    auto buffer = makeSine (sampleRate, 440.0, 4800);
    const auto original = buffer;
    renderInBlocks (buffer, [&] (const auto& context) { delay->process (context); });
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        ASSERT_EQ (buffer.getSample (0, n), original.getSample (0, n));
}
} // namespace osmira::dsp::test
