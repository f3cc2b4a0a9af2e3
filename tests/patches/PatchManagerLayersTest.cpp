/*
 * Tests the patch manager through a complete plug-in processor: saving and loading patches,
 * loading or copying single layers, undo, host state, and what listeners are told. The fixture
 * owns a test home, a processor and a recorder of events. Tests usually set parameters, save them,
 * change them again and load, so that a load that does nothing cannot pass. A parameter and its
 * entry in the value tree are two places holding one value, and the helpers keep them in step.
 * Loads made on the test's thread are finished when the call returns, so results are checked at
 * once.
 */
#include "patches/PatchManager.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "TestHome.h"
#include "parameters/Parameters.h"
#include "patches/LibraryManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// Events go into one list, so tests can compare their order as well as their number. Load reports
// are kept apart and do not disturb that comparison.
struct LayerEventRecorder : osmira::PatchManager::Listener
{
    void patchLoadStarted (juce::ValueTree&, const juce::String&) override { events.add ("started"); }
    void layerPatchChanged (int layer) override { events.add ("patch " + juce::String (layer)); }
    void layerEditedChanged (int layer) override { events.add ("edited " + juce::String (layer)); }
    void patchValuesReplaced (const halvane::ptb::PatchManager::LoadReport& report) override { reports.push_back (report); }
    juce::StringArray events;
    std::vector<halvane::ptb::PatchManager::LoadReport> reports;
};

// Null for a parameter without such flags, and also for a null argument.
halvane::ProcessorParameterBase* flagsOf (juce::RangedAudioParameter* parameter)
{
    return dynamic_cast<halvane::ProcessorParameterBase*> (parameter);
}

// Tells whether a load may change the parameter at this moment. One without flags counts as
// restorable. The lock is read at the time of the call, so the answer changes when a test locks or
// unlocks.
bool isRestorable (juce::RangedAudioParameter* parameter)
{
    const auto* flags = flagsOf (parameter);
    return flags == nullptr || (flags->shouldRestoreFromPatch() && ! flags->isLocked());
}

// The processor is built after the test home, so it finds its folders there.
class PatchManagerLayersTest : public ::testing::Test
{
protected:
    PatchManagerLayersTest()
    {
        folder.createDirectory();
        manager().addListener (&recorder);
    }

    // The recorder is destroyed before the processor, since it is declared later, so it must leave
    // the manager's listeners here.
    ~PatchManagerLayersTest() override { manager().removeListener (&recorder); }

    osmira::Parameters& parameters() { return processor.getParameters(); }
    osmira::PatchManager& manager() { return processor.getPatchManager(); }
    osmira::LibraryManager& library() { return *manager().getLibraryManager(); }

    /** Every parameter of both trees, with the tree it lives in. */
    std::vector<std::pair<juce::AudioProcessorValueTreeState*, juce::RangedAudioParameter*>> allParameters()
    {
        std::vector<std::pair<juce::AudioProcessorValueTreeState*, juce::RangedAudioParameter*>> result;
        // Each tree is attached to its own processor, so the parameters are fetched from both.
        // Those that are not ranged have no plain value and are skipped.
        for (auto* tree : { &parameters().getValueTreeState(), &parameters().getInternalValueTreeState() })
            for (auto* parameter : tree->processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    result.emplace_back (tree, ranged);
        return result;
    }

    /** Moves a parameter to a normalised position and its tree to the value the parameter took. */
    static void setNormalised (juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter& parameter, float normalised)
    {
        // The value tree follows a parameter only after a delay, so the next line writes the tree
        // as well; otherwise a save or check right after this could see the old value. It takes
        // the parameter's own value and not the one passed in, because a stepped parameter may
        // have snapped to a neighbour.
        parameter.setValueNotifyingHost (normalised);
        tree.getParameterAsValue (parameter.getParameterID()).setValue (parameter.convertFrom0to1 (parameter.getValue()));
    }

    // Reads the tree, in the parameter's own unit, and not the normalised value of the parameter.
    static float plain (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        return (float) tree.getParameterAsValue (id).getValue();
    }

    float mainPlain (const juce::String& id) { return plain (parameters().getValueTreeState(), id); }

    void setMain (const juce::String& id, float normalised)
    {
        auto& tree = parameters().getValueTreeState();
        auto* parameter = tree.getParameter (id);
        // Leaves only this helper when the id is unknown. The failure is recorded, but the calling
        // test runs on.
        ASSERT_NE (parameter, nullptr) << id;
        setNormalised (tree, *parameter, normalised);
    }

    // Saves the live values of the whole instrument. The file takes its name from the metadata, so
    // saving one name twice writes to the same file.
    juce::File save (const juce::String& name)
    {
        const juce::ValueTree metadata ("metadata", { { "name", name }, { "collection", "User" } });
        EXPECT_TRUE (manager().savePatch (metadata, folder.getFullPathName(), false));
        return folder.getChildFile (name + ".xml");
    }

    osmira::testing::ScopedTestHome home;
    PluginProcessor processor;
    juce::File folder = home.getFolder().getChildFile ("Saved");
    LayerEventRecorder recorder;
};
} // namespace

TEST_F (PatchManagerLayersTest, RandomisedParametersSurviveASaveAndALoadAndALockedOneKeepsItsValue)
{
    // A fixed seed gives the same positions on each run.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> position (0.0f, 1.0f);

    // Parameters that a load does not restore stay as they are, since they could not come back
    // from the file.
    for (auto [tree, parameter] : allParameters())
        if (isRestorable (parameter))
            setNormalised (*tree, *parameter, position (random));

    const auto file = save ("Randomised");
    // Taken from the trees after the setting, so the expected values already include any snapping
    // to steps.
    std::map<juce::String, float> expected;
    for (auto [tree, parameter] : allParameters())
        expected[parameter->getParameterID()] = plain (*tree, parameter->getParameterID());

    // Moves everything away from the saved values; without this a load that did nothing would
    // pass.
    for (auto [tree, parameter] : allParameters())
        setNormalised (*tree, *parameter, parameter->getDefaultValue());

    auto* locked = parameters().getValueTreeState().getParameter ("L2FilterCutoff");
    ASSERT_NE (flagsOf (locked), nullptr);
    // Differs from both the default and, with near certainty, the random value in the file, so an
    // overwritten lock would show.
    setNormalised (parameters().getValueTreeState(), *locked, 0.123f);
    const auto lockedValue = mainPlain ("L2FilterCutoff");
    flagsOf (locked)->setLocked (true);

    ASSERT_TRUE (manager().loadPatchFile (file.getFullPathName()));
    // Unlocked before the comparison, so that the loop leaves this parameter out by its id and not
    // because of its lock.
    flagsOf (locked)->setLocked (false);

    int compared = 0;
    for (auto [tree, parameter] : allParameters())
    {
        const auto id = parameter->getParameterID();
        if (id == "L2FilterCutoff" || ! isRestorable (parameter))
            continue;
        // The margin grows with the value: 0.00001 at 0 and about 0.01 at 1000.
        EXPECT_NEAR (plain (*tree, id), expected[id], 1.0e-5f * (1.0f + std::abs (expected[id]))) << id;
        ++compared;
    }

    // Guards against a loop that skipped nearly everything and so proved nothing.
    EXPECT_GT (compared, 100);
    EXPECT_FLOAT_EQ (mainPlain ("L2FilterCutoff"), lockedValue) << "a locked parameter keeps its value across a load";
    EXPECT_EQ (manager().getCurrentPatchName(), "Randomised");
}

TEST_F (PatchManagerLayersTest, PickingLayer2OfAPatchForLayerALoadsItIntoLayerAOnly)
{
    setMain ("L1Osc1Freq", 0.2f);
    setMain ("L2Osc1Freq", 0.8f);
    setMain ("L2FilterCutoff", 0.6f);
    const auto file = save ("Two Layer Patch");
    const auto storedB = mainPlain ("L2Osc1Freq");
    const auto storedCutoffB = mainPlain ("L2FilterCutoff");

    int entries = 0;
    for (const auto& entry : library().getLayerLibrary())
        entries += entry["path"].toString() == file.getFullPathName() ? 1 : 0;
    EXPECT_EQ (entries, 2) << "one layer entry per layer of the saved patch";

    // All three move away from the saved state. Layer A must then end at the value saved for layer
    // B (0.8), and layer B must stay at 0.5: a whole-patch load would put it back to 0.8, and a
    // load of the wrong patch layer would give A 0.2.
    setMain ("L1Osc1Freq", 0.4f);
    setMain ("L1FilterCutoff", 0.1f);
    setMain ("L2Osc1Freq", 0.5f);
    const auto layerBBefore = mainPlain ("L2Osc1Freq");
    recorder.events.clear();

    // The pick is made in the library alone. The manager has to hear of it and load, which it does
    // before this call returns.
    library().setLayerSelection (1, file.getFullPathName(), 2, true);

    EXPECT_FLOAT_EQ (mainPlain ("L1Osc1Freq"), storedB) << "layer A takes layer 2 of the patch";
    EXPECT_FLOAT_EQ (mainPlain ("L1FilterCutoff"), storedCutoffB);
    EXPECT_FLOAT_EQ (mainPlain ("L2Osc1Freq"), layerBBefore) << "layer B is untouched";
    // One event proves both that the layer was announced once and that patchLoadStarted was not
    // called.
    EXPECT_EQ (recorder.events, juce::StringArray { "patch 1" }) << "no whole-patch load";
    EXPECT_EQ (manager().getLayerSourcePath (1), file.getFullPathName());
    EXPECT_EQ (manager().getLayerSourceId (1), 2);
    EXPECT_EQ (manager().getLayerSourceName (1), "Two Layer Patch");
}

TEST_F (PatchManagerLayersTest, ALayerLoadNamesOnceWhatItsLayerHoldsThatCannotBeUsed)
{
    // Two parameters of layer 2 get distinct values: one will be damaged in the file, the other
    // must still load.
    setMain ("L2FilterCutoff", 0.6f);
    setMain ("L2FilterResonance", 0.3f);
    const auto file = save ("Damaged Layer");
    const auto storedResonance = mainPlain ("L2FilterResonance");

    // One letter of a parameter id flipped in layer 2, and a layer description far too long.
    auto text = file.loadFileAsString();
    // The same parameter ids occur in both layers, as the file stores them without the L1 or L2
    // prefix. The search for the cutoff therefore starts at layer 2, or it would hit layer 1.
    const auto layer2 = text.indexOf ("<parameter_layer id=\"2\"");
    ASSERT_GT (layer2, 0);
    const auto cutoff = text.indexOf (layer2, "id=\"FilterCutoff\"");
    ASSERT_GT (cutoff, layer2);
    text = text.replaceSection (cutoff, 18, "id=\"FilterCutofg\"");
    text = text.replace ("<parameter_layer id=\"2\" category=\"\"", "<parameter_layer id=\"2\" category=\"" + juce::String::repeatedString ("x", 5000) + "\"");
    ASSERT_TRUE (file.replaceWithText (text));

    setMain ("L1FilterCutoff", 0.1f);
    setMain ("L1FilterResonance", 0.9f);
    recorder.reports.clear();
    // Source before target: layer 2 of the file goes into layer 1 of the instrument.
    manager().loadLayerFromFile (file.getFullPathName(), 2, 1);

    EXPECT_FLOAT_EQ (mainPlain ("L1FilterResonance"), storedResonance) << "the rest of the layer loads";
    ASSERT_EQ (recorder.reports.size(), 1u) << "named once";
    const auto& report = recorder.reports.front();
    EXPECT_EQ (report.patchName, "Damaged Layer");
    // The unknown id is reported under the layer it was meant for, so FilterCutofg from layer 2 of
    // the file appears with the prefix L1.
    EXPECT_TRUE (report.unknownIds.contains ("L1FilterCutofg")) << report.unknownIds.joinIntoString (", ");
    EXPECT_FALSE (report.cutTexts.isEmpty()) << "the long description is cut and said";

    // A sound layer loads without a word.
    recorder.reports.clear();
    // The same call on an undamaged file, to show that the report comes from the damage and not
    // from loading a layer as such.
    manager().loadLayerFromFile (save ("Sound Layer").getFullPathName(), 2, 1);
    EXPECT_TRUE (recorder.reports.empty());
}

TEST_F (PatchManagerLayersTest, CopyingAOntoBCopiesEveryLayerParameterExceptLockedOnesAndTellsTheListenersInOrder)
{
    setMain ("L2Osc1Freq", 0.9f);
    const auto source = save ("Source");
    // Gives layer A a source, which the copy is expected to hand on to layer B.
    manager().loadLayerFromFile (source.getFullPathName(), 2, 1); // layer A comes from layer 2 of Source

    std::mt19937 random (99);
    std::uniform_real_distribution<float> position (0.0f, 1.0f);
    // Layer A no longer matches its source after this, so the copy must take the live values and
    // cannot simply load the file again.
    for (auto [tree, parameter] : allParameters())
        if (parameter->getParameterID().startsWith ("L1") && isRestorable (parameter))
            setNormalised (*tree, *parameter, position (random));

    // Locked on the target side. The lock has to hold for a copy just as for a load.
    auto* locked = parameters().getValueTreeState().getParameter ("L2Osc2Freq");
    const auto lockedValue = mainPlain ("L2Osc2Freq");
    flagsOf (locked)->setLocked (true);
    const auto master = mainPlain ("MasterVolume");
    recorder.events.clear();

    manager().copyLayer (1, 2);
    flagsOf (locked)->setLocked (false);

    EXPECT_EQ (recorder.events, (juce::StringArray { "patch 2", "edited 2" }));
    int compared = 0;
    for (auto [tree, parameter] : allParameters())
    {
        const auto id = parameter->getParameterID();
        // The prefix alone is not enough: the id must also name a parameter that exists per layer.
        // L1Osc1Freq, for example, is looked up as Osc1Freq and compared with L2Osc1Freq.
        if (! id.startsWith ("L1") || ! parameters().isLayeredParameter (id.substring (2)) || ! isRestorable (parameter))
            continue;
        const auto targetId = "L2" + id.substring (2);
        if (targetId == "L2Osc2Freq")
            continue;
        EXPECT_FLOAT_EQ (plain (*tree, targetId), plain (*tree, id)) << targetId;
        ++compared;
    }
    EXPECT_GT (compared, 50);
    EXPECT_FLOAT_EQ (mainPlain ("L2Osc2Freq"), lockedValue) << "a locked parameter of the target keeps its value";
    EXPECT_FLOAT_EQ (mainPlain ("MasterVolume"), master);

    // Layer B names the file layer A came from, although the values were edited since.
    EXPECT_EQ (manager().getLayerSourcePath (2), source.getFullPathName());
    EXPECT_EQ (manager().getLayerSourceId (2), 2);
    EXPECT_EQ (manager().getLayerSourceName (2), "Source");
    // The library's mark moves along too, so the browser's entry and the manager agree about layer
    // B.
    EXPECT_EQ ((int) library().getLibrary().getChildWithProperty ("path", source.getFullPathName())["selected_patch_layer_id_2"], 2);

    recorder.events.clear();
    // A layer onto itself and layer numbers outside 1 and 2 are ignored without any event.
    for (const auto& [from, to] : { std::pair { 1, 1 }, std::pair { 0, 2 }, std::pair { 1, 3 } })
        manager().copyLayer (from, to);
    EXPECT_TRUE (recorder.events.isEmpty());
}

TEST_F (PatchManagerLayersTest, UnusableLayerSourcesChangeNothingAndNotifyNobody)
{
    setMain ("L1Osc1Freq", 0.3f);
    const auto before = mainPlain ("L1Osc1Freq");
    const auto malformed = folder.getChildFile ("malformed.xml");
    // Ends inside a tag, so the parser has to reject it.
    malformed.replaceWithText ("<patch><parameter_data><parameter_layer id=\"1\"");
    const auto emptyFile = folder.getChildFile ("empty.xml");
    emptyFile.create();
    // Well-formed, but with layer 1 only, so asking it for layer 2 or 0 fails for want of the
    // layer and not because of the file. Its value of 1 would show in the parameter if layer 1
    // were loaded by mistake.
    const auto oneLayer = folder.getChildFile ("one.xml");
    oneLayer.replaceWithText ("<patch><parameter_data><parameter_layer id=\"1\"><PARAM id=\"Osc1Freq\" value=\"1\"/></parameter_layer>"
                              "</parameter_data></patch>");
    recorder.events.clear();

    // In turn: no path, a folder, a missing file, broken XML, an empty file and a relative path.
    for (const auto& path : { juce::String(), folder.getFullPathName(), folder.getChildFile ("missing.xml").getFullPathName(),
                              malformed.getFullPathName(), emptyFile.getFullPathName(), juce::String ("relative.xml") })
        manager().loadLayerFromFile (path, 1, 1);
    manager().loadLayerFromFile (oneLayer.getFullPathName(), 2, 1);
    manager().loadLayerFromFile (oneLayer.getFullPathName(), 0, 1);

    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_FLOAT_EQ (mainPlain ("L1Osc1Freq"), before);

    // A file that cannot be read is named with the reason; a missing layer of a good file is no problem of the file.
    juce::StringArray notices;
    for (const auto& notice : processor.getUserNotices().takePending())
        notices.add (notice.title + ": " + notice.message);
    EXPECT_TRUE (notices.contains ("WARNING: The patch " + malformed.getFullPathName()
                                   + " could not be loaded: it is not well-formed XML (unmatched tags). The sound stays as it was."))
        << notices.joinIntoString ("\n");
    EXPECT_TRUE (notices.contains ("WARNING: The patch " + emptyFile.getFullPathName() + " could not be loaded: it is empty. The sound stays as it was."))
        << notices.joinIntoString ("\n");
    // Keeps the two kinds of failure apart: a request for a layer that is not there must not blame
    // the file.
    for (const auto& notice : notices)
        EXPECT_FALSE (notice.contains (oneLayer.getFullPathName())) << notice;
}

TEST_F (PatchManagerLayersTest, ASaveRightAfterTheLayerModeChangesMarksOnlyTheSilentLayerEmpty)
{
    // Changed through the parameter, as a host or a controller does, and saved before anything else runs.
    const std::pair<const char*, std::array<bool, 2>> cases[] = { { "A", { false, true } }, { "B", { true, false } },
                                                                   { "Stack", { false, false } }, { "Split", { false, false } } };
    auto* layerMode = parameters().getValueTreeState().getParameter ("LayerMode");

    for (const auto& [mode, empty] : cases)
    {
        SCOPED_TRACE (mode);
        // Only the parameter is set here, unlike in setNormalised, so the value tree may still
        // hold the previous mode when the save begins. The save has to go by the new mode all the
        // same.
        layerMode->setValueNotifyingHost (layerMode->getValueForText (mode));
        const juce::String name = juce::String ("Mode ") + mode;
        ASSERT_TRUE (manager().savePatch (juce::ValueTree ("metadata", { { "name", name }, { "collection", "User" } }),
                                          folder.getFullPathName(), false));

        // Read back from the file without a filter, in layer order, so child 0 is layer A and
        // child 1 is layer B.
        const auto entries = osmira::LibraryManager::buildLayerEntries (folder.getChildFile (name + ".xml").getFullPathName(), {});
        ASSERT_EQ (entries.getNumChildren(), 2);
        EXPECT_EQ ((bool) entries.getChild (0)["empty"], empty[0]);
        EXPECT_EQ ((bool) entries.getChild (1)["empty"], empty[1]);
    }
}

TEST_F (PatchManagerLayersTest, SavingStampsTheLayersAndAFailedSaveKeepsTheirSources)
{
    const auto source = save ("Origin");
    manager().loadLayerFromFile (source.getFullPathName(), 1, 2);
    ASSERT_EQ (manager().getLayerSourcePath (2), source.getFullPathName());

    // A folder with the name of the file to be written makes the save fail, whatever the rights of
    // the user running the test.
    ASSERT_TRUE (folder.getChildFile ("Blocked.xml").createDirectory());
    EXPECT_FALSE (manager().savePatch (juce::ValueTree ("metadata", { { "name", "Blocked" }, { "category", "Pad" } }), folder.getFullPathName(), false));
    EXPECT_EQ (manager().getLayerSourcePath (2), source.getFullPathName()) << "a failed save changes no state";

    // The value 1 is the layer mode's own unit, not a normalised position.
    parameters().getValueTreeState().getParameterAsValue ("LayerMode").setValue (1); // layer B alone
    ASSERT_TRUE (manager().savePatch (juce::ValueTree ("metadata", { { "name", "Stamped" }, { "category", "Pad" }, { "collection", "User" } }),
                                      folder.getFullPathName(), false));
    // After a successful save the layer belongs to the saved patch, so it loses its old source and
    // takes the category from the metadata.
    EXPECT_EQ (manager().getLayerSourcePath (2), "");
    EXPECT_EQ (manager().getLayerCategory (2), "Pad");
    EXPECT_FALSE (manager().isLayerEmpty (2));

    const auto saved = folder.getChildFile ("Stamped.xml");
    const auto entries = osmira::LibraryManager::buildLayerEntries (saved.getFullPathName(), {});
    ASSERT_EQ (entries.getNumChildren(), 2);
    EXPECT_EQ ((bool) entries.getChild (0)["empty"], true) << "LayerMode 1 plays layer B only";
    EXPECT_EQ ((bool) entries.getChild (1)["empty"], false);

    int inLibrary = 0;
    for (const auto& entry : library().getLayerLibrary())
        inLibrary += entry["path"].toString() == saved.getFullPathName() ? 1 : 0;
    // The same name again, so the same file is overwritten. Its two layer entries must be
    // replaced; adding to them would give four.
    ASSERT_TRUE (manager().savePatch (juce::ValueTree ("metadata", { { "name", "Stamped" }, { "collection", "User" } }), folder.getFullPathName(), false));
    int afterSecondSave = 0;
    for (const auto& entry : library().getLayerLibrary())
        afterSecondSave += entry["path"].toString() == saved.getFullPathName() ? 1 : 0;
    EXPECT_EQ (inLibrary, 2);
    EXPECT_EQ (afterSecondSave, 2) << "a save replaces the saved file's layer entries";
}

TEST_F (PatchManagerLayersTest, HostStateCarriesThePatchNameAndPathAndEveryValue)
{
    setMain ("L1FilterCutoff", 0.33f);
    setMain ("MasterVolume", 0.2f);
    const auto file = save ("Hosted");
    ASSERT_TRUE (manager().loadPatchFile (file.getFullPathName()));
    // Neither the file nor the patch as loaded holds this value, so restoring by reading the file
    // again would lose it.
    setMain ("L2Osc1Freq", 0.77f); // edited after the load: the state carries the live value

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // A second processor, while the first stays alive to compare with. It gets nothing but the
    // state block and the shared test home.
    PluginProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    auto& restoredManager = restored.getPatchManager();

    EXPECT_EQ (restoredManager.getCurrentPatchName(), "Hosted");
    EXPECT_EQ (restoredManager.getCurrentPatchFile(), file);
    for (const auto* id : { "L1FilterCutoff", "MasterVolume", "L2Osc1Freq" })
        EXPECT_FLOAT_EQ ((float) restored.getParameters().getValueTreeState().getParameterAsValue (id).getValue(), mainPlain (id)) << id;
}

TEST_F (PatchManagerLayersTest, UnusablePatchPathsChangeNothingAndNotifyNobody)
{
    setMain ("L1Osc1Freq", 0.3f);
    const auto before = mainPlain ("L1Osc1Freq");
    const auto malformed = folder.getChildFile ("malformed.xml");
    // Broken off inside a tag like the layer case, but with the parameter directly under the
    // parameter data, as a whole patch holds it.
    malformed.replaceWithText ("<patch><parameter_data><PARAM id=\"L1Osc1Freq\" value=\"1\"");
    const auto emptyFile = folder.getChildFile ("empty.xml");
    emptyFile.create();
    recorder.events.clear();

    // Unlike loadLayerFromFile, this call returns whether it worked, so each path is checked by
    // itself.
    for (const auto& path : { juce::String(), folder.getFullPathName(), folder.getChildFile ("missing.xml").getFullPathName(),
                              malformed.getFullPathName(), emptyFile.getFullPathName() })
        EXPECT_FALSE (manager().loadPatchFile (path)) << path;

    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_FLOAT_EQ (mainPlain ("L1Osc1Freq"), before);
    // No patch was loaded before, so a failed load must not leave a half-made current patch
    // behind.
    EXPECT_FALSE (manager().getCurrentPatch().isValid());
}

TEST_F (PatchManagerLayersTest, HostThreadRestoresAreSerialisedWithMessageThreadLoads)
{
    setMain ("L1Osc1Freq", 0.25f);
    const auto fileA = save ("Thread A");
    setMain ("L1Osc1Freq", 0.75f);
    const auto fileB = save ("Thread B");

    juce::ValueTree hostPatch ("state");
    // Taken before the thread starts, while nothing else touches the manager. It holds the live
    // value of 0.75, the same as in the second file.
    manager().createCurrentPatchTree (hostPatch);

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 5; ++i)
        {
            // Trees are shared handles without locking, so each load gets its own copy and
            // hostPatch is only read.
            auto copy = hostPatch.createCopy();
            manager().loadPatch (copy);
        }
        done = true;
    });

    // Alternates between the files as A, B, A, B, A while the other thread loads.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (manager().loadPatchFile ((i % 2 == 0 ? fileA : fileB).getFullPathName()));

    host.join();
    // Loads on the other thread leave reports for the message thread. They are delivered here,
    // while the manager and the recorder still exist.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the host's load-finished reports
    EXPECT_TRUE (done);
    const auto value = parameters().getValueTreeState().getParameter ("L1Osc1Freq")->getValue();
    // Which load came last is open, so both values are right. Anything else would mean that two
    // loads had mixed.
    EXPECT_TRUE (juce::approximatelyEqual (value, 0.25f) || juce::approximatelyEqual (value, 0.75f)) << value;
}

TEST_F (PatchManagerLayersTest, PreviousSourceIdIsTheOneTheLayerHadBeforeItsLastChange)
{
    // A layer that has never changed its source reports the current id as its previous one.
    EXPECT_EQ (manager().getPreviousLayerSourceId (1), manager().getLayerSourceId (1)) << "never replaced";
    EXPECT_EQ (manager().getLayerSourceName (1), "");

    const auto file = save ("Sources");
    manager().loadLayerFromFile (file.getFullPathName(), 2, 1);
    EXPECT_EQ (manager().getLayerSourceId (1), 2);
    // The ids of layer 1 run 0, 2, 1 through this test, and the previous id trails one step
    // behind: 0 after the first load, 2 after the second.
    EXPECT_EQ (manager().getPreviousLayerSourceId (1), 0);

    manager().loadLayerFromFile (file.getFullPathName(), 1, 1);
    EXPECT_EQ (manager().getLayerSourceId (1), 1);
    EXPECT_EQ (manager().getPreviousLayerSourceId (1), 2);
    // Loads into layer 1 leave the history of layer 2 alone.
    EXPECT_EQ (manager().getPreviousLayerSourceId (2), manager().getLayerSourceId (2));
}

TEST_F (PatchManagerLayersTest, UndoingALayerLoadRestoresItsParametersAndItsSource)
{
    // Sets the two layers of the file apart, so that loading layer 2 after layer 1 visibly changes
    // the oscillator.
    setMain ("L2Osc1Freq", 0.9f);
    const auto file = save ("Undoable");
    manager().loadLayerFromFile (file.getFullPathName(), 1, 1);
    const auto firstValue = mainPlain ("L1Osc1Freq");

    auto* undo = parameters().getValueTreeState().undoManager;
    ASSERT_NE (undo, nullptr);
    // Closes the step that holds the first load. Without it one undo could take back both loads,
    // and the source id would not return to 1.
    undo->beginNewTransaction();
    manager().loadLayerFromFile (file.getFullPathName(), 2, 1);
    ASSERT_EQ (manager().getLayerSourceId (1), 2);
    ASSERT_NE (mainPlain ("L1Osc1Freq"), firstValue);

    ASSERT_TRUE (undo->undo());
    // The source is part of the undo step, so the layer does not go on naming a patch layer it no
    // longer plays.
    EXPECT_EQ (manager().getLayerSourceId (1), 1);
    EXPECT_FLOAT_EQ (mainPlain ("L1Osc1Freq"), firstValue);
}

TEST_F (PatchManagerLayersTest, OneUndoTakesBackAWholeLibraryLoadWithBothLayers)
{
    setMain ("L1Osc1Freq", 0.2f);
    setMain ("L2Osc1Freq", 0.8f);
    const auto file = save ("Whole");
    // Both layers leave their saved values, so the load has something to change in each and the
    // undo something to restore.
    setMain ("L1Osc1Freq", 0.5f);
    setMain ("L2Osc1Freq", 0.5f);
    const auto before1 = mainPlain ("L1Osc1Freq");
    const auto before2 = mainPlain ("L2Osc1Freq");

    auto* undo = parameters().getValueTreeState().undoManager;
    undo->beginNewTransaction();
    // Selecting the entry is what loads the patch, along the same route as a click in the library.
    // Both layers have changed when the call returns.
    library().setSelected (file.getFullPathName(), true);
    ASSERT_NE (mainPlain ("L1Osc1Freq"), before1);
    ASSERT_NE (mainPlain ("L2Osc1Freq"), before2);

    // A single undo has to restore both layers. If marking the layers opened a transaction of its
    // own, it would take back only the last part.
    ASSERT_TRUE (undo->undo());
    EXPECT_FLOAT_EQ (mainPlain ("L1Osc1Freq"), before1);
    EXPECT_FLOAT_EQ (mainPlain ("L2Osc1Freq"), before2) << "the layer marks of the load do not split its undo step";
}
