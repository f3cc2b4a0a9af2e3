#pragma once

#include "parameters/XmoddedParameterBase.h"

#include <array>

namespace osmira
{
/** The per-voice cross-modulated parameter of a layer: one LFO and one envelope per voice slot and one
    modulated value per slot, which voice i reads once per block. */
class XmoddedParameterPoly : public XmoddedParameterBase
{
public:
    static constexpr int numVoiceSlots = 10;

    XmoddedParameterPoly (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                          float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& tempoSource, std::function<juce::String (float, int)> valueToText,
                          std::function<float (const juce::String&)> textToValue);

    /** While Phase Lock is on every voice shares the first LFO. */
    xmod::Xlfo* getXlfo (int voiceIndex) override;

    /** The modulated value of voice slot i in the parameter's units (0 outside the slots). Audio thread
        (the voices) or any thread for display. */
    float getVoiceValue (int voiceIndex) const noexcept;
    /** The value of the slot that last started or stopped. */
    float getCurrentVoiceValue() const noexcept { return getVoiceValue (getCurrentVoiceIndex()); }
    float getEngineValue() const noexcept override { return getCurrentVoiceValue(); }

    void updateForBlock (int numSamples) override;
    bool modulatesWithoutVoices() const noexcept override { return false; }

    void voiceStarted (int voiceIndex, int noteNumber, float velocity) override;
    void voiceReleased (int voiceIndex) override;
    void voiceStopped (int voiceIndex) override;

private:
    bool isPhaseLocked() const noexcept;
    static bool isSlot (int voiceIndex) noexcept { return voiceIndex >= 0 && voiceIndex < numVoiceSlots; }

    juce::AudioProcessorParameter* phaseLock = nullptr;
    std::array<std::atomic<float>, numVoiceSlots> voiceValues;
    std::array<bool, numVoiceSlots> voiceActive {};
};
} // namespace osmira
