#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "TestHome.h"
#include "patches/PatchFormat.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

namespace
{
const juce::File builtInitPatch { OSMIRA_FACTORY_INIT_PATCH };

/** Every PARAM of a `parameter_data` tree with its full id ("L1" + base id inside layer 1). */
std::map<juce::String, double> collectValues (const juce::ValueTree& parameterData)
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

double defaultOf (PluginProcessor& processor, const juce::String& id)
{
    for (auto* tree : { &processor.getParameters().getValueTreeState(), &processor.getParameters().getInternalValueTreeState() })
        if (auto* parameter = tree->getParameter (id))
            return parameter->convertFrom0to1 (parameter->getDefaultValue());

    ADD_FAILURE() << "unknown parameter " << id;
    return 0.0;
}
} // namespace

TEST (FactoryInitPatch, HoldsEveryParameterAtItsDefaultAndIsTheAlphaPatch)
{
    const auto xml = halvane::ptb::PatchFile::readXml (builtInitPatch);
    ASSERT_NE (xml, nullptr) << builtInitPatch.getFullPathName();
    const auto patch = halvane::ptb::PatchFile::toTree (*xml);
    const auto metadata = patch.getChildWithName ("metadata");
    EXPECT_EQ (metadata["name"].toString(), "Init");
    EXPECT_EQ (metadata["collection"].toString(), "Factory");
    EXPECT_EQ (metadata["alpha"].toString(), "1");
    EXPECT_EQ (metadata["instrument"].toString(), "Osmira");

    osmira::testing::ScopedTestHome home;
    PluginProcessor processor;
    const auto values = collectValues (patch.getChildWithName ("parameter_data"));
    const auto expectedCount = processor.getParameters().getValueTreeState().state.getNumChildren()
                               + processor.getParameters().getInternalValueTreeState().state.getNumChildren();

    EXPECT_EQ ((int) values.size(), expectedCount) << "every parameter of both trees, once";
    for (const auto& [id, value] : values)
        EXPECT_NEAR (value, defaultOf (processor, id), 1.0e-6 * (1.0 + std::abs (value))) << id;
}

TEST (FactoryInitPatch, AFreshHomeWithOnlyTheFactoryFolderStartsFromInit)
{
    osmira::testing::ScopedTestHome home;
    const auto factoryPatches = osmira::getDataFolders().getFactoryFolder().getChildFile ("Patches");
    ASSERT_TRUE (factoryPatches.createDirectory());
    ASSERT_TRUE (builtInitPatch.copyFileTo (factoryPatches.getChildFile ("Init.xml")));

    PluginProcessor processor;
    auto& manager = processor.getPatchManager();
    EXPECT_EQ (manager.getCurrentPatchFile(), factoryPatches.getChildFile ("Init.xml"));
    EXPECT_EQ (manager.getCurrentPatchName(), "Init");
    EXPECT_EQ (manager.getInitPatchFile(), factoryPatches.getChildFile ("Init.xml"));

    // Layers taken from the Init patch carry no source.
    for (int layer = 1; layer <= 2; ++layer)
    {
        EXPECT_EQ (manager.getLayerSourcePath (layer), "") << layer;
        EXPECT_EQ (manager.getLayerSourceId (layer), 0) << layer;
    }
}
