/*
 * Works out one value per voice slot for each block: the base value plus that slot's LFO and
 * envelope, all in the 0 to 1 range, clamped and then mapped to the parameter's units. The voice
 * callbacks start, release and reset those modulators and keep voiceActive in step with the base's
 * voice count. Results go into atomics that getVoiceValue reads from other threads.
 */
#include "parameters/XmoddedParameterPoly.h"

namespace osmira
{
XmoddedParameterPoly::XmoddedParameterPoly (const juce::String& parameterId, const juce::String& parameterName,
                                            juce::NormalisableRange<float> valueRange, float defaultValue,
                                            Parameters& parameters, halvane::ProcessorParameterGroup& group,
                                            dsp::DawSyncHandler& tempoHandler,
                                            std::function<juce::String (float, int)> valueToText,
                                            std::function<float (const juce::String&)> textToValue)
    : XmoddedParameterBase (parameterId, parameterName, valueRange, defaultValue, parameters, group, tempoHandler,
                            std::move (valueToText), std::move (textToValue))
{
    addModulators (numVoiceSlots);

    // The trip through 0 to 1 clamps a default outside the range to its nearer end, and
    // getVoiceValue has a defined result before the first block.
    const auto plainDefault = valueRange.convertFrom0to1 (valueRange.convertTo0to1 (defaultValue));
    for (auto& voiceValue : voiceValues)
        voiceValue = plainDefault;

    phaseLock = getXmodParameters().getLfoParameters()[9];
}

bool XmoddedParameterPoly::isPhaseLocked() const noexcept
{
    return phaseLock != nullptr && phaseLock->getValue() != 0.0f;
}

xmod::Xlfo* XmoddedParameterPoly::getXlfo (int voiceIndex)
{
    // While locked, a voice that starts therefore also retriggers the LFO the other voices hear.
    return XmoddedParameterBase::getXlfo (isPhaseLocked() ? 0 : voiceIndex);
}

float XmoddedParameterPoly::getVoiceValue (int voiceIndex) const noexcept
{
    return isSlot (voiceIndex) ? voiceValues[(size_t) voiceIndex].load (std::memory_order_relaxed) : 0.0f;
}

void XmoddedParameterPoly::updateForBlock (int numSamples)
{
    const auto base = advanceBaseValue (numSamples);
    const auto& valueRange = getNormalisableRange();
    const auto phaseLocked = isPhaseLocked();

    // Run once per block, outside the loop: running the shared LFO again for each slot would
    // advance it several times too far.
    const auto shared = phaseLocked && getVoiceCount() > 0 ? runLfo (0, numSamples) : 0.0f;
    const auto plainBase = valueRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, base));

    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        const auto active = voiceActive[(size_t) slot];
        const auto lfo = phaseLocked ? shared : (active ? runLfo (slot, numSamples) : 0.0f);
        const auto envelope = active ? runEnvelope (slot, numSamples) : 0.0f;

        // Nothing added: the base value, mapped once for every such slot.
        if (lfo == 0.0f && envelope == 0.0f)
        {
            voiceValues[(size_t) slot].store (plainBase, std::memory_order_relaxed);
            continue;
        }

        // For example, base 0.5, LFO 0.2 and envelope 0.4 add up to 1.1, which is clamped to 1.0,
        // the top of the range.
        const auto modulated = juce::jlimit (0.0f, 1.0f, base + lfo + envelope);
        voiceValues[(size_t) slot].store (valueRange.convertFrom0to1 (modulated), std::memory_order_relaxed);
    }

    blockValue = plainBase;
    stayQueuedWhileModulating();
}

void XmoddedParameterPoly::voiceStarted (int voiceIndex, int noteNumber, float velocity)
{
    if (! isSlot (voiceIndex))
        return;

    // A slot already sounding is not counted twice.
    if (voiceActive[(size_t) voiceIndex])
        currentVoiceIndex = voiceIndex;
    else
        XmoddedParameterBase::voiceStarted (voiceIndex, noteNumber, velocity);

    if (auto* lfo = getXlfo (voiceIndex))
        lfo->requestRetrigger();

    if (auto* envelope = getXadsr (voiceIndex))
        envelope->noteOn (velocity);

    voiceActive[(size_t) voiceIndex] = true;
    stayQueuedWhileModulating();
}

// The slot stays active here, so updateForBlock keeps running its envelope through the release
// until voiceStopped.
void XmoddedParameterPoly::voiceReleased (int voiceIndex)
{
    if (auto* envelope = getXadsr (voiceIndex))
        envelope->noteOff();

    stayQueuedWhileModulating();
}

void XmoddedParameterPoly::voiceStopped (int voiceIndex)
{
    if (! isSlot (voiceIndex))
        return;

    // Only a slot that was counted is given back, so a repeated stop cannot lower the count twice.
    if (voiceActive[(size_t) voiceIndex])
        XmoddedParameterBase::voiceStopped (voiceIndex);

    voiceActive[(size_t) voiceIndex] = false;

    if (auto* envelope = getXadsr (voiceIndex))
        envelope->reset();

    // The lowest slot still sounding becomes the current one: with 2, 4 and 7 sounding, stopping 4
    // selects 2.
    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        if (voiceActive[(size_t) slot])
        {
            currentVoiceIndex = slot;
            break;
        }
    }

    stayQueuedWhileModulating();
}
} // namespace osmira
