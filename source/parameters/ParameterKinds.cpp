/*
 * Builds the instrument's parameters and hands each one to a parameter group, which takes
 * ownership. The add functions derive the final id and name from the layer, and those for bool and
 * int also wrap the float-based text converters in ones of their own type. The cross-modulated
 * kinds additionally receive the Parameters object, the group and the DAW sync handler.
 * callOnZeroTransition stands apart: it compares a value with a flag kept by the caller and
 * reports when the value leaves or reaches zero.
 */
#include "parameters/ParameterKinds.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"
#include "parameters/Parameters.h"
#include "parameters/XmoddedParameterGlobal.h"
#include "parameters/XmoddedParameterMaster.h"
#include "parameters/XmoddedParameterPoly.h"

#include <algorithm>
#include <cmath>

namespace osmira
{
juce::String getLayeredParameterId (const juce::String& id, int layer)
{
    // Layer 0 means not layered and keeps the id as it is; an id "mix" on layer 2 becomes "L2mix".
    // Saved state and lookups by id depend on this exact form, so every reader must build the
    // prefix the same way.
    return layer != 0 ? "L" + juce::String (layer) + id : id;
}

juce::String getLayeredParameterName (const juce::String& name, int layer)
{
    // Uses the same layer 0 rule as the id, but puts the layer's display name and a space in
    // front.
    return layer != 0 ? Parameters::getLayerName (layer) + " " + name : name;
}

void addBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue,
                       halvane::ProcessorParameterGroup& group)
{
    // Short form for a plain, unlayered switch: without converters it shows On and Off, and it is
    // not a meta-parameter.
    addBoolParameter (id, name, defaultValue, group, nullptr, nullptr, 0, false);
}

void addBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue,
                       halvane::ProcessorParameterGroup& group, ValueToTextFunction valueToText,
                       TextToValueFunction textToValue, int layer, bool isMeta)
{
    // The bool class speaks bool; a float converter hears 0 or 1, and a parsed value is on unless 0
    // (a NaN counts as on).
    ParameterBool::StringFromBool stringFromBool;
    // The converter is captured by value, so the parameter keeps its own copy after this function
    // returns.
    if (valueToText != nullptr)
        stringFromBool = [valueToText] (bool value, int length) { return valueToText (value ? 1.0f : 0.0f, length); };
    else
        stringFromBool = [] (bool value, int) { return juce::String (value ? "On" : "Off"); };

    ParameterBool::BoolFromString boolFromString;
    // Without a parser this function object stays empty and is passed on like that; only the
    // to-text side has a fallback here.
    if (textToValue != nullptr)
        boolFromString = [textToValue] (const juce::String& text) { return textToValue (text) != 0.0f; };

    const auto fullId = getLayeredParameterId (id, layer);
    const auto fullName = getLayeredParameterName (name, layer);

    // The meta flag selects a class, so it is fixed for the parameter's lifetime.
    if (isMeta)
        group.addChild (std::make_unique<MetaParameterBool> (fullId, fullName, defaultValue, stringFromBool, boolFromString));
    else
        group.addChild (std::make_unique<ParameterBool> (fullId, fullName, defaultValue, stringFromBool, boolFromString));
}

void addIntParameter (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue,
                      halvane::ProcessorParameterGroup& group, ValueToTextFunction valueToText,
                      TextToValueFunction textToValue, int layer, bool isMeta)
{
    ParameterInt::StringFromInt stringFromInt;
    // Unlike the bool version there is no fallback text: without a converter the parameter
    // receives an empty function.
    if (valueToText != nullptr)
        stringFromInt = [valueToText] (int value, int length) { return valueToText (static_cast<float> (value), length); };

    ParameterInt::IntFromString intFromString;
    if (textToValue != nullptr)
        intFromString = [textToValue] (const juce::String& text)
        {
            // Truncated toward zero; a value outside int's range (or NaN) must not reach the cast.
            const auto parsed = textToValue (text);
            // Comes before the clamp because std::clamp would let a NaN through. Infinities also
            // give 0 here, not the clamp limits.
            if (! std::isfinite (parsed))
                return 0;
            // The limits fit a 32-bit int: 3e9 becomes 1000000000, and -2.7 becomes -2. This
            // guards only the cast and does not apply the parameter's own minimum and maximum.
            return static_cast<int> (std::clamp (parsed, -1.0e9f, 1.0e9f));
        };

    const auto fullId = getLayeredParameterId (id, layer);
    const auto fullName = getLayeredParameterName (name, layer);
    // Keeps the range from being inverted: a minimum of 3 with a maximum of 1 becomes 3 to 3. The
    // default is passed on unadjusted.
    maximum = std::max (minimum, maximum);

    if (isMeta)
        group.addChild (std::make_unique<MetaParameterInt> (fullId, fullName, minimum, maximum, defaultValue, stringFromInt, intFromString));
    else
        group.addChild (std::make_unique<ParameterInt> (fullId, fullName, minimum, maximum, defaultValue, stringFromInt, intFromString));
}

void addFloatParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                        float defaultValue, halvane::ProcessorParameterGroup& group, ValueToTextFunction valueToText,
                        TextToValueFunction textToValue, int layer)
{
    // The converters already speak float, so they are moved in without a wrapper.
    group.addChild (std::make_unique<ParameterFloat> (getLayeredParameterId (id, layer), getLayeredParameterName (name, layer),
                                                      range, defaultValue, std::move (valueToText), std::move (textToValue)));
}

void addXmoddedPolyParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                              float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                              int layer, ValueToTextFunction valueToText, TextToValueFunction textToValue)
{
    // The sync handler is fetched during this call, so parameters must already be set up far
    // enough to supply it.
    auto parameter = std::make_unique<XmoddedParameterPoly> (getLayeredParameterId (id, layer), getLayeredParameterName (name, layer),
                                                             range, defaultValue, parameters, group, parameters.getDawSyncHandler(),
                                                             std::move (valueToText), std::move (textToValue));
    group.addChild (std::move (parameter));
}

void addXmoddedGlobalParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                                float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                                int layer, ValueToTextFunction valueToText, TextToValueFunction textToValue,
                                bool perLayer)
{
    // With perLayer off the layer is dropped and the plain id is used, so layers 1 and 2 would
    // both produce the same id. Such a parameter must be added once, not once per layer.
    const auto effectiveLayer = perLayer ? layer : 0;
    auto parameter = std::make_unique<XmoddedParameterGlobal> (getLayeredParameterId (id, effectiveLayer),
                                                               getLayeredParameterName (name, effectiveLayer),
                                                               range, defaultValue, parameters, group, parameters.getDawSyncHandler(),
                                                               std::move (valueToText), std::move (textToValue));
    group.addChild (std::move (parameter));
}

void addXmoddedMasterParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                                float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                                ValueToTextFunction valueToText, TextToValueFunction textToValue)
{
    // Takes no layer, so the id and name are used exactly as given.
    auto parameter = std::make_unique<XmoddedParameterMaster> (id, name, range, defaultValue, parameters, group,
                                                               parameters.getDawSyncHandler(),
                                                               std::move (valueToText), std::move (textToValue));
    group.addChild (std::move (parameter));
}

void callOnZeroTransition (bool& wasZero, float value, const std::function<void()>& onBecameNonZero,
                           const std::function<void()>& onBecameZero)
{
    // Compared with a tolerance, so a tiny remainder near 0 counts as zero and does not raise a
    // transition.
    const auto isZero = halvane::approximatelyEqual (value, 0.0f);

    // Only a change of state calls back. Starting with wasZero true, the values 0, 0.3, 0.5, 0
    // call nothing, onBecameNonZero, nothing and onBecameZero. The caller's initial flag therefore
    // decides whether the first value counts as a change.
    if (wasZero && ! isZero && onBecameNonZero != nullptr)
        onBecameNonZero();
    else if (! wasZero && isZero && onBecameZero != nullptr)
        onBecameZero();

    // Updated even when the matching callback is empty, so a missed transition is not reported
    // later. It is written after the callbacks, which still see the old flag if they read it.
    wasZero = isZero;
}
} // namespace osmira
