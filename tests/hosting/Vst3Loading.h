#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace osmira::testing
{
/** The built VST3 bundle loaded through JUCE's VST3 hosting, as a host does; null when it cannot be found. */
inline std::unique_ptr<juce::AudioPluginInstance> loadOsmiraVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, OSMIRA_VST3_BUNDLE);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace osmira::testing
