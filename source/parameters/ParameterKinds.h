#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterGroup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/* The parameter kinds: every parameter of both trees is created through one of these adders. Each
   creates one parameter of its kind's class, gives it the layered id ("L" + layer + id) and name
   ("Layer A " / "Layer B " + name) when a layer above 0 is given, and appends it to the group. A
   cross-modulated parameter's 22 sub-parameters enter the group while it is constructed, so they
   precede it. Message thread, while the parameter trees are built. */
namespace osmira
{
class Parameters;

using ValueToTextFunction = std::function<juce::String (float value, int maximumLength)>;
using TextToValueFunction = std::function<float (const juce::String& text)>;

/** The id and name of a parameter for a layer (0: unchanged). */
juce::String getLayeredParameterId (const juce::String& id, int layer);
juce::String getLayeredParameterName (const juce::String& name, int layer);

/** On/off parameter with the default texts, layer 0: the global switches and the preset buttons. */
void addBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue,
                       halvane::ProcessorParameterGroup& group);

void addBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue,
                       halvane::ProcessorParameterGroup& group, ValueToTextFunction valueToText,
                       TextToValueFunction textToValue, int layer, bool isMeta);

/** Whole numbers from minimum to maximum; an empty value-to-text keeps the decimal text. */
void addIntParameter (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue,
                      halvane::ProcessorParameterGroup& group, ValueToTextFunction valueToText,
                      TextToValueFunction textToValue, int layer, bool isMeta);

void addFloatParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                        float defaultValue, halvane::ProcessorParameterGroup& group, ValueToTextFunction valueToText,
                        TextToValueFunction textToValue, int layer);

/** Cross-modulated per voice; always layered (layer 1 or 2). */
void addXmoddedPolyParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                              float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                              int layer, ValueToTextFunction valueToText, TextToValueFunction textToValue);

/** Cross-modulated, not per voice; layered only when perLayer is set. */
void addXmoddedGlobalParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                                float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                                int layer, ValueToTextFunction valueToText, TextToValueFunction textToValue,
                                bool perLayer);

/** Cross-modulated, outside the layers; never layered. */
void addXmoddedMasterParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                                float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                                ValueToTextFunction valueToText, TextToValueFunction textToValue);

/** Zero crossings of a cross-mod amount: calls onBecameNonZero when the value leaves 0 and onBecameZero
    when it returns to 0, then remembers the state. */
void callOnZeroTransition (bool& wasZero, float value, const std::function<void()>& onBecameNonZero,
                           const std::function<void()>& onBecameZero);
} // namespace osmira
