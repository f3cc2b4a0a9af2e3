// Loads the built VST3 bundle through JUCE's VST3 hosting, exactly as a host would.

#include "ExpectedLayout.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadOsmiraVst3 (double sampleRate = 48000.0, int blockSize = 512)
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
} // namespace

TEST (Vst3Hosting, DescribesTheInstrument)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, OSMIRA_VST3_BUNDLE);

    ASSERT_EQ (descriptions.size(), 1);
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Osmira");
    EXPECT_EQ (description.manufacturerName, "Halvane");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Vst3Hosting, LoadsWithOneStereoOutputAndRendersSilence)
{
    auto instance = loadOsmiraVst3();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Osmira");
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
    instance->releaseResources();
}

namespace
{
// Every parameter name the host should see, in host order, from the documented layout.
juce::StringArray getExpectedParameterNames()
{
    using namespace osmira::test;
    juce::StringArray names;

    auto addRow = [&names] (const ExpectedParameter& row, const juce::String& namePrefix)
    {
        const auto name = namePrefix + row.name;
        if (row.crossModulated)
        {
            for (const auto& sub : expectedLfoSubParameters)
                names.add (name + " XLFO " + sub.word);
            for (const auto& sub : expectedAdsrSubParameters)
                names.add (name + " XADSR " + sub.word);
        }
        names.add (name);
    };

    for (const auto& group : getExpectedGlobalGroups())
        for (const auto& row : group.parameters)
            addRow (row, {});

    for (const auto* prefix : { "Layer A ", "Layer B " })
        for (const auto& group : getExpectedLayerGroups())
            for (const auto& row : group.parameters)
                addRow (row, prefix);

    return names;
}
} // namespace

// JUCE's VST3 wrapper shows the host three kinds of parameter: the instrument's own (2,418, all
// automatable), one bypass parameter of its own (automatable, flagged as bypass, after ours), and
// 16 channels x 130 "MIDI CC c|n" parameters (controllers 0..127, aftertouch, pitch bend) through
// which VST3 hosts deliver MIDI controllers; those are not automatable.
TEST (Vst3Hosting, ExposesTheWholeParameterLayoutByName)
{
    auto instance = loadOsmiraVst3();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    const auto expectedNames = getExpectedParameterNames();
    ASSERT_EQ (expectedNames.size(), 2418);

    int automatable = 0, midiControllers = 0;
    for (auto* parameter : parameters)
    {
        automatable += parameter->isAutomatable() ? 1 : 0;
        if (parameter->getName (1024).startsWith ("MIDI CC "))
        {
            ++midiControllers;
            EXPECT_FALSE (parameter->isAutomatable());
        }
    }

    EXPECT_EQ (midiControllers, 16 * 130);
    EXPECT_EQ (automatable, 2418 + 1);
    EXPECT_EQ (parameters.size(), 2418 + 1 + 16 * 130);

    ASSERT_NE (instance->getBypassParameter(), nullptr);
    EXPECT_EQ (instance->getBypassParameter(), parameters[2418]);

    for (int i = 0; i < expectedNames.size(); ++i)
    {
        ASSERT_EQ (parameters[i]->getName (1024), expectedNames[i]) << "host index " << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << expectedNames[i];
    }

    // The host reads the default texts through the plug-in.
    EXPECT_EQ (parameters[expectedNames.indexOf ("Master Volume")]->getCurrentValueAsText(), "-6.00 dB");
    EXPECT_EQ (parameters[expectedNames.indexOf ("Layer A Cutoff")]->getCurrentValueAsText(), "8800 Hz");
}
