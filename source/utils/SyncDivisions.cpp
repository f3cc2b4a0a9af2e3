/*
 * Keeps two fixed tables of note lengths in beats and hands them out by const reference, so a call
 * copies nothing.
 */
#include "utils/SyncDivisions.h"

namespace osmira::utils::scaling::fx
{
const juce::Array<float>& getSyncDivisions()
{
    static const juce::Array<float> divisions { 32.0f, 16.0f, 8.0f, 4.0f, 3.0f, 2.0f, 1.5f, 4.0f / 3.0f, 1.0f,
                                                0.75f, 2.0f / 3.0f, 0.5f, 0.375f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f };
    return divisions;
}

const juce::Array<float>& getPhaserSyncDivisions()
{
    // 0.25 stands before 1/3; sorting the list would change what both indexes return.
    static const juce::Array<float> divisions { 16.0f, 12.0f, 7.0f, 6.0f, 4.0f, 3.0f, 1.0f, 0.75f, 0.25f, 1.0f / 3.0f, 0.125f };
    return divisions;
}
} // namespace osmira::utils::scaling::fx
