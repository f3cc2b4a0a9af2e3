/*
 * Shares one LFO and envelope pair, slot 0, among all voices: each start requests an LFO retrigger
 * and a note-on, each release sends a note-off, and the last stop resets the envelope.
 */
#include "parameters/XmoddedParameterGlobal.h"

namespace osmira
{
void XmoddedParameterGlobal::updateForBlock (int numSamples)
{
    auto normalised = advanceBaseValue (numSamples);

    // With no voice counted neither modulator runs, and the base value passes through alone.
    if (getVoiceCount() > 0)
        normalised = juce::jlimit (0.0f, 1.0f, normalised + runLfo (0, numSamples) + runEnvelope (0, numSamples));

    blockValue = getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
    stayQueuedWhileModulating();
}

void XmoddedParameterGlobal::voiceStarted (int voiceIndex, int noteNumber, float velocity)
{
    XmoddedParameterBase::voiceStarted (voiceIndex, noteNumber, velocity);
    getXlfo (0)->requestRetrigger();
    getXadsr (0)->noteOn (velocity);
    markChanged();
}

void XmoddedParameterGlobal::voiceReleased (int)
{
    getXadsr (0)->noteOff();
    markChanged();
}

void XmoddedParameterGlobal::voiceStopped (int voiceIndex)
{
    // Read before the base call lowers the count: 1 here means no voice remains after this stop.
    const auto wasLastVoice = getVoiceCount() == 1;
    XmoddedParameterBase::voiceStopped (voiceIndex);

    if (wasLastVoice)
        getXadsr (0)->reset();

    markChanged();
}
} // namespace osmira
