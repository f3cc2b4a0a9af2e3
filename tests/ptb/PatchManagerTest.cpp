/*
 * Tests the patch manager against a real parameter tree with two parameters, from loading a tree
 * in memory up to a library on disk. The fixtures build on each other: the first has a manager
 * without files, the second adds a private folder, the third a props file, a library and factory
 * and user folders. Most tests save known values, move the parameters away and load, so that the
 * parameter values tell which patch was applied. Listeners record the notifications. Library
 * updates run in the background, so tests that need the finished list pump messages until the
 * update has ended.
 */
#include "utils/DataFolders.h"
#include "parameters/InternalProcessor.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include "PatchFixtures.h"

#include <gtest/gtest.h>

namespace
{
using Host = osmira::helpers::InternalProcessor;

// Two kinds of parameter: "Plain" is JUCE's own class, while "Maker" can be locked or kept out of
// patches. Their defaults, 1 and 2, serve in the tests as the values that show nothing was
// applied.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Plain", 1 }, "Plain", 0.0f, 10.0f, 1.0f));
    layout.add (std::make_unique<halvane::ProcessorParameterFloat> ("Maker", "Maker", juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f,
                                                                    juce::String(), nullptr, nullptr));
    return layout;
}

// Keeps the path of each started load in order, and counts the ends separately, so that a load
// which starts but does not finish can be told apart. Tests that save first clear the record
// before the step they check.
struct LoadRecorder : halvane::ptb::PatchManager::Listener
{
    void patchLoadStarted (juce::ValueTree&, const juce::String& path) override { started.add (path); }
    void patchLoadFinished() override { ++finished; }
    juce::StringArray started;
    int finished = 0;
};

class PatchManagerTest : public ::testing::Test
{
public:
    PatchManagerTest() { manager.addListener (&recorder); }
    // Runs before any member is destroyed, so the manager and the recorder both still exist here.
    ~PatchManagerTest() override { manager.removeListener (&recorder); }

    // Gives the value in the parameter's own range, not normalised to 0..1. The id must be one
    // from makeLayout, as the pointer is used without a check.
    float plainValue (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }

    // Builds a patch in memory in the order metadata, then parameter_data. The values are in the
    // parameters' own range, and ids without a matching parameter are allowed.
    juce::ValueTree makePatch (std::initializer_list<std::pair<const char*, float>> values)
    {
        juce::ValueTree data ("parameter_data");
        for (const auto& [id, value] : values)
            data.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
        juce::ValueTree patch ("patch");
        patch.appendChild (juce::ValueTree ("metadata", { { "name", "Test" } }), nullptr);
        patch.appendChild (data, nullptr);
        return patch;
    }

    // The order of these members matters: the tree refers to the host and the undo manager, and
    // the manager refers to the tree. Members are destroyed in reverse, so each one goes before
    // what it refers to.
    Host host;
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree { host, &undo, "parameter_data", makeLayout() };
    halvane::ptb::PatchManager manager { tree, { "Osmira", "1.0" } };
    LoadRecorder recorder;
};
} // namespace

TEST_F (PatchManagerTest, LoadingAPatchSetsParametersAndReportsStartAndEnd)
{
    // "Unknown" has no parameter in the layout. It must not stop the other two values from being
    // applied.
    auto patch = makePatch ({ { "Plain", 4.0f }, { "Maker", 7.0f }, { "Unknown", 3.0f } });
    manager.loadPatch (patch);

    EXPECT_FLOAT_EQ (plainValue ("Plain"), 4.0f);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 7.0f);
    // The patch came from memory and not from a file, so the one reported path is empty.
    EXPECT_EQ (recorder.started, juce::StringArray { "" });
    EXPECT_EQ (recorder.finished, 1) << "on the message thread the end is reported at once";
    EXPECT_EQ (manager.getCurrentPatchName(), "Test");
}

TEST_F (PatchManagerTest, LockedAndNonRestorableParametersKeepTheirValues)
{
    auto* maker = dynamic_cast<halvane::ProcessorParameterFloat*> (tree.getParameter ("Maker"));
    ASSERT_NE (maker, nullptr);

    maker->setLocked (true);
    auto patch = makePatch ({ { "Maker", 9.0f } });
    manager.loadPatch (patch);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f);

    // The lock is taken off before the second load, so that only the restore flag can keep the
    // value at 2 this time; the patch still asks for 9.
    maker->setLocked (false);
    maker->setRestoreFromPatch (false);
    manager.loadPatch (patch);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f);
}

TEST_F (PatchManagerTest, CurrentPatchTreeCarriesMetadataWithPathThenTheState)
{
    // Nothing has been loaded yet, so there is no metadata to put in front of the state.
    juce::ValueTree empty ("state");
    manager.createCurrentPatchTree (empty);
    ASSERT_EQ (empty.getNumChildren(), 1) << "without a patch only the state";
    EXPECT_EQ (empty.getChild (0).getType().toString(), "parameter_data");

    auto patch = makePatch ({ { "Plain", 5.0f } });
    manager.loadPatch (patch);
    juce::ValueTree state ("state");
    manager.createCurrentPatchTree (state);
    ASSERT_EQ (state.getNumChildren(), 2);
    EXPECT_EQ (state.getChild (0).getType().toString(), "metadata");
    EXPECT_TRUE (state.getChild (0).hasProperty ("path"));
    EXPECT_EQ (state.getChild (1).getType().toString(), "parameter_data");
}

TEST_F (PatchManagerTest, NothingIsAppliedDuringAnUndo)
{
    // The transactions before and after the change set it apart, so the undo below takes back
    // exactly this one. Writing through the parameter's Value changes the tree's property by way
    // of the undo manager, and undoing it therefore calls the tree's listeners.
    undo.beginNewTransaction();
    tree.getParameterAsValue ("Plain").setValue (6.0f);
    undo.beginNewTransaction();

    // Simulate an undo in progress by loading from a value-tree listener that runs during undo().
    struct Trigger : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            // The flag is set before the load, so any property change that the load itself causes
            // cannot start another one from inside this callback.
            if (! fired)
            {
                fired = true;
                auto patch = owner->makePatch ({ { "Maker", 8.0f } });
                owner->manager.loadPatch (patch);
            }
        }
        PatchManagerTest* owner = nullptr;
        bool fired = false;
    } trigger;
    trigger.owner = this;

    // The listener is a local object, so it is attached only around the undo and removed before
    // the checks, where a failed ASSERT would leave the function.
    tree.state.addListener (&trigger);
    undo.undo();
    tree.state.removeListener (&trigger);

    // Without this check, a listener that was not called would leave "Maker" at 2 as well, and the
    // test would show nothing.
    ASSERT_TRUE (trigger.fired);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f);
    // The load announces its start but not its end, and "Maker" stays at 2 instead of taking 8.
    EXPECT_EQ (recorder.started.size(), 1);
    EXPECT_EQ (recorder.finished, 0);
}

namespace
{
/** A patch manager with a private patch folder on disk. */
class PatchManagerFileTest : public PatchManagerTest
{
public:
    // The folder object only names a path that did not exist; the directory itself is made here,
    // before a test body runs.
    PatchManagerFileTest() { folder.createDirectory(); }
    // Deletes everything the test wrote. The base class's manager still exists at this point, as
    // its members are destroyed later.
    ~PatchManagerFileTest() override { folder.deleteRecursively(); }

    // The name also decides the file that savePatch writes: "Round Trip" goes to "Round Trip.xml"
    // in the given folder.
    juce::ValueTree metadataNamed (const juce::String& name) { return juce::ValueTree ("metadata", { { "name", name } }); }
    juce::String folderPath() const { return folder.getFullPathName(); }

    // Counts quick saves apart from ordinary loads. Tests add it as a local object, so they have
    // to remove it again before they end.
    struct QuickSaveRecorder : halvane::ptb::PatchManager::Listener
    {
        void patchQuickSaved (halvane::ptb::PatchManager&) override { ++quickSaved; }
        int quickSaved = 0;
    };

    // Inside this process's own test root: parallel test processes never share the folder.
    juce::File folder { osmira::getDataFolders().getUserPatchFolder().getParentDirectory().getNonexistentChildFile ("osmira-patches", {}, false) };
};
} // namespace

TEST_F (PatchManagerFileTest, SavedPatchLoadsBackEveryValueAndLockedParametersStay)
{
    tree.getParameterAsValue ("Plain").setValue (3.5f);
    tree.getParameterAsValue ("Maker").setValue (6.25f);
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Round Trip"), folderPath(), false));
    const auto file = folder.getChildFile ("Round Trip.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager.getCurrentPatchFile(), file);

    // Moves both parameters away from the saved 3.5 and 6.25 and locks "Maker", so that the load
    // has one value to bring back and one to leave at 2.
    tree.getParameterAsValue ("Plain").setValue (1.0f);
    tree.getParameterAsValue ("Maker").setValue (2.0f);
    dynamic_cast<halvane::ProcessorParameterFloat*> (tree.getParameter ("Maker"))->setLocked (true);
    // Forgets any starts recorded up to here, so that the list compared below holds just this
    // load.
    recorder.started.clear();

    ASSERT_TRUE (manager.loadPatchFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 3.5f);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f) << "a locked parameter keeps its value";
    EXPECT_EQ (recorder.started, juce::StringArray { file.getFullPathName() });
    EXPECT_EQ (manager.getCurrentPatchName(), "Round Trip");
}

TEST_F (PatchManagerFileTest, UnusablePathsChangeNothingAndNotifyNobody)
{
    // The paths fail for different reasons: no path, a missing file, a folder, an empty file, XML
    // that is cut off, text that is no XML, well-formed XML with another root, and a path that is
    // not absolute.
    const auto emptyFile = folder.getChildFile ("empty.xml");
    emptyFile.create();
    const auto malformed = folder.getChildFile ("malformed.xml");
    malformed.replaceWithText ("<patch><metadata name=\"x");
    const auto junk = folder.getChildFile ("junk.xml");
    junk.replaceWithText ("not a patch at all");
    const auto notAPatch = folder.getChildFile ("other.xml");
    // Well-formed, and it even names "Plain" with a value of 9, so applying it in spite of the
    // wrong root could show in the check against 1.
    notAPatch.replaceWithText ("<something><parameter_data><P id=\"Plain\" value=\"9\"/></parameter_data></something>");

    const juce::StringArray paths { "", folder.getChildFile ("missing.xml").getFullPathName(), folderPath(),
                                    emptyFile.getFullPathName(), malformed.getFullPathName(), junk.getFullPathName(), notAPatch.getFullPathName(),
                                    "relative.xml" };

    for (const auto& path : paths)
    {
        EXPECT_FALSE (manager.loadPatchFile (path)) << path;
        EXPECT_TRUE (recorder.started.isEmpty()) << path;
        EXPECT_EQ (recorder.finished, 0) << path;
        EXPECT_FLOAT_EQ (plainValue ("Plain"), 1.0f) << path;
        // Nothing was loaded before the loop either, so a valid current patch could only come from
        // one of these paths.
        EXPECT_FALSE (manager.getCurrentPatch().isValid()) << path;
    }
}

TEST_F (PatchManagerFileTest, SavingOverTheCurrentFileIsAQuickSaveAndDropsTheAlphaMark)
{
    QuickSaveRecorder quick;
    manager.addListener (&quick);

    // The same metadata tree is passed to both saves, so name and folder are equal and the second
    // save meets the file that is already current.
    auto metadata = metadataNamed ("Lead");
    metadata.setProperty ("alpha", 1, nullptr);
    ASSERT_TRUE (manager.savePatch (metadata, folderPath(), true));
    // The first save creates the file. It was not the current one before, so this does not count
    // as a quick save.
    EXPECT_EQ (quick.quickSaved, 0);
    EXPECT_EQ (manager.getCurrentPatch().getChildWithName ("metadata")["alpha"].toString(), "1") << "replacing keeps alpha";
    // A save reports a finished load too, so the counter is already above zero although no patch
    // file was opened by the test.
    const auto finishedAfterFirst = recorder.finished;
    EXPECT_GE (finishedAfterFirst, 1);

    tree.getParameterAsValue ("Plain").setValue (8.0f);
    // The last argument is false this time. Together with the current file as the target, that
    // makes it a quick save, and the alpha mark is dropped.
    ASSERT_TRUE (manager.savePatch (metadata, folderPath(), false));
    EXPECT_EQ (quick.quickSaved, 1);
    EXPECT_EQ (manager.getCurrentPatchFile(), folder.getChildFile ("Lead.xml"));

    // Reads the file back from disk, because the mark has to be gone from what was written and not
    // only from the manager's state.
    const auto xml = juce::XmlDocument::parse (folder.getChildFile ("Lead.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->getChildByName ("metadata")->hasAttribute ("alpha"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";
    manager.removeListener (&quick);
}

TEST_F (PatchManagerFileTest, NamesWithADotKeepTheirTailAndBadNamesWriteNothing)
{
    // If ".5" were taken for a file extension and replaced, both names would end up in "Pad 1.xml"
    // and the second save would overwrite the first.
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Pad 1.5"), folderPath(), false));
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Pad 1"), folderPath(), false));
    EXPECT_TRUE (folder.getChildFile ("Pad 1.5.xml").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Pad 1.xml").existsAsFile());

    // Remembered along with a cleared counter, so that the refused saves below can be shown to
    // leave the current file and the notifications alone.
    const auto patchFile = manager.getCurrentPatchFile();
    recorder.finished = 0;

    // An empty name, the parent folder, a leading dot, and two names that contain a separator and
    // would lead to another folder.
    for (const auto* name : { "", "..", ".hidden", "../escape", "a/b" })
        EXPECT_FALSE (manager.savePatch (metadataNamed (name), folderPath(), false)) << name;

    // Counts folders as well as files: a save of "a/b" that created the folder "a" would raise the
    // number to 3.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.xml").exists());
    EXPECT_EQ (manager.getCurrentPatchFile(), patchFile);
    EXPECT_EQ (recorder.finished, 0);
}

TEST_F (PatchManagerFileTest, AFailedWriteReportsFailureAndChangesNoState)
{
    // A successful save first, so that there is a current file and name which the failed one could
    // wrongly replace.
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Keep"), folderPath(), false));
    const auto file = folder.getChildFile ("Keep.xml");

    QuickSaveRecorder quick;
    manager.addListener (&quick);
    recorder.finished = 0;
    tree.getParameterAsValue ("Plain").setValue (9.0f);

    // A folder where the file should go cannot be replaced by a file, whatever the user's rights.
    const auto blocked = folder.getChildFile ("Blocked.xml");
    ASSERT_TRUE (blocked.createDirectory());
    // The last argument asks for an existing target to be replaced, so the refusal comes from the
    // folder in the way and not from a missing permission to overwrite.
    EXPECT_FALSE (manager.savePatch (metadataNamed ("Blocked"), folderPath(), true));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (manager.getCurrentPatchFile(), file);
    EXPECT_EQ (manager.getCurrentPatchName(), "Keep");
    EXPECT_EQ (quick.quickSaved, 0);
    EXPECT_EQ (recorder.finished, 0);
    // Only files are counted, so the folder "Blocked.xml" is left out and "Keep.xml" is the single
    // one.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";
    manager.removeListener (&quick);
}

namespace
{
/** A full manager: props file, library and factory and user folders under a private home. */
class PatchManagerLibraryTest : public PatchManagerFileTest
{
public:
    // Both patch folders exist before any full manager is built, so tests can save patches into
    // them first with the plain manager of the base class.
    PatchManagerLibraryTest()
    {
        folders.factory.createDirectory();
        folders.user.createDirectory();
    }

    // Without alpha the property is left out altogether rather than set to 0.
    juce::ValueTree factoryMetadata (const juce::String& name, bool alpha)
    {
        juce::ValueTree metadata ("metadata", { { "name", name }, { "collection", "Factory" } });
        if (alpha)
            metadata.setProperty ("alpha", 1, nullptr);
        return metadata;
    }

    // Each call builds a new manager on the same props file, library file and folders, so calling
    // it again after the first one has gone acts as the next start of the plug-in. It shares the
    // parameter tree with the base class's manager, which is why plainValue also shows what the
    // new one loads. The manager takes ownership of the library, while the library's undo manager
    // belongs to the fixture and outlives both.
    std::unique_ptr<halvane::ptb::PatchManager> makeFullManager()
    {
        auto library = std::make_unique<halvane::ptb::MDL_Manager> (folder.getChildFile ("Data/PTB_md_lib.halvane"), libraryUndo,
                                                                     halvane::ptb::InstrumentIdentity { "Osmira", "1.0" });
        return std::make_unique<halvane::ptb::PatchManager> (tree, halvane::ptb::InstrumentIdentity { "Osmira", "1.0" }, propsFile,
                                                              std::move (library), folders);
    }

    juce::UndoManager libraryUndo;
    juce::File propsFile { folder.getChildFile ("Data/props.halvane") };
    halvane::ptb::PatchManager::Folders folders { folder.getChildFile ("Patches"), folder.getChildFile ("User Patches") };
};
} // namespace

TEST_F (PatchManagerLibraryTest, AlphaPatchLoadsAndOnlyASelectionLoadsAnEntry)
{
    // Each patch gets its own value, 2.5 for "Other" and 7.5 for "Init", and the parameter then
    // goes to 1. The value after a load thus tells which file was used.
    tree.getParameterAsValue ("Plain").setValue (2.5f);
    ASSERT_TRUE (manager.savePatch (factoryMetadata ("Other", false), folders.factory.getFullPathName(), false));
    tree.getParameterAsValue ("Plain").setValue (7.5f);
    ASSERT_TRUE (manager.savePatch (factoryMetadata ("Init", true), folders.factory.getFullPathName(), true));
    tree.getParameterAsValue ("Plain").setValue (1.0f);

    auto full = makeFullManager();
    // The factory folder comes first and the user folder second.
    ASSERT_EQ (full->getDirectoryList(), (juce::Array<juce::File> { folders.factory, folders.user }));
    // The folders are read by the background update the construction asked for.
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ! full->isUpdatingLibrary(); }));
    ASSERT_EQ (full->getLibrary()->getLibrary().getNumChildren(), 2);

    LoadRecorder loads;
    full->addListener (&loads);
    // No path is given: the manager has to find the patch through its alpha mark, and only "Init"
    // was saved with one.
    full->loadAlphaPatch();
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 7.5f);
    EXPECT_EQ (loads.started, juce::StringArray { folders.factory.getChildFile ("Init.xml").getFullPathName() });

    // Marking another entry alpha is not a request to load it; selecting it is.
    const auto otherPath = folders.factory.getChildFile ("Other.xml").getFullPathName();
    // Entries are found by their full path. The tree returned here shares its data with the
    // library, so setting a property on it changes the library's entry.
    auto other = full->getLibrary()->getLibrary().getChildWithProperty ("path", otherPath);
    other.setProperty ("alpha", 1, nullptr);
    EXPECT_EQ (loads.started.size(), 1);
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 7.5f);

    // The load happens within this call: the checks that follow do not pump messages first.
    full->getLibrary()->setSelected (otherPath, true);
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 2.5f);
    EXPECT_EQ (loads.started.size(), 2);
    full->removeListener (&loads);
}

TEST_F (PatchManagerLibraryTest, TheInitPatchLoadsAtOnceAndPatchesCopiedInMeanwhileAreListedAtTheNextStart)
{
    // "Init" holds 7.5 while the parameter itself goes back to 1, so a load that did nothing would
    // be noticed.
    tree.getParameterAsValue ("Plain").setValue (7.5f);
    ASSERT_TRUE (manager.savePatch (factoryMetadata ("Init", true), folders.factory.getFullPathName(), true));
    tree.getParameterAsValue ("Plain").setValue (1.0f);

    {
        // No library yet: the alpha-marked Init patch is found directly, before any scan ran.
        auto first = makeFullManager();
        EXPECT_TRUE (first->isUpdatingLibrary());
        // No messages have been pumped yet, so the update is pending and the library is still
        // empty.
        EXPECT_EQ (first->getLibrary()->getLibrary().getNumChildren(), 0);
        first->loadAlphaPatch();
        EXPECT_FLOAT_EQ (plainValue ("Plain"), 7.5f);
        EXPECT_EQ (first->getCurrentPatchName(), "Init");

        ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ! first->isUpdatingLibrary(); }));
        EXPECT_EQ (first->getLibrary()->getLibrary().getNumChildren(), 1);
        EXPECT_TRUE ((bool) first->getLibrary()->getLibrary().getChild (0)["selected"]) << "the loaded patch's entry is marked";
    }

    // Copied in while no instance ran: the stored library does not know it, the next start finds it.
    osmira::testing::writePatch (folders.user, "Copied", "User");
    // The first manager has ended with the block above, so this one starts from the library stored
    // on disk. That gives one entry at once, and the update then finds the copied patch as the
    // second.
    auto next = makeFullManager();
    EXPECT_EQ (next->getLibrary()->getLibrary().getNumChildren(), 1);
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ! next->isUpdatingLibrary(); }));
    EXPECT_EQ (next->getLibrary()->getLibrary().getNumChildren(), 2);
}

TEST_F (PatchManagerLibraryTest, AFolderThatTakesLongToReadDelaysOnlyTheListNeverTheManagerOrItsLoads)
{
    tree.getParameterAsValue ("Plain").setValue (7.5f);
    ASSERT_TRUE (manager.savePatch (factoryMetadata ("Init", true), folders.factory.getFullPathName(), true));
    tree.getParameterAsValue ("Plain").setValue (3.0f);
    ASSERT_TRUE (manager.savePatch (factoryMetadata ("Other", false), folders.factory.getFullPathName(), true));

    // A folder that takes as long as the test wants to read: the background work waits on an event
    // before it lists the folders.
    juce::WaitableEvent folderAnswers;
    // Atomic because the background thread sets it while the message thread polls it.
    std::atomic<bool> readingStarted { false };
    auto full = makeFullManager();
    full->setRecoveryTask ([&] (halvane::BackgroundJob* job)
                           {
                               readingStarted = true;
                               // Waits in steps of 5 ms rather than without limit, so the job also
                               // ends when its thread is asked to exit. If a check failed before
                               // the signal, the manager could otherwise wait for this task for
                               // good.
                               while (! folderAnswers.wait (5) && ! job->threadShouldExit()) {}
                           });

    // The checks below are meaningful only once the background work has really reached the waiting
    // task.
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return readingStarted.load(); }));

    // While the folder is being read, the manager answers: the initial patch and any file load.
    EXPECT_TRUE (full->isUpdatingLibrary());
    EXPECT_EQ (full->getLibrary()->getLibrary().getNumChildren(), 0);
    full->loadAlphaPatch();
    EXPECT_EQ (full->getCurrentPatchName(), "Init");
    EXPECT_TRUE (full->loadPatchFile (folders.factory.getChildFile ("Other.xml").getFullPathName()));
    // The value 3 belongs to "Other"; "Init", loaded just before, holds 7.5.
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 3.0f);

    // Lets the waiting task return, after which the update goes on and lists both files.
    folderAnswers.signal();
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ! full->isUpdatingLibrary(); }));
    EXPECT_EQ (full->getLibrary()->getLibrary().getNumChildren(), 2);
}

TEST_F (PatchManagerLibraryTest, AManagerEndedWhileListingStoresWhatWasListedAndTheNextStartGoesOnFromThere)
{
    // Far more patches than the three shown in the first step, so that the manager can be ended
    // with most of them still to come.
    constexpr int count = 40;

    for (int i = 0; i < count; ++i)
        osmira::testing::writePatch (folders.user, "User " + juce::String (i), "User")
            .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    int listedAtTheEnd = 0;

    {
        // Ended as a quit ends it, once the listing has shown its first patches (three at a time).
        struct FirstEntriesShown : halvane::ptb::MDL_Manager::Listener
        {
            void libraryUpdated() override { shown = true; }
            bool shown = false;
        } watch;

        auto first = makeFullManager();
        // Set before any messages are pumped, so that it already holds for the first step the
        // library shows.
        first->getLibrary()->setListingPace ({ 3, juce::RelativeTime::hours (1.0) });
        first->getLibrary()->addListener (&watch);
        ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return watch.shown; }));
        // The listener has served its purpose and is taken off before the manager is ended.
        first->getLibrary()->removeListener (&watch);

        // If the update were already complete, ending the manager here would interrupt nothing and
        // the test would lose its point.
        ASSERT_TRUE (first->isUpdatingLibrary());
        // Taken while the manager still exists. It is a lower bound for what the next start finds,
        // hence the comparison with "at least" below.
        listedAtTheEnd = first->getLibrary()->getLibrary().getNumChildren();
        ASSERT_GE (listedAtTheEnd, 3);
    }

    // What it had read is stored: the steps it showed, and what it read after the last one.
    auto next = makeFullManager();
    EXPECT_GE (next->getLibrary()->getLibrary().getNumChildren(), listedAtTheEnd);

    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ! next->isUpdatingLibrary(); }));
    // Both lists are sorted the same way, because the order of the library does not matter here.
    // The sort is by text, which puts "User 10" before "User 2" in both. Comparing whole lists
    // catches a patch that is missing as well as one listed twice, for instance when the second
    // start reads a file again that was already stored.
    juce::StringArray names;
    for (const auto& entry : next->getLibrary()->getLibrary())
        names.add (entry["name"].toString());
    names.sort (true);
    juce::StringArray expected;
    for (int i = 0; i < count; ++i)
        expected.add ("User " + juce::String (i));
    expected.sort (true);
    EXPECT_EQ (names, expected) << "every patch exactly once";
}

TEST_F (PatchManagerLibraryTest, APatchDamagedInsideItsParametersIsListedAndChoosingItSaysWhy)
{
    // The listing reads only what the library shows of a file, so it lists this one.
    const auto damaged = folders.user.getChildFile ("Damaged.xml");
    const auto text = osmira::testing::makePatch ("Damaged", "User").createXml()->toString();
    // Puts a stray "<" inside a parameter's tag. That breaks the XML, but the metadata and the
    // path by which the library finds the file are unaffected.
    ASSERT_TRUE (damaged.replaceWithText (text.replace ("<PARAM id=\"MasterVolume\"", "<PARAM id=\"MasterVolume\" <")));

    auto full = makeFullManager();
    juce::StringArray problems;
    // Collects each reported problem as one line, "title: message", so that the number of reports
    // and their wording can both be checked.
    full->setProblemHandler ([&] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); });
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ! full->isUpdatingLibrary(); }));
    ASSERT_TRUE (full->getLibrary()->getLibrary().getChildWithProperty ("path", damaged.getFullPathName()).isValid());

    // Selecting an entry makes the manager load its file, and here the complete parse fails. It
    // should be reported exactly once.
    full->getLibrary()->setSelected (damaged.getFullPathName(), true);
    ASSERT_EQ (problems.size(), 1) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems[0].startsWith ("WARNING: The patch " + damaged.getFullPathName() + " could not be loaded: it is not well-formed XML"))
        << problems[0];
    EXPECT_EQ (full->getCurrentPatchFile(), juce::File()) << "nothing was loaded";
}

TEST_F (PatchManagerLibraryTest, PropsFileGivesDirectoriesAndBrowserPropertiesWithDefaultsForTheRest)
{
    // The props file nests the browser's settings in a "PTB_Props" child. This one stores only the
    // sort state, so the slots and the directory list have to come from defaults.
    juce::ValueTree stored ("PTB_Props");
    stored.appendChild (juce::ValueTree ("PatchSortState", { { "id", 2 } }), nullptr);
    juce::ValueTree props ("props");
    props.appendChild (stored, nullptr);
    ASSERT_TRUE (halvane::saveCompressedValueTree (props, propsFile).wasOk());

    {
        auto full = makeFullManager();
        EXPECT_EQ (full->getDirectoryList(), (juce::Array<juce::File> { folders.factory, folders.user }))
            << "a props file without a directory list still lists the default folders";
        auto& browser = *full->getGuiProperties();
        EXPECT_EQ ((int) browser.getChildWithName ("PatchSortState")["id"], 2);
        // One slot for each MIDI program number, 0 to 127.
        EXPECT_EQ (browser.getChildWithName ("ProgChangeSlots").getNumChildren(), 128);
        // Rows count from 0: Dir0 is the factory folder and Dir1 the user folder.
        EXPECT_EQ (browser.getChildWithName ("GlobalDirectoryList")["Dir1"].toString(), folders.user.getFullPathName());
    }

    const auto extra = folder.getChildFile ("Extra");
    // A ValueTree is a reference to shared data. "stored" is already a child of "props", so adding
    // the list to it changes what the next line saves.
    stored.appendChild (juce::ValueTree ("GlobalDirectoryList", { { "Dir0", extra.getFullPathName() } }), nullptr);
    ASSERT_TRUE (halvane::saveCompressedValueTree (props, propsFile).wasOk());
    // The stored list is used as it stands: one row gives one folder, the defaults are not added,
    // and the folder need not exist on disk.
    EXPECT_EQ (makeFullManager()->getDirectoryList(), juce::Array<juce::File> { extra });
}

TEST_F (PatchManagerFileTest, RenamingWritesTheNewFileBeforeDeletingTheOldAndNeverTakesAnotherPatchsFile)
{
    tree.getParameterAsValue ("Plain").setValue (4.5f);
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Old Name"), folderPath(), false));
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Taken"), folderPath(), false));
    const auto oldFile = folder.getChildFile ("Old Name.xml");
    // The text is kept so that the refused rename can be shown to leave the other patch's content
    // unchanged, not merely its file in place.
    const auto takenText = folder.getChildFile ("Taken.xml").loadFileAsString();

    // The new name belongs to a different file. The rename has to fail before anything is written
    // or deleted.
    EXPECT_FALSE (manager.renamePatch (metadataNamed ("Taken"), folderPath(), oldFile.getFullPathName()));
    EXPECT_EQ (folder.getChildFile ("Taken.xml").loadFileAsString(), takenText);
    EXPECT_TRUE (oldFile.existsAsFile());

    for (const auto* badName : { "", "../Out", ".hidden" })
        EXPECT_FALSE (manager.renamePatch (metadataNamed (badName), folderPath(), oldFile.getFullPathName())) << badName;
    // The same applies to the source: a missing file or an empty path fails, and the valid new
    // name "X" must not produce a file.
    EXPECT_FALSE (manager.renamePatch (metadataNamed ("X"), folderPath(), folder.getChildFile ("missing.xml").getFullPathName()));
    EXPECT_FALSE (manager.renamePatch (metadataNamed ("X"), folderPath(), ""));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    ASSERT_TRUE (manager.renamePatch (metadataNamed ("New 1.5"), folderPath(), oldFile.getFullPathName()));
    EXPECT_FALSE (oldFile.exists());
    const auto newFile = folder.getChildFile ("New 1.5.xml");
    ASSERT_TRUE (newFile.existsAsFile());

    recorder.started.clear();
    // Set to 1 so that the 4.5 expected after the load can only come from the renamed file.
    tree.getParameterAsValue ("Plain").setValue (1.0f);
    ASSERT_TRUE (manager.loadPatchFile (newFile.getFullPathName()));
    EXPECT_EQ (manager.getCurrentPatchName(), "New 1.5");
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 4.5f) << "the parameters travel with the renamed file";

    // The same name again rewrites the file in place; it is never deleted first.
    ASSERT_TRUE (manager.renamePatch (metadataNamed ("New 1.5"), folderPath(), newFile.getFullPathName()));
    EXPECT_TRUE (newFile.existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (PatchManagerFileTest, MovingToACollectionRewritesTheFileInPlaceAndIgnoresHostileNames)
{
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Bass 2.0"), folderPath(), false));
    const auto file = folder.getChildFile ("Bass 2.0.xml");

    // The entry's name comes from a scanned file and must never choose where a file goes.
    juce::ValueTree entry ("Patch", { { "name", "../../escape" }, { "collection", "Moved" }, { "path", file.getFullPathName() } });
    // Only the path and the collection of the entry are used. The file keeps its own name, both on
    // disk and in its metadata, as the checks below show.
    ASSERT_TRUE (manager.movePatchToCollection (entry, folderPath()));

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("metadata")->getStringAttribute ("collection"), "Moved");
    EXPECT_EQ (xml->getChildByName ("metadata")->getStringAttribute ("name"), "Bass 2.0");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto elsewhere = folder.getChildFile ("Sub");
    ASSERT_TRUE (elsewhere.createDirectory());
    // The file lies in the parent folder and not in "Sub", so the move is refused and nothing is
    // written to the folder that was passed.
    EXPECT_FALSE (manager.movePatchToCollection (entry, elsewhere.getFullPathName()));
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 0);
    // This is where "../../escape" would lead when taken from the patch folder: two levels up.
    EXPECT_FALSE (folder.getParentDirectory().getParentDirectory().getChildFile ("escape.xml").exists());

    // The folder is right this time but the file is missing, which has to fail as well.
    entry.setProperty ("path", folder.getChildFile ("missing.xml").getFullPathName(), nullptr);
    EXPECT_FALSE (manager.movePatchToCollection (entry, folderPath()));
}

TEST_F (PatchManagerFileTest, AuditionPlaysAfterAFileLoadOnlyWhileTheBrowserHasItOn)
{
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Audition"), folderPath(), false));
    const auto path = folder.getChildFile ("Audition.xml").getFullPathName();

    // The state is shared with the manager through the pointer, so the test switches audition on
    // and off later by changing the property, without passing the state again.
    auto view = std::make_shared<juce::ValueTree> ("GUIProperties");
    view->setProperty ("auditionModeActive", false, nullptr);
    manager.setPerInstanceState (view);

    ASSERT_TRUE (manager.loadPatchFile (path));
    EXPECT_FALSE (manager.getAudition().isSounding()) << "audition off: no note";

    view->setProperty ("auditionModeActive", true, nullptr);
    EXPECT_TRUE (manager.getAudition().isActive());
    // Audition is on at this point, so the silence that follows is due to the failed load and not
    // to the switch.
    EXPECT_FALSE (manager.loadPatchFile (folder.getChildFile ("missing.xml").getFullPathName()));
    EXPECT_FALSE (manager.getAudition().isSounding()) << "a failed load plays nothing";
    ASSERT_TRUE (manager.loadPatchFile (path));
    EXPECT_TRUE (manager.getAudition().isSounding());

    juce::MidiBuffer midi;
    // The load only marks the note as sounding; the event itself appears when a block is
    // processed. Here that is one block of 256 samples at 48 kHz, about 5 ms long.
    manager.processAuditionMidi (midi, 256, 48000.0);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 60);

    view->setProperty ("auditionModeActive", false, nullptr);
    // The buffer is emptied first, so the single event counted below belongs to this block and is
    // not the earlier note.
    midi.clear();
    manager.processAuditionMidi (midi, 256, 48000.0);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOff()) << "turning audition off releases the note";
}

TEST_F (PatchManagerFileTest, AProgramChangeSlotLoadsItsPatchUnlessEmptyOrAlreadyCurrent)
{
    tree.getParameterAsValue ("Plain").setValue (6.0f);
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Slot Patch"), folderPath(), false));
    const auto path = folder.getChildFile ("Slot Patch.xml").getFullPathName();

    // The slots tree shares its data with the manager's properties, so the path set below is what
    // the program change finds.
    auto slots = manager.getGuiProperties()->getChildWithName ("ProgChangeSlots");
    // Slot names count from 1 but selectSlot counts from 0: "Slot3" is chosen with selectSlot (2).
    slots.getChildWithName ("Slot3").setProperty ("path", path, nullptr);
    recorder.started.clear();

    manager.getProgramChange().selectSlot (2);
    // Runs a pending asynchronous update at once on this thread, so the test needs no message
    // loop.
    manager.getProgramChange().handleUpdateNowIfNeeded();
    EXPECT_TRUE (recorder.started.isEmpty()) << "the slot's patch is the current one";

    manager.getProgramChange().selectSlot (0);
    manager.getProgramChange().handleUpdateNowIfNeeded();
    EXPECT_TRUE (recorder.started.isEmpty()) << "an empty slot loads nothing";

    // Saving makes "Other" the current patch. The slot's patch is then no longer current, and
    // selecting the same slot again has to load it.
    ASSERT_TRUE (manager.savePatch (metadataNamed ("Other"), folderPath(), false));
    // Moves the value away from the 6 stored in the slot's patch, so that the load can be seen in
    // the parameter.
    tree.getParameterAsValue ("Plain").setValue (1.0f);
    manager.getProgramChange().selectSlot (2);
    manager.getProgramChange().handleUpdateNowIfNeeded();
    EXPECT_EQ (recorder.started, juce::StringArray { path });
    EXPECT_FLOAT_EQ (plainValue ("Plain"), 6.0f);
}

TEST_F (PatchManagerTest, IconsAreRenderedOnFirstUseAndUnknownIndicesGiveNone)
{
    EXPECT_EQ (manager.getIcon (halvane::ptb::PatchIcons::alphaPatch).getWidth(), 50);
    EXPECT_EQ (manager.getIcon (halvane::ptb::PatchIcons::largeMenuDots).getWidth(), 75);
    // There are five icons, so 5 is the first index past the end and -1 lies before the start.
    // Both give an invalid image instead of reading outside the array.
    EXPECT_FALSE (manager.getIcon (5).isValid());
    EXPECT_FALSE (manager.getIcon (-1).isValid());
}

TEST_F (PatchManagerLibraryTest, AStoredFactoryRowThatHasGoneFollowsTheFactoryPatchesFoundNow)
{
    // Stored by a copy of the plug-in whose bundle has since moved, or before any factory data was there.
    const auto gone = folder.getChildFile ("old place/Osmira.vst3/Contents/Resources/Patches");
    const auto userChosen = folder.getChildFile ("My Sounds");
    // Each case stores a first row and names the one expected after loading. The first two folders
    // both do not exist, yet only the one that looks like a plug-in's own resource folder is
    // replaced. Being missing is therefore not enough to lose a row.
    const struct
    {
        juce::File storedRow0, expectedRow0;
    } cases[] = {
        { gone, folders.factory },
        { userChosen, userChosen },   // another folder the user put there
        { folders.user, folders.user }, // an existing folder
    };

    for (const auto& c : cases)
    {
        // Adds the stored path to any failure message, since the checks are the same for each
        // case.
        SCOPED_TRACE (c.storedRow0.getFullPathName());
        juce::ValueTree list ("GlobalDirectoryList", { { "Dir0", c.storedRow0.getFullPathName() }, { "Dir1", folders.user.getFullPathName() } });
        juce::ValueTree stored ("PTB_Props");
        stored.appendChild (list, nullptr);
        juce::ValueTree props ("props");
        props.appendChild (stored, nullptr);
        ASSERT_TRUE (halvane::saveCompressedValueTree (props, propsFile).wasOk());

        // Lives only for this pass of the loop, so it has ended before the next case rewrites the
        // props file.
        const auto full = makeFullManager();
        ASSERT_FALSE (full->getDirectoryList().isEmpty());
        EXPECT_EQ (full->getDirectoryList().getFirst(), c.expectedRow0);
    }
}

TEST_F (PatchManagerLibraryTest, OnlyTheUserPatchFolderIsMadeForWriting)
{
    // The fixture has already made this folder. It has to go first, or the creation checked at the
    // end would show nothing.
    ASSERT_TRUE (folders.user.deleteRecursively());
    const auto full = makeFullManager();
    const auto elsewhere = folder.getChildFile ("gone");

    EXPECT_FALSE (full->prepareFolderForWriting (elsewhere));
    EXPECT_FALSE (elsewhere.exists()) << "a folder the user chose and that has gone is not made again";
    // A default-constructed File has no path and is refused as well.
    EXPECT_FALSE (full->prepareFolderForWriting (juce::File()));

    // The user folder is missing just like the other one, but it is the one the manager was given
    // as its user folder, so it is created.
    EXPECT_TRUE (full->prepareFolderForWriting (folders.user));
    EXPECT_TRUE (folders.user.isDirectory());
    EXPECT_TRUE (full->prepareFolderForWriting (folders.user)) << "an existing folder is used as it is";
}
