/*
 * Checks the per-voice variances produced from an amount and a choice of offset set, and when
 * listeners are told of a change. Each test drives update and reads the variances back, comparing
 * them with amount curve times kind scale times voice offset.
 */
#include "dsp/Vintage.h"

#include <gtest/gtest.h>

using osmira::dsp::Vintage;

namespace
{
struct CountingListener : Vintage::Listener
{
    void vintageChanged() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (Vintage, ZeroAmountGivesNoVarianceAnywhere)
{
    Vintage vintage;
    for (int voice = 0; voice < 10; ++voice)
    {
        for (int kind : { 0, 1, 3, 4, 5, 6 })
            EXPECT_EQ (vintage.getVariance (kind, voice), 0.0f);
        EXPECT_EQ (vintage.getVariance2 (voice), 0.0f);
    }
}

TEST (Vintage, FullAmountDetunesByTheVoiceOffsets)
{
    Vintage vintage;
    vintage.update (1.0f, false);

    // Voice 9's offset of 0.5 times the scale of 0.6 gives 0.3.
    EXPECT_NEAR (vintage.getVariance (Vintage::oscillator1Pitch, 9), 0.3f, 1.0e-4f);
    EXPECT_NEAR (vintage.getVariance (Vintage::oscillator1Pitch, 8), -0.24f, 1.0e-4f);
    EXPECT_EQ (vintage.getVariance (Vintage::oscillator1Pitch, 0), 0.0f);
    EXPECT_NEAR (vintage.getVariance2 (9), 0.03f * 0.5f, 1.0e-5f);

    // Stack or Split: voices 5 .. 9 repeat the offsets of voices 0 .. 4.
    vintage.update (1.0f, true);
    EXPECT_EQ (vintage.getVariance (Vintage::oscillator1Pitch, 5), 0.0f);
    // Voice 9 now takes voice 4's offset of -0.2, giving -0.12.
    EXPECT_NEAR (vintage.getVariance (Vintage::oscillator1Pitch, 9), 0.6f * -0.2f, 1.0e-4f);
}

TEST (Vintage, AmountCurvePassesItsBreakpoints)
{
    struct Case { float amount127; float m; float m2; };
    // The second curve is still 0 at 42, where the first has reached 0.1. At 84 both are 0.4, so
    // voice 9 expects 0.12 and 0.006.
    const Case cases[] { { 21.0f, 0.05f, 0.0f }, { 42.0f, 0.1f, 0.0f }, { 84.0f, 0.4f, 0.4f }, { 127.0f, 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        Vintage vintage;
        vintage.update (c.amount127 / 127.0f, false);
        // Voice 9 has offset 0.5 in set A; kind 0 scales by 0.6, the cutoff kind by 0.03.
        EXPECT_NEAR (vintage.getVariance (0, 9), c.m * 0.6f * 0.5f, 2.0e-4f) << c.amount127;
        EXPECT_NEAR (vintage.getVariance2 (9), c.m2 * 0.03f * 0.5f, 2.0e-5f) << c.amount127;
    }
}

TEST (Vintage, ListenersHearAmountAndOffsetSetChangesOnly)
{
    Vintage vintage;
    CountingListener listener;
    vintage.addListener (&listener);

    // Repeats the initial state, so it must not count as a change.
    vintage.update (0.0f, false);
    EXPECT_EQ (listener.calls, 0);
    vintage.update (0.5f, false);
    EXPECT_EQ (listener.calls, 1);
    vintage.update (0.5f, false);
    EXPECT_EQ (listener.calls, 1);
    vintage.update (0.5f, true); // the envelopes' times depend on the offset set too
    EXPECT_EQ (listener.calls, 2);

    // Detached while both objects are alive; the listener is destroyed before the Vintage object.
    vintage.removeListener (&listener);
}
