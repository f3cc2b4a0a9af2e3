/*
 * Drives the patch manager of a real plugin processor through its two directions, saving and
 * loading, and checks what reaches the parameters. The saved state is a tree of plain PARAM
 * children, one block of internal parameters and two layer blocks, and loading takes such a tree
 * either directly, inside a patch tree or from a patch file. Parameters live in two value trees,
 * the main and the internal one, so a check has to read the tree that owns the id. Later tests
 * feed damaged values and files and then read the load report, the pending user notices and the
 * file on disk. Since notices pile up until they are taken, those tests empty the queue before the
 * load they examine.
 */
#include "patches/PatchManager.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "TestHome.h"
#include "Watchdog.h"
#include "parameters/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
class PatchManagerTest : public ::testing::Test
{
protected:
    // Reads the tree's own value, which is in the parameter's real range and not the normalised 0
    // to 1 that the parameter object holds.
    float plain (const juce::String& id) { return (float) parameters().getValueTreeState().getParameterAsValue (id).getValue(); }
    float internalPlain (const juce::String& id)
    {
        return (float) parameters().getInternalValueTreeState().getParameterAsValue (id).getValue();
    }

    /** Moves a parameter of either tree to a value of its range that differs from the default. */
    void setToOther (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        // An assertion in a void helper leaves the helper and not the test, so after an unknown id
        // the calling test carries on with the failure recorded.
        auto* parameter = tree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The normalised target lies on the far side of the middle from the default: a default of
        // 0.2 gives 0.75, a default of 0.5 gives 0.25.
        const auto normalised = parameter->getDefaultValue() < 0.5f ? 0.75f : 0.25f;
        parameter->setValueNotifyingHost (normalised);
        // The tree catches up with a parameter change later, so the value is also written into it
        // here and can be read at once. It is taken back from the parameter, so a parameter that
        // snaps to steps passes on the value it settled on.
        tree.getParameterAsValue (id).setValue (parameter->convertFrom0to1 (parameter->getValue()));
    }

    osmira::Parameters& parameters() { return processor.getParameters(); }
    osmira::PatchManager& manager() { return processor.getPatchManager(); }

    // Declared before the processor, so it is built first and destroyed last, and the processor's
    // whole lifetime falls inside it.
    osmira::testing::ScopedTestHome home;
    PluginProcessor processor;
};

juce::StringArray childTypes (const juce::ValueTree& tree)
{
    // Keeps the order and the repeats, as the caller compares the result with an exact sequence in
    // which one type occurs twice.
    juce::StringArray types;
    for (const auto& child : tree)
        if (! child.hasType ("PARAM"))
            types.add (child.getType().toString());
    return types;
}
} // namespace

TEST_F (PatchManagerTest, StateHasGlobalsThenInternalsThenBothLayers)
{
    const auto state = manager().getState();

    ASSERT_EQ (state.getType().toString(), "parameter_data");
    EXPECT_EQ (childTypes (state), (juce::StringArray { "internal_parameters", "parameter_layer", "parameter_layer" }));

    // PARAMs come first, then the three other children at the end.
    const int numChildren = state.getNumChildren();
    // With 10 children, indices 0 to 6 must be PARAMs, 7 is the internal block, and 8 and 9 are
    // layers 1 and 2.
    for (int i = 0; i < numChildren - 3; ++i)
        EXPECT_TRUE (state.getChild (i).hasType ("PARAM")) << i;

    juce::StringArray globalIds;
    for (const auto& child : state)
        if (child.hasType ("PARAM"))
            globalIds.add (child["id"].toString());
    EXPECT_TRUE (globalIds.contains ("MasterVolume"));
    EXPECT_TRUE (globalIds.contains ("LayerMode"));
    // The duplicates are removed from a copy, comparing case, so a shorter copy means that some id
    // was listed twice.
    auto unique = globalIds;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), globalIds.size()) << "each global parameter exactly once";
    // Cutting two characters strips a layer prefix: a stray "L1Osc1Freq" would become "Osc1Freq",
    // which is a layered id, and fail here.
    for (const auto& id : globalIds)
        EXPECT_FALSE (parameters().isLayeredParameter (id.substring (2))) << id;

    const auto internal = state.getChildWithName ("internal_parameters");
    EXPECT_TRUE (internal.getChildWithProperty ("id", "FxSlot1").isValid());
    EXPECT_TRUE (internal.getChildWithProperty ("id", "FxSlot2").isValid());

    for (int layer = 1; layer <= 2; ++layer)
    {
        // Layer 1 gives index numChildren - 2 and layer 2 gives numChildren - 1, so this also
        // fixes the order of the two layers.
        const auto layerTree = state.getChild (numChildren - 3 + layer);
        EXPECT_EQ ((int) layerTree["id"], layer);
        EXPECT_EQ (layerTree["category"].toString(), "");
        EXPECT_FALSE ((bool) layerTree["empty"]);
        EXPECT_EQ (layerTree["source_path"].toString(), "");
        EXPECT_EQ ((int) layerTree["source_id"], 0);
        // Asked with hasProperty because reading an absent property gives an empty value, which
        // would look the same as an empty name.
        EXPECT_FALSE (layerTree.hasProperty ("source_name"));
        // Without this the loop below would pass on a layer that holds nothing.
        ASSERT_GT (layerTree.getNumChildren(), 0);

        for (const auto& param : layerTree)
        {
            const auto baseId = param["id"].toString();
            EXPECT_TRUE (parameters().isLayeredParameter (baseId)) << baseId;
            EXPECT_FALSE (baseId.startsWith ("L1") || baseId.startsWith ("L2")) << baseId;
        }
    }
    // Both layers must store the same number of parameters, as they are two copies of one set.
    EXPECT_EQ (state.getChild (numChildren - 2).getNumChildren(), state.getChild (numChildren - 1).getNumChildren());
}

TEST_F (PatchManagerTest, LayerParametersGoOnlyIntoTheirOwnLayer)
{
    setToOther (parameters().getValueTreeState(), "L2Osc1Freq");
    const auto state = manager().getState();
    const auto layerA = state.getChildWithProperty ("id", 1);
    // Both layers share one type name, so a search by name would stop at the first. The loop
    // matches the type and the id together.
    auto layerB = juce::ValueTree();
    for (const auto& child : state)
        if (child.hasType ("parameter_layer") && (int) child["id"] == 2)
            layerB = child;

    ASSERT_TRUE (layerB.isValid());
    // The prefixed id must not turn up among the globals. Inside the layer the same parameter goes
    // by its id without "L2".
    EXPECT_FALSE (state.getChildWithProperty ("id", "L2Osc1Freq").isValid());
    EXPECT_FLOAT_EQ ((float) layerB.getChildWithProperty ("id", "Osc1Freq")["value"], plain ("L2Osc1Freq"));
}

TEST_F (PatchManagerTest, LoadingTheStateBackRestoresEveryParameterOfBothTrees)
{
    auto& mainTree = parameters().getValueTreeState();
    auto& internalTree = parameters().getInternalValueTreeState();

    for (const auto& id : { "MasterVolume", "L1Osc1Freq", "L2FilterCutoff", "L2Osc1Freq" })
        setToOther (mainTree, id);
    // The slots get two different values, which are swapped again before the load further down.
    internalTree.getParameterAsValue ("FxSlot1").setValue (2);
    internalTree.getParameterAsValue ("FxSlot2").setValue (3);

    auto saved = manager().getState();
    // These are copies, so the scrambling that follows cannot alter the expected values along with
    // the live trees.
    const auto expected = mainTree.copyState();
    const auto expectedInternal = internalTree.copyState();

    // Scramble everything, then load the saved tree.
    for (auto* parameter : processor.getParameters().getValueTreeState().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            mainTree.getParameterAsValue (ranged->getParameterID()).setValue (ranged->convertFrom0to1 (ranged->getDefaultValue()));
    // At the time of the load each slot holds the value that the other one must get back. A
    // restore that set one slot and refused a value still held by the other would fail here.
    internalTree.getParameterAsValue ("FxSlot1").setValue (3);
    internalTree.getParameterAsValue ("FxSlot2").setValue (2);

    manager().loadParameterData (saved);

    // Walks the whole copied tree and not just the ids changed above, so a parameter disturbed by
    // the load shows up too.
    for (const auto& param : expected)
        EXPECT_FLOAT_EQ (plain (param["id"].toString()), (float) param["value"]) << param["id"].toString();
    for (const auto& param : expectedInternal)
        EXPECT_FLOAT_EQ (internalPlain (param["id"].toString()), (float) param["value"]) << param["id"].toString();
}

TEST_F (PatchManagerTest, EffectSlotsAreRestoredWithoutFightingOverOneEffect)
{
    auto& internalTree = parameters().getInternalValueTreeState();
    auto* slot1 = dynamic_cast<halvane::ProcessorParameterBase*> (internalTree.getParameter ("FxSlot1"));
    ASSERT_NE (slot1, nullptr);

    // Builds data with an internal block and nothing else. A slot left out of the list is absent
    // from the tree, which is different from a slot with the value 0.
    const auto load = [this] (std::initializer_list<std::pair<const char*, int>> slots) {
        juce::ValueTree internal ("internal_parameters");
        for (const auto& [id, value] : slots)
            internal.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
        juce::ValueTree data ("parameter_data");
        data.appendChild (internal, nullptr);
        manager().loadParameterData (data);
    };

    load ({ { "FxSlot1", 2 }, { "FxSlot2", 3 } });
    EXPECT_EQ ((int) internalPlain ("FxSlot1"), 2);
    EXPECT_EQ ((int) internalPlain ("FxSlot2"), 3);

    // Slot 2 is missing, so the 4 for slot 1 is not applied either: the pair is restored together
    // or not at all.
    load ({ { "FxSlot1", 4 } });
    EXPECT_EQ ((int) internalPlain ("FxSlot1"), 2) << "a missing slot value leaves both slots";
    EXPECT_EQ ((int) internalPlain ("FxSlot2"), 3);

    internalTree.getParameterAsValue ("FxSlot1").setValue (3);
    internalTree.getParameterAsValue ("FxSlot2").setValue (0);
    // The locked slot 1 keeps its 3, and the data asks for 3 in slot 2 as well. Slot 2 must then
    // stay at 0, since the effect is already taken.
    slot1->setLocked (true);
    load ({ { "FxSlot1", 3 }, { "FxSlot2", 3 } });
    slot1->setLocked (false);
    EXPECT_EQ ((int) internalPlain ("FxSlot1"), 3);
    EXPECT_EQ ((int) internalPlain ("FxSlot2"), 0);
}

TEST_F (PatchManagerTest, LockedParametersAndForeignLayerIdsChangeNothing)
{
    auto& mainTree = parameters().getValueTreeState();
    auto* locked = dynamic_cast<halvane::ProcessorParameterBase*> (mainTree.getParameter ("MasterVolume"));
    ASSERT_NE (locked, nullptr);
    const auto before = plain ("MasterVolume");
    const auto osc = plain ("L1Osc1Freq");

    juce::ValueTree data ("parameter_data");
    data.appendChild (juce::ValueTree ("PARAM", { { "id", "MasterVolume" }, { "value", 0.123 } }), nullptr);
    // A ValueTree is a handle to shared data, so this variable still refers to the node after it
    // is appended, and what the load writes into the node can be read from here.
    juce::ValueTree layer3 ("parameter_layer", { { "id", 3 } });
    layer3.appendChild (juce::ValueTree ("PARAM", { { "id", "Osc1Freq" }, { "value", 0.9 } }), nullptr);
    data.appendChild (layer3, nullptr);

    // The lock covers just the load, which must skip the 0.123 for this parameter.
    locked->setLocked (true);
    manager().loadParameterData (data);
    locked->setLocked (false);

    EXPECT_FLOAT_EQ (plain ("MasterVolume"), before);
    EXPECT_FLOAT_EQ (plain ("L1Osc1Freq"), osc);
    // No parameter is taken from layer 3, yet the load fills in its missing properties, with its
    // own id as the source id.
    EXPECT_EQ ((int) layer3["source_id"], 3) << "the foreign layer is completed in place";
    EXPECT_TRUE (layer3.hasProperty ("empty"));
}

TEST_F (PatchManagerTest, LayerSourceIsCompletedFromThePatchPath)
{
    const auto patchFile = home.getFolder().getChildFile ("Source Patch.xml");
    // The name inside the file differs from the file's own name, so the check for "Warm Pad" shows
    // that the metadata was read and not the path.
    ASSERT_TRUE (patchFile.replaceWithText ("<patch><metadata name=\"Warm Pad\"/><parameter_data/></patch>"));

    juce::ValueTree patch ("patch");
    patch.appendChild (juce::ValueTree ("metadata", { { "path", patchFile.getFullPathName() } }), nullptr);
    juce::ValueTree data ("parameter_data");
    // The empty path and the 0 stand for a source not yet set. The load replaces them with the
    // path from the patch metadata and with the layer's own id, 2.
    juce::ValueTree layer ("parameter_layer", { { "id", 2 }, { "source_path", "" }, { "source_id", 0 } });
    data.appendChild (layer, nullptr);
    patch.appendChild (data, nullptr);

    manager().loadPatch (patch);

    EXPECT_EQ (layer["source_path"].toString(), patchFile.getFullPathName());
    EXPECT_EQ ((int) layer["source_id"], 2);
    EXPECT_EQ (layer["source_name"].toString(), "Warm Pad");
    // The expected name is the last part of the path without its extension, split at backslashes
    // whatever the platform. An empty path gives an empty name.
    EXPECT_EQ (osmira::PatchManager::readPatchNameFromFile ("C:\\Patches\\Bright Lead.xml"), "Bright Lead");
    EXPECT_EQ (osmira::PatchManager::readPatchNameFromFile (""), "");
}

TEST_F (PatchManagerTest, BrowserPropertiesEndWithTheLayerBrowsersSortOrder)
{
    const auto& props = *manager().getGuiProperties();
    const auto layerSort = props.getChildWithName ("layer_sort_state");
    ASSERT_TRUE (layerSort.isValid());
    EXPECT_EQ ((int) layerSort["id"], 1) << "A - Z";
    // Second to last: with 10 children the index must be 8, so exactly one child follows.
    EXPECT_EQ (props.indexOf (layerSort), props.getNumChildren() - 2) << "after the defaults, before the directory list";
    EXPECT_EQ (props.getChildWithName ("ProgChangeSlots").getNumChildren(), 128);
}

namespace
{
/** A stored value that names no number, and whether the parameter then holds its default. */
struct BadValue
{
    // Stored as text in the patch, so the loader has to do the conversion to a number itself.
    const char* text;
};

// Besides the spelled-out forms, 1e309 is too large for a double, while 1e39 fits a double but not
// a float, whose limit is about 3.4e38. "0.5x" and "0x10" begin like numbers, so a parser that
// stops at the first odd character would accept them as 0.5 and 0.
const BadValue badValues[] { { "nan" }, { "NaN" }, { "-nan" }, { "inf" }, { "-inf" }, { "Infinity" }, { "1e309" },
                             { "-1e309" }, { "1e39" }, { "" }, { "abc" }, { "0.5x" }, { "0x10" } };
} // namespace

// A patch whose values are not numbers loads every other value, gives those parameters their
// defaults, keeps NaN and infinity out of the trees and the next save, and says which they were.
TEST_F (PatchManagerTest, ValuesThatAreNoFiniteNumbersGiveTheDefaultAndAreNamed)
{
    auto& mainTree = parameters().getValueTreeState();
    auto& internalTree = parameters().getInternalValueTreeState();
    // An id that the main tree does not know is looked up in the internal tree, so one list can
    // mix ids of both.
    const auto treeOf = [&] (const juce::String& id) -> juce::AudioProcessorValueTreeState& {
        return mainTree.getParameter (id) != nullptr ? mainTree : internalTree;
    };

    for (const auto& bad : badValues)
    {
        SCOPED_TRACE (bad.text);

        // The parameters are moved off their defaults in each round. Otherwise a default found
        // after the load could simply be left over from the round before.
        for (const auto& id : juce::StringArray { "L1FilterCutoff", "ChorusDpth", "MasterVolume", "L1Osc1PulseWidth" })
            setToOther (treeOf (id), id);

        juce::ValueTree patch ("patch");
        patch.appendChild (juce::ValueTree ("metadata", { { "name", "Broken Values" } }), nullptr);
        juce::ValueTree data ("parameter_data");
        for (const auto* id : { "MasterVolume", "ChorusDpth" })
            data.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", bad.text } }), nullptr);
        // Two bad values sit at the top level and one in a layer, where the id goes without its
        // prefix, so both loading paths are covered.
        juce::ValueTree layer ("parameter_layer", { { "id", 1 } });
        layer.appendChild (juce::ValueTree ("PARAM", { { "id", "FilterCutoff" }, { "value", bad.text } }), nullptr);
        layer.appendChild (juce::ValueTree ("PARAM", { { "id", "Osc1PulseWidth" }, { "value", "0.3" } }), nullptr);
        data.appendChild (layer, nullptr);
        patch.appendChild (data, nullptr);

        const auto file = home.getFolder().getChildFile ("Broken Values.xml");
        ASSERT_TRUE (halvane::ptb::PatchFile::write (patch, file));
        const auto before = file.loadFileAsString();
        // Throws away what earlier steps or rounds have posted, so the count of one below belongs
        // to this load.
        processor.getUserNotices().takePending();

        ASSERT_TRUE (manager().loadPatchFile (file.getFullPathName()));

        for (const auto& id : juce::StringArray { "L1FilterCutoff", "ChorusDpth", "MasterVolume" })
        {
            auto& tree = treeOf (id);
            auto* parameter = tree.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            const auto stored = (float) tree.getParameterAsValue (id).getValue();
            // The parameter and its tree hold the value separately, one normalised and one in the
            // real range, so both are compared with the default.
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
            EXPECT_TRUE (std::isfinite (stored)) << id;
            EXPECT_NEAR (stored, parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-5f) << id;
        }

        EXPECT_NEAR (plain ("L1Osc1PulseWidth"), 0.3f, 1.0e-6f); // the good value beside them loads

        const auto report = manager().getLastLoadReport();
        // Three bad values went in, two global and one layered. The pulse width of 0.3 must not be
        // counted.
        EXPECT_EQ (report.replacedValues.size(), 3) << report.replacedValues.joinIntoString (", ");

        const auto notices = processor.getUserNotices().takePending();
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices.front().title, "WARNING");
        EXPECT_TRUE (notices.front().message.contains ("\"Broken Values\"")) << notices.front().message;
        // The notice uses the display names of the parameters, not their ids.
        for (const auto& id : juce::StringArray { "L1FilterCutoff", "ChorusDpth", "MasterVolume" })
            EXPECT_TRUE (notices.front().message.contains (treeOf (id).getParameter (id)->getName (128))) << notices.front().message;

        const auto saved = manager().getState().createXml()->toString();
        // The closing quote ties the match to the end of an attribute value, so "nan" and "-inf"
        // are found while ordinary words containing those letters are not.
        EXPECT_FALSE (saved.containsIgnoreCase ("nan\"") || saved.containsIgnoreCase ("inf\"")) << "non-finite in the saved state";
        EXPECT_EQ (file.loadFileAsString(), before); // the user's file is left as it was
    }
}

// A patch of good values says nothing.
TEST_F (PatchManagerTest, APatchOfGoodValuesPostsNoNotice)
{
    juce::ValueTree patch ("patch");
    patch.appendChild (juce::ValueTree ("metadata", { { "name", "Good" } }), nullptr);
    juce::ValueTree data ("parameter_data");
    // Spaces around a number and a leading plus sign are accepted as good values, so neither may
    // lead to a replacement or a notice.
    data.appendChild (juce::ValueTree ("PARAM", { { "id", "MasterVolume" }, { "value", " 0.25 " } }), nullptr);
    data.appendChild (juce::ValueTree ("PARAM", { { "id", "LayerMode" }, { "value", "+2" } }), nullptr);
    patch.appendChild (data, nullptr);
    processor.getUserNotices().takePending();

    manager().loadPatch (patch);

    EXPECT_NEAR (plain ("MasterVolume"), 0.25f, 1.0e-6f);
    EXPECT_EQ ((int) plain ("LayerMode"), 2);
    EXPECT_FALSE (manager().getLastLoadReport().hasReplacedValues());
    EXPECT_FALSE (processor.getUserNotices().hasPending());
}

namespace
{
/** A patch file damaged or grown in one way (an edit of its text): what its load must name, once. */
struct HostilePatch
{
    // Labels the case in failure traces and in the watchdog's message.
    const char* name;
    // Must occur in the saved text of the patch. The first occurrence is the one replaced.
    const char* original;
    // A juce::String and not a literal, because some replacements are put together at run time.
    juce::String replacement;
    // A part of the message and not the whole of it, so the wording around it may change.
    const char* notice;
};

// Far above the 400 and 128 characters that the notices name as limits, and with no space at which
// a line could be broken.
const juce::String longWord = juce::String::repeatedString ("x", 100000);

juce::String manyAttributes()
{
    std::string text; // built in one buffer: appending to a juce::String copies it every time
    // The names are numbered because XML does not allow an attribute twice in one element. The
    // space after each one separates it from the attribute that follows.
    for (int i = 0; i < 100000; ++i)
        text += "extra" + std::to_string (i) + "=\"x\" ";
    return juce::String (text);
}

std::vector<HostilePatch> hostilePatches()
{
    // Changing id 1 to 2 leaves two layers with id 2, and "12" must not pass as 1 by its first
    // digit. In the last case 100000 entries are added and 99968 are named as unknown, so 32 are
    // kept and the rest become one count instead of a list.
    return {
    { "layer id 3", "<parameter_layer id=\"1\"", "<parameter_layer id=\"3\"", "a layer with the id \"3\"" },
    { "layer id q", "<parameter_layer id=\"1\"", "<parameter_layer id=\"q\"", "a layer with the id \"q\"" },
    { "layer id 0", "<parameter_layer id=\"1\"", "<parameter_layer id=\"0\"", "a layer with the id \"0\"" },
    { "layer id 12", "<parameter_layer id=\"1\"", "<parameter_layer id=\"12\"", "a layer with the id \"12\"" },
    { "layer id nan", "<parameter_layer id=\"1\"", "<parameter_layer id=\"nan\"", "a layer with the id \"nan\"" },
    { "layer id 2 twice", "<parameter_layer id=\"1\"", "<parameter_layer id=\"2\"", "a second layer with the id \"2\"" },
    { "parameter id flipped", "id=\"FilterCutoff\"", "id=\"FilterCutofg\"", "FilterCutofg" },
    { "notes of 100,000 characters without a space", "<metadata ", "<metadata notes=\"" + longWord + "\" ", "the notes (cut to 400 characters)" },
    { "name of 100,000 characters without a space", "name=\"Hostile\"", "name=\"" + longWord + "\"", "the name (cut to 128 characters)" },
    { "author of 100,000 characters", "<metadata ", "<metadata author=\"" + longWord + "\" ", "the author (cut to 128 characters)" },
    { "100,000 metadata attributes", "<metadata ", "<metadata " + manyAttributes(), "99968 unknown metadata entries" },
    };
}
} // namespace

// What a patch holds that the instrument cannot use is left out and named once; texts are cut to
// what the dialogs show; nothing hangs and the user's file stays as it was.
TEST_F (PatchManagerTest, WhatAPatchHoldsThatCannotBeUsedIsNamedOnceAndTextsAreCut)
{
    for (const auto& c : hostilePatches())
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree patch ("patch");
        patch.appendChild (juce::ValueTree ("metadata", { { "name", "Hostile" }, { "instrument", "Osmira" } }), nullptr);
        // A complete state goes in, so the single edit below is the one thing that the load has to
        // complain about.
        patch.appendChild (manager().getState(), nullptr);
        auto text = patch.createXml()->toString();
        // The edits depend on the exact form of the saved text, such as the id being the layer's
        // first attribute. If that form changes, the case stops here instead of loading a patch
        // that lacks the intended damage.
        ASSERT_TRUE (text.contains (c.original));
        text = text.replaceSection (text.indexOf (c.original), (int) strlen (c.original), c.replacement);

        const auto file = home.getFolder().getChildFile ("Hostile.xml");
        ASSERT_TRUE (file.replaceWithText (text));
        // Read back from disk, so the later comparison is with what the file really held and not
        // with the string in memory.
        const auto before = file.loadFileAsString();
        processor.getUserNotices().takePending();

        {
            // The braces end the watchdog right after the load, so the checks that follow do not
            // count towards its limit.
            const osmira::testing::ScopedWatchdog watchdog (2000, juce::String ("loading the patch with ") + c.name);
            ASSERT_TRUE (manager().loadPatchFile (file.getFullPathName()));
        }

        const auto notices = processor.getUserNotices().takePending();
        // An assertion, because front() on an empty list is undefined.
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_TRUE (notices.front().message.contains (c.notice)) << notices.front().message;
        EXPECT_LT (notices.front().message.length(), 2000) << "the notice stays readable";
        // First and last position agree when the phrase occurs once, and also when it is absent,
        // as both are then -1. The check therefore suits the cases in which no text is cut.
        for (const auto* said : { "the notes (cut", "the name (cut" })
            EXPECT_EQ (notices.front().message.indexOf (said), notices.front().message.lastIndexOf (said)) << "named once: " << notices.front().message;

        const auto metadata = manager().getCurrentPatch().getChildWithName ("metadata");
        EXPECT_LE (metadata["name"].toString().length(), halvane::ptb::PatchFile::maximumNameCharacters);
        EXPECT_LE (metadata["notes"].toString().length(), halvane::ptb::PatchFile::maximumNotesCharacters);
        // The 12 leaves room for metadata entries that do not count as unknown.
        EXPECT_LE (metadata.getNumProperties(), 12 + halvane::ptb::PatchFile::maximumUnknownMetadataProperties);

        {
            // A damaged patch must not slow down the next save either. The saved bytes are not
            // examined, just the time taken.
            const osmira::testing::ScopedWatchdog watchdog (2000, juce::String ("saving the state after ") + c.name);
            juce::MemoryBlock state;
            processor.getStateInformation (state);
        }

        EXPECT_EQ (file.loadFileAsString(), before) << "the user's file is left as it was";
    }
}
