#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace osmira::test
{
/** The built VST3 bundle loaded through JUCE's VST3 hosting, exactly as a host loads it; null when
    it cannot be loaded. */
inline std::unique_ptr<juce::AudioPluginInstance> loadOsmiraVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, OSMIRA_VST3_BUNDLE);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}
} // namespace osmira::test
