#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvane
{
/** A named group of parameters in a parameter layout; the layout builders fill it and hand it to the
    framework's ParameterLayout as a unique pointer. The main tree uses " " as subgroup separator, the
    hidden internal tree " > ". Message thread. */
class ProcessorParameterGroup : public juce::AudioProcessorParameterGroup
{
public:
    ProcessorParameterGroup (juce::String groupID, juce::String groupName, juce::String subgroupSeparator)
        : juce::AudioProcessorParameterGroup (std::move (groupID), std::move (groupName), std::move (subgroupSeparator))
    {
    }
};
} // namespace halvane
