#include "../parameters/ParameterModelFixture.h"

#include "parameters/XmoddedParameterPoly.h"

#include <gtest/gtest.h>

using namespace osmira;
using namespace osmira::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 32;

struct CutoffFixture : ::testing::Test
{
    ParameterModel model;
    XmoddedParameterPoly* cutoff = nullptr;

    void SetUp() override
    {
        cutoff = dynamic_cast<XmoddedParameterPoly*> (model.parameters.getParameter ("FilterCutoff", 1));
        ASSERT_NE (cutoff, nullptr);
        model.parameters.prepareToPlay (rate);
        cutoff->setValueNotifyingHost (0.25f);
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            model.parameters.processChangedParameters (blockSize);
    }

    float normalisedVoiceValue (int voice) const
    {
        return cutoff->getNormalisableRange().convertTo0to1 (cutoff->getVoiceValue (voice));
    }
};
} // namespace

// Each voice's envelope follows its own note: two notes 1 s apart each jump by the amount.
TEST_F (CutoffFixture, EnvelopeAmountLiftsEachVoiceFromItsOwnStart)
{
    model.set ("FilterCutoffXadsrAmnt", 0.5f, 1);
    runBlocks (100);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.25f, 1.0e-4f);

    cutoff->voiceStarted (0, 60, 1.0f);
    runBlocks (1);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.75f, 1.0e-3f);
    EXPECT_NEAR (normalisedVoiceValue (1), 0.25f, 1.0e-4f);

    runBlocks (static_cast<int> (rate) / blockSize);
    cutoff->voiceStarted (1, 64, 1.0f);
    runBlocks (1);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.75f, 1.0e-3f);
    EXPECT_NEAR (normalisedVoiceValue (1), 0.75f, 1.0e-3f);

    // Release 0.0001 s: after a few blocks voice 0 is back at its base value.
    cutoff->voiceReleased (0);
    runBlocks (4);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.25f, 1.0e-3f);
    EXPECT_NEAR (normalisedVoiceValue (1), 0.75f, 1.0e-3f);
}

TEST_F (CutoffFixture, LfoMovesTheVoiceValueAroundTheBaseWithinRange)
{
    model.set ("FilterCutoffXlfoAmnt", 1.0f, 1);
    cutoff->voiceStarted (0, 60, 1.0f);

    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < static_cast<int> (rate) / blockSize; ++i)
    {
        runBlocks (1);
        low = std::min (low, normalisedVoiceValue (0));
        high = std::max (high, normalisedVoiceValue (0));
    }

    // Base 0.25 plus a full-amount sine, clamped to 0..1.
    EXPECT_EQ (low, 0.0f);
    EXPECT_NEAR (high, 1.0f, 1.0e-3f);
}
