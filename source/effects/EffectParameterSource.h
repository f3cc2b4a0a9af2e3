#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace osmira::dsp
{
/** What the effects need of the parameter model: the per-block plain value of a parameter found by
    its plain id, setting a plain value (reverb presets) and the instance settings tree (reverb preset
    choice). The processor's parameter model is adapted to it; tests supply their own values. */
class EffectParameterSource
{
public:
    virtual ~EffectParameterSource() = default;

    /** Message thread, at construction of an effect: the address of the parameter's per-block plain value,
        valid for the source's life and read on the audio thread once per block; null when no parameter has
        that id. */
    virtual const float* findBlockValue (const juce::String& id) = 0;

    /** Message thread: snaps, normalises and sets a parameter's plain value with host notification;
        unknown ids are ignored. */
    virtual void setParameterValue (const juce::String& id, float plainValue) = 0;

    /** Message thread: the instance settings tree ("instanceSettings"). */
    virtual juce::ValueTree getInstanceSettings() = 0;
};
} // namespace osmira::dsp
