/*
 * Pins the contents and order of two tables of sync divisions, so that an index into either keeps
 * its meaning.
 */
#include "utils/SyncDivisions.h"

#include <gtest/gtest.h>

namespace fx = osmira::utils::scaling::fx;

TEST (SyncDivisions, EffectTableHoldsTheSeventeenLengthsInOrder)
{
    const juce::Array<float> expected { 32.0f, 16.0f, 8.0f, 4.0f, 3.0f, 2.0f, 1.5f, 4.0f / 3.0f, 1.0f,
                                        0.75f, 2.0f / 3.0f, 0.5f, 0.375f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f };
    EXPECT_EQ (fx::getSyncDivisions(), expected);
    EXPECT_EQ (&fx::getSyncDivisions(), &fx::getSyncDivisions());
}

TEST (SyncDivisions, PhaserTableIsNotMonotonic)
{
    const auto& phaser = fx::getPhaserSyncDivisions();
    ASSERT_EQ (phaser.size(), 11);
    // Position 8 holds 1/4 and position 9 the larger 1/3, so code must not assume that the values
    // fall steadily.
    EXPECT_EQ (phaser[8], 0.25f);
    EXPECT_EQ (phaser[9], 1.0f / 3.0f);
    EXPECT_EQ (phaser[0], 16.0f);
    EXPECT_EQ (phaser[10], 0.125f);
}
