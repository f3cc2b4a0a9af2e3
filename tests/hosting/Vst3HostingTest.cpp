// Loads the built VST3 bundle through JUCE's VST3 hosting, exactly as a host would.

#include "ExpectedLayout.h"
#include "HostedOsmira.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using osmira::test::loadOsmiraVst3;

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

namespace
{
/** A value in 0..1 that differs from the default and lands on a step of stepped parameters. */
float pickOtherValue (juce::AudioProcessorParameter& parameter, int index)
{
    const auto steps = parameter.getNumSteps();
    const auto fraction = 0.2f + 0.6f * (float) ((index * 7919) % 101) / 100.0f;

    if (parameter.isBoolean())
        return parameter.getDefaultValue() < 0.5f ? 1.0f : 0.0f;

    if (steps > 1 && steps < 100000)
        return std::round (fraction * (float) (steps - 1)) / (float) (steps - 1);

    return fraction;
}
} // namespace

TEST (Vst3Hosting, AnotherInstanceReproducesTheParametersFromTheState)
{
    auto source = loadOsmiraVst3();
    auto target = loadOsmiraVst3();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const auto& parameters = source->getParameters();
    ASSERT_GT (parameters.size(), 0);
    ASSERT_EQ (target->getParameters().size(), parameters.size());

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (pickOtherValue (*parameters[i], i));

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    target->setStateInformation (state.getData(), (int) state.getSize());

    // The plug-in snaps values to each range's steps; restoring the source from its own state makes
    // its host-side values the snapped ones too.
    source->setStateInformation (state.getData(), (int) state.getSize());

    int mismatches = 0;
    for (int i = 0; i < parameters.size(); ++i)
    {
        // The wrapper's own MIDI-controller parameters are not part of the plug-in's state.
        if (parameters[i]->getName (64).startsWith ("MIDI CC "))
            continue;

        const auto expected = parameters[i]->getValue();
        const auto actual = target->getParameters()[i]->getValue();

        if (std::abs (expected - actual) > 1.0e-4f && ++mismatches <= 10)
            ADD_FAILURE() << parameters[i]->getName (64) << ": " << actual << " instead of " << expected;
    }
    EXPECT_EQ (mismatches, 0) << "of " << parameters.size();

    // The restored instance renders finite audio.
    target->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    target->processBlock (buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    target->releaseResources();
}
