/*
 * Checks the product's MIDI controller manager against a real parameter model in which a parameter
 * such as FilterCutoff exists once per layer, as L1FilterCutoff and L2FilterCutoff. Mappings get
 * in by learning or by replacing the whole mapping tree. The tests then look at the listener
 * calls, the tree or the parameter values after a controller message. A learned layered parameter
 * has one mapping under its base id, and the message moves the layer that is active, subject to
 * locks and offset editing.
 */
#include "midi/MidiCCManager.h"
#include "../parameters/ParameterModelFixture.h"
#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "TestHome.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

namespace
{
// Stores each call as "id:controller", so one comparison of string arrays checks the ids, the
// numbers and the order of the calls. Changes of learn mode are not recorded.
struct ProductCCRecorder : halvane::MidiCCManager::Listener
{
    void midiLearnModeChanged (bool) override {}
    void midiCCAssigned (juce::String id, int cc) override { assigned.add (id + ":" + juce::String (cc)); }
    void midiCCChanged (juce::String id, int cc) override { changed.add (id + ":" + juce::String (cc)); }
    void midiCCRemoved (juce::String id) override { removed.add (id); }

    juce::StringArray assigned, changed, removed;
};

// Builds the tree from the manager's own type and property names, so it follows them if they
// change. The order of the list is kept, which matters when two mappings share a controller.
juce::ValueTree makeProductMap (std::initializer_list<std::pair<const char*, int>> mappings)
{
    juce::ValueTree map (halvane::MidiCCManager::mapType);
    map.setProperty (halvane::MidiCCManager::instrumentProperty, "Osmira", nullptr);
    for (const auto& [id, cc] : mappings)
    {
        juce::ValueTree mapping (halvane::MidiCCManager::mappingType);
        mapping.setProperty (halvane::MidiCCManager::idProperty, id, nullptr);
        mapping.setProperty (halvane::MidiCCManager::ccProperty, cc, nullptr);
        map.appendChild (mapping, nullptr);
    }
    return map;
}

struct OsmiraMidiCCManagerTest : ::testing::Test
{
    // Runs the whole learning path. The target has to be set before the MIDI event arrives, and
    // the queue is drained here by hand so that the new mapping can be checked as soon as learn
    // returns.
    void learn (const juce::String& target, int controller)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        cc.setLearnEnabled (true);
        cc.setLearnParameter (target);
        cc.processMidi (midi);
        cc.drainLearnQueue();
        cc.setLearnEnabled (false);
    }

    juce::RangedAudioParameter& cutoff (int layer) { return model.get ("FilterCutoff", layer); }

    // The order of these members matters: cc is built from model and home, so it comes after them
    // and is destroyed before them. The recorder is destroyed before cc, so a test that adds it as
    // a listener removes it again at its end.
    osmira::testing::ScopedTestHome home;
    osmira::test::ParameterModel model;
    osmira::midi::MidiCCManager cc { model.parameters, model.parameters.getValueTreeState(), home.getFolder().getChildFile ("CC") };
    ProductCCRecorder recorder;
};
} // namespace

TEST_F (OsmiraMidiCCManagerTest, ALayeredMappingIsAnnouncedUnderItsBaseIdAndBothLayeredIds)
{
    cc.addListener (&recorder);

    learn ("L2FilterCutoff", 74);
    EXPECT_EQ (recorder.assigned, juce::StringArray ({ "FilterCutoff:74", "L1FilterCutoff:74", "L2FilterCutoff:74" }));
    EXPECT_EQ (cc.getMappedController ("L1FilterCutoff"), 74);

    // Learning the other layer of the same parameter finds the existing mapping. It is reported as
    // a change from 74 to 75, not as a new assignment, and the tree still has one child.
    learn ("L1FilterCutoff", 75);
    EXPECT_EQ (recorder.changed, juce::StringArray ({ "FilterCutoff:75", "L1FilterCutoff:75", "L2FilterCutoff:75" }));
    EXPECT_EQ (cc.getMappingTree().getNumChildren(), 1);

    cc.removeMapping ("L1FilterCutoff");
    EXPECT_EQ (recorder.removed, juce::StringArray ({ "FilterCutoff", "L1FilterCutoff", "L2FilterCutoff" }));

    recorder.assigned.clear();
    learn ("MasterVolume", 7);
    EXPECT_EQ (recorder.assigned, juce::StringArray ("MasterVolume:7")) << "a global parameter has one id";
    cc.removeListener (&recorder);
}

TEST_F (OsmiraMidiCCManagerTest, OneUndoRemovesALearnedLayeredMappingUnderAllThreeIds)
{
    // Calls learnController directly, without a MIDI buffer or the queue. The recorder is added
    // only after that, so it sees nothing but the effect of the undo.
    cc.setLearnParameter ("L2FilterCutoff");
    cc.learnController (74);
    ASSERT_EQ (cc.getMappingTree().getNumChildren(), 1);
    cc.addListener (&recorder);

    model.undoManager.undo();
    EXPECT_EQ (cc.getMappingTree().getNumChildren(), 0);
    EXPECT_EQ (recorder.removed, juce::StringArray ({ "FilterCutoff", "L1FilterCutoff", "L2FilterCutoff" }));
    cc.removeListener (&recorder);
}

TEST_F (OsmiraMidiCCManagerTest, ALockedLayerKeepsItsValueAlsoWhileOffsetEditingMovesTheOther)
{
    learn ("FilterCutoff", 74);
    cutoff (1).setValueNotifyingHost (0.25f);
    cutoff (2).setValueNotifyingHost (0.5f);

    model.parameters.setParameterLocked ("L1FilterCutoff", true);
    cc.handleControllerMessage (1, 74, 127);
    EXPECT_EQ (cutoff (1).getValue(), 0.25f) << "layer A is active and locked";
    EXPECT_EQ (cutoff (2).getValue(), 0.5f);

    // Offset editing stays on for the rest of the test, so the last message below is handled with
    // it as well.
    model.parameters.getOffsetEditManager().toggleOffsetEdit();
    cc.handleControllerMessage (1, 74, 127);
    EXPECT_EQ (cutoff (1).getValue(), 0.25f);
    EXPECT_EQ (cutoff (2).getValue(), 0.5f) << "the other layer keeps its distance to the one that did not move";

    model.parameters.setParameterLocked ("L1FilterCutoff", false);
    model.parameters.setParameterLocked ("L2FilterCutoff", true);
    // Layer A moves to 64 / 127, about 0.504. If layer B had kept its distance of 0.25 it would be
    // near 0.754, so the unchanged 0.5 shows that the lock wins over offset editing.
    cc.handleControllerMessage (1, 74, 64);
    EXPECT_NEAR (cutoff (1).getValue(), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_EQ (cutoff (2).getValue(), 0.5f) << "layer B is locked";
}

TEST_F (OsmiraMidiCCManagerTest, SelectedLayerSwitchesByTheControllerValueAndEndsTheMessage)
{
    // Both mappings use controller 20 and SelectedLayer comes first, so the unchanged volume at
    // the end shows that handling stops after the layer switch.
    cc.replaceMappingTree (makeProductMap ({ { "SelectedLayer", 20 }, { "MasterVolume", 20 } }));
    auto& selectedLayer = model.get ("SelectedLayer");
    auto& volume = model.get ("MasterVolume");
    const auto volumeBefore = volume.getValue();

    // The value 1 selects layer 2 just as 64 and above do, while 0, 2, 40 and 63 select layer 1.
    // The cases alternate between the layers, so a switch that did nothing would fail.
    const struct
    {
        int value, layer;
    } cases[] = { { 0, 1 }, { 1, 2 }, { 40, 1 }, { 63, 1 }, { 64, 2 }, { 100, 2 }, { 2, 1 }, { 127, 2 } };

    for (const auto& c : cases)
    {
        cc.handleControllerMessage (1, 20, c.value);
        EXPECT_EQ (juce::roundToInt (selectedLayer.convertFrom0to1 (selectedLayer.getValue())), c.layer) << c.value;
    }
    EXPECT_EQ (volume.getValue(), volumeBefore) << "a second mapping of the controller is not applied";
}

// The layer in a stored id does not steer the message: 127 takes active layer A to 1.0, and layer
// B stays at 0.5 although the id names it. A lookup by that same id gives -1, unlike after
// learning.
TEST_F (OsmiraMidiCCManagerTest, AStoredLayeredIdDrivesTheActiveLayerAndIsNotFoundUnderThatId)
{
    cc.replaceMappingTree (makeProductMap ({ { "L2FilterCutoff", 74 } }));
    cutoff (2).setValueNotifyingHost (0.5f);

    cc.handleControllerMessage (1, 74, 127);
    EXPECT_EQ (cutoff (1).getValue(), 1.0f);
    EXPECT_EQ (cutoff (2).getValue(), 0.5f);
    EXPECT_EQ (cc.getMappedController ("L2FilterCutoff"), -1);
}

TEST (OsmiraMidiCCManagerFolder, StoredMapsAreListedFromTheInstrumentsDataFolder)
{
    // Has to come before the data folders are asked for. The check that the folder lies inside the
    // test home stops the test before it writes a map anywhere else.
    osmira::testing::ScopedTestHome home;
    const auto folder = halvane::getMidiMapFolder (osmira::getDataFolders());
    ASSERT_TRUE (folder.isAChildOf (home.getFolder()));
    ASSERT_TRUE (halvane::MidiMapFile::write (makeProductMap ({ { "Pan", 1 } }), folder.getChildFile ("Keys.hvcc")).wasOk());

    osmira::test::ParameterModel model;
    // Built without a folder argument, unlike in the fixture, so this covers the default folder.
    osmira::midi::MidiCCManager cc { model.parameters, model.parameters.getValueTreeState() };
    EXPECT_EQ (cc.getMidiMapFolder(), folder);
    EXPECT_EQ (cc.getCCLayouts().getNumChildren(), 1);
}
