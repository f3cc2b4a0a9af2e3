/*
 * Compares the Init patch file with the defaults of a live processor, then checks that a new
 * processor starts from that file. The first test reads the file directly and never loads it, so
 * it judges the file and not the loading. The second copies the file into an otherwise empty test
 * home, which has to happen before the processor is constructed, because the starting patch is
 * expected to be in place right after construction.
 */
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "PatchParameterValues.h"
#include "TestHome.h"
#include "patches/PatchFormat.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

namespace
{
const juce::File builtInitPatch { OSMIRA_FACTORY_INIT_PATCH };

double defaultOf (PluginProcessor& processor, const juce::String& id)
{
    // The id may belong to either parameter tree. The default is kept normalised from 0 to 1,
    // while the patch holds plain values, hence the conversion.
    for (auto* tree : { &processor.getParameters().getValueTreeState(), &processor.getParameters().getInternalValueTreeState() })
        if (auto* parameter = tree->getParameter (id))
            return parameter->convertFrom0to1 (parameter->getDefaultValue());

    // Records the failure and carries on, so one run names all unknown ids.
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
    const auto values = osmira::testing::collectParameterValues (patch.getChildWithName ("parameter_data"));
    const auto expectedCount = processor.getParameters().getValueTreeState().state.getNumChildren()
                               + processor.getParameters().getInternalValueTreeState().state.getNumChildren();

    // The values are keyed by id. With the count equal to both trees together and each id known to
    // one of them, no parameter can be missing from the file.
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
