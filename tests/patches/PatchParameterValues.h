#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace osmira::testing
{
/** Every PARAM of a `parameter_data` tree with its full id ("L1" + base id inside layer 1). */
inline std::map<juce::String, double> collectParameterValues (const juce::ValueTree& parameterData)
{
    std::map<juce::String, double> values;

    const auto addAll = [&values] (const juce::ValueTree& tree, const juce::String& prefix)
    {
        for (const auto& child : tree)
            if (child.hasType ("PARAM"))
                values[prefix + child["id"].toString()] = (double) child["value"];
    };

    addAll (parameterData, {});
    addAll (parameterData.getChildWithName ("internal_parameters"), {});

    for (const auto& child : parameterData)
        if (child.hasType ("parameter_layer"))
            addAll (child, "L" + child["id"].toString());

    return values;
}
} // namespace osmira::testing
