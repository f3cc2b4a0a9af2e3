#pragma once

#include <juce_core/juce_core.h>

namespace osmira::utils::scaling::fx
{
/** The 17 effect note lengths in beats (tremolo and other synced effects), in this order:
    32, 16, 8, 4, 3, 2, 1.5, 4/3, 1, 0.75, 2/3, 0.5, 0.375, 1/3, 0.25, 1/6, 0.125.
    Built on first use (thread-safe), never changed: any thread. */
const juce::Array<float>& getSyncDivisions();

/** The 11 phaser note lengths in beats, in this (not monotonic) order:
    16, 12, 7, 6, 4, 3, 1, 0.75, 0.25, 1/3, 0.125. Built on first use, never changed: any thread. */
const juce::Array<float>& getPhaserSyncDivisions();
} // namespace osmira::utils::scaling::fx
