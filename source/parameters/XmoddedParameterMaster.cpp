#include "parameters/XmoddedParameterMaster.h"

namespace osmira
{
void XmoddedParameterMaster::updateForBlock (int numSamples)
{
    const auto normalised = advanceBaseValue (numSamples) + runLfo (0, numSamples) + runEnvelope (0, numSamples);
    blockValue = getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
    stayQueuedWhileModulating();
}

void XmoddedParameterMaster::voiceStarted (int voiceIndex, int, float velocity)
{
    // The master kind does not count voices: its modulation runs whether or not one sounds.
    currentVoiceIndex = voiceIndex;
    getXlfo (0)->requestRetrigger();
    getXadsr (0)->noteOn (velocity);
    stayQueuedWhileModulating();
}

void XmoddedParameterMaster::voiceReleased (int)
{
    getXadsr (0)->noteOff();
    stayQueuedWhileModulating();
}

void XmoddedParameterMaster::voiceStopped (int)
{
    getXadsr (0)->reset();
    stayQueuedWhileModulating();
}
} // namespace osmira
