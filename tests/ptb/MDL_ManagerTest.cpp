/*
 * Exercises an MDL_Manager against real patch files in a test home: full scans, incremental
 * updates, selection with undo, saving and loading, and removal to the trash. The base fixture
 * wires a manager to a factory and a user folder and to a listener that records callbacks and the
 * thread they came on. Tests write files, run a scan or update directly or on a job, then compare
 * the listed names, the reported files and the stored library. Derived fixtures add a separate
 * home for the trash and a paced listing that can be stopped between steps. Order matters
 * throughout: a change to a file shows only after the next scan, update or load.
 */
#include "HV_Shared_Lib/platform/Trash.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include "PatchFixtures.h"
#include "ScopedReadOnlyFolder.h"
#include "TestHome.h"
#include "Watchdog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace
{
using namespace osmira::testing;
using halvane::ptb::MDL_Manager;

// Registered both with the manager and with its library tree, so one object sees the manager's
// notifications and the raw child changes. Each callback also checks its thread, which lets a test
// on a job assert that `callsOffMessageThread` stayed 0.
struct RecordingListener : MDL_Manager::Listener, juce::ValueTree::Listener
{
    void libraryEntryChanged (juce::ValueTree& entry) override { changed.add (entry[ids::path].toString()); noteThread(); }
    void libraryEntryAdded (juce::ValueTree& entry) override { added.add (entry[ids::path].toString()); noteThread(); }
    void libraryEntriesRemoved (juce::ValueTree&) override { ++removals; noteThread(); }
    void libraryUpdated() override { ++updates; noteThread(); }
    // Only added and removed children count as tree changes. Property edits, such as a selection,
    // do not reach these counters.
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++treeChanges; noteThread(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++treeChanges; noteThread(); }

    void noteThread()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++callsOffMessageThread;
    }

    juce::StringArray changed, added;
    int removals = 0, updates = 0;
    std::atomic<int> treeChanges { 0 }, callsOffMessageThread { 0 };
};

class MDL_ManagerTest : public ::testing::Test
{
protected:
    MDL_ManagerTest()
    {
        factory.createDirectory();
        user.createDirectory();
        directories = { factory, user };
        manager.setDirectories (&directories);
        manager.addListener (&listener);
        manager.getLibrary().addListener (&listener);
    }

    // `listener` is declared after `manager` and so is destroyed first. Taking it off the tree
    // here keeps the tree from holding a pointer to a dead listener while the manager goes.
    ~MDL_ManagerTest() override { manager.getLibrary().removeListener (&listener); }

    void rescan()
    {
        // An empty function means that no file is skipped. With a null job the scan has finished
        // when the call returns, so tests can check the library at once.
        std::function<bool (juce::File)> noSkip;
        manager.rescanFromPatchFiles (nullptr, files, noSkip);
    }

    /** Runs an update on a job thread, as the patch manager does, and waits for it. */
    MDL_Manager::Update updateOnJob()
    {
        halvane::BackgroundJob job;
        MDL_Manager::Update update;
        std::atomic<bool> done { false };

        job.start ([&] (halvane::BackgroundJob& self) { update = manager.updateFromPatchFolders (&self); }, [&] { done = true; });
        // Pumping is needed because the update hands its changes to the message thread; blocking
        // here would leave it waiting. `update` is written on the job thread and read only after
        // `done` is set. EXPECT is used since gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
        return update;
    }

    /** Patches written an hour ago, so a listing taken now knows them as unchanged. */
    juce::File writeOldPatch (const juce::File& folder, const juce::String& name)
    {
        const auto file = writePatch (folder, name, "C");
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        return file;
    }

    // Gives "name/collection" for the entries in library order, for example "Bass One/Factory", so
    // comparisons check the order as well as the content.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const auto& entry : manager.getLibrary())
            names.add (entry[ids::name].toString() + "/" + entry[ids::collection].toString());
        return names;
    }

    // Members are built in this order: the paths need `home`, and the manager needs `libraryFile`
    // and `undoManager`. In reverse, the manager is destroyed before the array and the undo
    // manager it was given.
    ScopedTestHome home;
    juce::File factory = home.getFolder().getChildFile ("Factory/Patches");
    juce::File user = home.getFolder().getChildFile ("User Patches");
    juce::File libraryFile = home.getFolder().getChildFile ("Data/PTB_md_lib.halvane");
    juce::Array<juce::File> directories, files;
    juce::UndoManager undoManager;
    MDL_Manager manager { libraryFile, undoManager, osmira::getInstrumentIdentity() };
    RecordingListener listener;
};

TEST_F (MDL_ManagerTest, AScanListsValidPatchesAndReportsInvalidAndDuplicateFiles)
{
    writePatch (factory, "Bass One", "Factory");
    writePatch (factory.getChildFile ("Leads"), "Lead One", "Factory"); // sub-folders are searched too

    // Two ways to be invalid: a metadata property that is absent, and a collection that is present
    // but empty.
    auto noTimbres = makePatch ("No Timbres", "Factory");
    noTimbres.getChildWithName (ids::metadata).removeProperty (ids::timbres, nullptr);
    const auto invalidOne = writePatch (factory, "No Timbres", noTimbres);
    const auto invalidTwo = writePatch (factory, "No Collection", makePatch ("No Collection", ""));

    // A patch for another instrument is passed over. It is neither listed nor counted among the
    // two invalid files below.
    auto otherInstrument = makePatch ("Foreign", "Factory");
    otherInstrument.getChildWithName (ids::metadata).setProperty (ids::instrument, "osmira", nullptr);
    writePatch (factory, "Foreign", otherInstrument);

    // These three cannot be read as patches at all, so they do not appear in `invalidFiles`, which
    // is for patches with unusable metadata.
    factory.getChildFile ("Other Root.xml").replaceWithText ("<preset><metadata name=\"x\"/></preset>");
    factory.getChildFile ("No Metadata.xml").replaceWithText ("<patch><parameter_data/></patch>");
    factory.getChildFile ("Broken.xml").replaceWithText ("<patch><metadata");
    writePatch (factory, ".Hidden", makePatch ("Hidden", "Factory"));

    // Same name and collection as the factory's "Bass One". The factory folder comes first in
    // `directories`, so its file is listed and this one is the duplicate.
    const auto duplicate = writePatch (user, "Bass One", "Factory");
    writePatch (user, "Bass One Mine", makePatch ("Bass One", "Mine")); // same name, other collection
    // A folder that does not exist and an empty path must both be passed over without ending the
    // scan.
    directories.add (home.getFolder().getChildFile ("missing"));
    directories.add (juce::File());

    rescan();

    EXPECT_EQ (listedNames(), (juce::StringArray { "Bass One/Factory", "Lead One/Factory", "Bass One/Mine" }));
    ASSERT_EQ (manager.invalidFiles.size(), 2u);
    // The order of the two invalid files is left open, so either one is accepted.
    EXPECT_TRUE ((manager.invalidFiles[0] == invalidTwo && manager.invalidFiles[1] == invalidOne)
                 || (manager.invalidFiles[0] == invalidOne && manager.invalidFiles[1] == invalidTwo));
    ASSERT_EQ (manager.duplicateFiles.size(), 1u);
    EXPECT_EQ (manager.duplicateFiles[0], duplicate);
    // The two are "Bass One.xml" and "Bass One Mine.xml" in the user folder. The missing folder
    // and the empty path searched after it leave the array as it was.
    EXPECT_EQ (files.size(), 2) << "ends with the last searched folder's files";
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (undoManager.canUndo()) << "a scan adds nothing to the undo history";
}

TEST_F (MDL_ManagerTest, ARescanSeesEditedAddedAndDeletedFiles)
{
    const auto edited = writePatch (factory, "Edited", "Before");
    const auto deleted = writePatch (factory, "Deleted", "C");
    writePatch (factory, "Unchanged", "C");
    rescan();

    // Moves the old time back by 10 seconds, so the rewrite gets a different time even where the
    // file system stores times coarsely. Without this the test could run within one tick and prove
    // nothing.
    edited.setLastModificationTime (edited.getLastModificationTime() - juce::RelativeTime::seconds (10));
    const auto editedTime = edited.getLastModificationTime();
    writePatch (factory, "Edited", makePatch ("Edited", "After, and longer"));
    ASSERT_NE (edited.getLastModificationTime(), editedTime);
    deleted.deleteFile();
    writePatch (user, "Added", "C");
    rescan();

    EXPECT_EQ (listedNames(), (juce::StringArray { "Edited/After, and longer", "Unchanged/C", "Added/C" }));
}

TEST_F (MDL_ManagerTest, TheSkipPredicateExcludesFiles)
{
    writePatch (factory, "Keep", "C");
    const auto skipped = writePatch (factory, "Skip", "C");
    std::function<bool (juce::File)> skip = [&] (juce::File f) { return f == skipped; };

    manager.rescanFromPatchFiles (nullptr, files, skip);

    EXPECT_EQ (listedNames(), (juce::StringArray { "Keep/C" }));
    ASSERT_EQ (manager.skippedFiles.size(), 1u);
    EXPECT_EQ (manager.skippedFiles[0], skipped);
}

TEST_F (MDL_ManagerTest, TheLibraryFileIsAZlibStreamOfTheLibraryWithoutSelectionAndReloads)
{
    writePatch (factory, "A", "C");
    writePatch (factory, "B", "C");
    rescan();
    // Selects A without notifying, so the live entry carries a `selected` property that the stored
    // copy must not have.
    manager.setSelected (factory.getChildFile ("A.xml").getFullPathName(), false);
    ASSERT_TRUE (manager.saveLibrary());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (libraryFile.loadFileAsData (bytes));
    // A zlib stream with the usual 32 KB window starts with 0x78, while gzip starts with 0x1f.
    EXPECT_EQ (static_cast<juce::uint8> (bytes[0]), 0x78) << "zlib, not gzip";

    const auto stored = halvane::loadCompressedValueTree (libraryFile);
    ASSERT_EQ (stored.getType(), ids::library);
    EXPECT_EQ (stored.getNumChildren(), 2);
    EXPECT_FALSE (stored.getChild (0).hasProperty (ids::selected));

    juce::UndoManager otherUndo;
    MDL_Manager reloaded (libraryFile, otherUndo, osmira::getInstrumentIdentity());
    reloaded.loadLibrary();
    // Compared with the copy made for saving, not with the live library, because the live entry A
    // still has its selection.
    EXPECT_TRUE (reloaded.getLibrary().isEquivalentTo (manager.createCopyForSaving()));
}

TEST_F (MDL_ManagerTest, LoadingDropsEntriesWhoseFileIsGoneAndRewritesTheFile)
{
    writePatch (factory, "A", "C");
    const auto gone = writePatch (factory, "B", "C");
    rescan();
    // The scan has already stored both entries, so the file lists B when loadLibrary() finds that
    // its patch no longer exists.
    gone.deleteFile();

    manager.loadLibrary();
    EXPECT_EQ (listedNames(), (juce::StringArray { "A/C" }));
    // Read back from disk to show that the drop was saved and not only made in memory.
    EXPECT_EQ (halvane::loadCompressedValueTree (libraryFile).getNumChildren(), 1);
    EXPECT_TRUE (listener.changed.isEmpty());
}

TEST_F (MDL_ManagerTest, AMissingOrDamagedLibraryFileLoadsEmpty)
{
    writePatch (factory, "A", "C");
    rescan();

    libraryFile.replaceWithText ("not a library");
    manager.loadLibrary();
    // The scan had listed one entry, so a count of 0 shows that a failed load clears the old
    // content instead of keeping it.
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 0);

    // This file decompresses and parses correctly. Only the type of its root tells it apart from a
    // library.
    ASSERT_TRUE (halvane::saveCompressedValueTree (juce::ValueTree ("props"), libraryFile).wasOk());
    manager.loadLibrary();
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 0) << "another kind of tree is no library";
}

TEST_F (MDL_ManagerTest, AnEmptyDirectoryListGivesAnEmptyLibraryThatIsSaved)
{
    directories.clear();
    rescan();
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 0);
    // An empty result is still written, as a library tree without children, so the next load finds
    // a valid file.
    EXPECT_EQ (halvane::loadCompressedValueTree (libraryFile).getType(), ids::library);
}

TEST_F (MDL_ManagerTest, SelectionNotifiesGoesThroughTheUndoManagerAndCanBeUndone)
{
    const auto a = writePatch (factory, "A", "C").getFullPathName();
    const auto b = writePatch (factory, "B", "C").getFullPathName();
    rescan();
    // An unknown path gives an invalid tree and an entry never selected has no such property; both
    // read as false.
    const auto isSelected = [this] (const juce::String& path) { return (bool) manager.getLibrary().getChildWithProperty (ids::path, path)[ids::selected]; };

    manager.setSelected (a, true);
    manager.setSelected (b, true);
    // One notification per selection. Deselecting A when B is chosen adds none, or A would appear
    // twice.
    EXPECT_EQ (listener.changed, (juce::StringArray { a, b }));
    EXPECT_TRUE (isSelected (b));
    EXPECT_FALSE (isSelected (a));

    // Choosing B also cleared A, and a single undo reverses both changes. The two belong to one
    // transaction, so undo cannot leave the library with no selection.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (isSelected (a));
    EXPECT_FALSE (isSelected (b));

    // With false as the second argument the selection changes silently. The list stays at A, B and
    // the A from the undo.
    manager.setSelected (b, false);
    EXPECT_EQ (listener.changed.size(), 3) << "only the undo's re-selection of A notified";
    EXPECT_TRUE (isSelected (b));

    manager.setSelected (b, true);
    EXPECT_TRUE (isSelected (b)) << "re-selecting keeps the selection";

    // The count is taken here because selecting B again just above may have notified. Only the
    // unknown path must leave it unchanged.
    const auto before = listener.changed.size();
    manager.setSelected ("/no/such/patch.xml", true);
    EXPECT_TRUE (isSelected (b));
    EXPECT_EQ (listener.changed.size(), before);
}

TEST_F (MDL_ManagerTest, OnlyASelectionAnnouncesAChosenEntry)
{
    writePatch (factory, "A", "C");
    rescan();
    // A juce::ValueTree is a handle to shared data, so the edits below change the live library
    // entry and reach its listeners.
    auto entry = manager.getLibrary().getChild (0);

    // The values set here read as true when converted to bool, as a selection does. A check on the
    // new value alone would take them for one, so the property's name has to decide.
    entry.setProperty (ids::name, "1", nullptr); // a rename to a number
    entry.setProperty (ids::alpha, 1, nullptr);
    entry.setProperty (ids::favourite, true, nullptr);
    EXPECT_TRUE (listener.changed.isEmpty());
}

TEST_F (MDL_ManagerTest, AddingAFileAddsNotifiesAndSelectsIt)
{
    rescan();
    // Selecting an unknown path in an empty library must have no effect. If it notified, the
    // `changed` list below would hold an additional path.
    manager.setSelected ("x", true);
    const auto file = writePatch (user, "New", "Mine");

    // One call adds the entry, announces it and selects it, which is why the same path is expected
    // once in `added` and once in `changed`.
    manager.addPatchFile (file);

    ASSERT_EQ (manager.getLibrary().getNumChildren(), 1);
    EXPECT_EQ (listener.added, (juce::StringArray { file.getFullPathName() }));
    EXPECT_EQ (listener.changed, (juce::StringArray { file.getFullPathName() }));
    EXPECT_EQ (manager.getLibrary().getChild (0)["types0"].toString(), "Bass");

    // Well-formed XML with a foreign root adds no entry, so the count stays at 1.
    user.getChildFile ("junk.xml").replaceWithText ("<other/>");
    manager.addPatchFile (user.getChildFile ("junk.xml"));
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 1);
}

// Puts the home folder inside the test home, so files removed here land in a trash the tests can
// inspect and not in the user's own. `fakeHome` must come before `scopedHome`, which is built from
// it.
class MDL_ManagerTrashTest : public MDL_ManagerTest
{
protected:
    juce::File fakeHome = home.getFolder().getChildFile ("home");
    juce::File trash = fakeHome.getChildFile (".local/share/Trash/files");
    ScopedHome scopedHome { fakeHome };
};

TEST_F (MDL_ManagerTrashTest, RemovingMovesTheFileToTheTrashAndDropsTheEntry)
{
    trash.createDirectory();
    const auto file = writePatch (factory, "A", "C");
    writePatch (factory, "B", "C");
    rescan();

    EXPECT_TRUE (manager.removePatch (file.getFullPathName(), true, true));

    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (trash.getChildFile ("A.xml").existsAsFile());
    EXPECT_EQ (listedNames(), (juce::StringArray { "B/C" }));
    EXPECT_EQ (listener.removals, 1);
}

TEST_F (MDL_ManagerTrashTest, OnAFreshAccountTheTrashIsMadeAndTheFileCanBeRestored)
{
    // The precondition of this test: no part of the trash path exists yet, so removal has to
    // create the whole chain of folders.
    ASSERT_FALSE (fakeHome.getChildFile (".local").exists());
    const auto file = writePatch (user, "Fresh Start", "C");
    rescan();

    const auto result = manager.removePatch (file.getFullPathName(), true, true);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (trash.getChildFile ("Fresh Start.xml").existsAsFile());
    // The trash keeps a record for each file in `info`, beside `files`, and restoring relies on
    // its path. Matching up to the line break makes sure the whole encoded path was written and
    // not just its beginning.
    const auto record = trash.getSiblingFile ("info").getChildFile ("Fresh Start.xml.trashinfo").loadFileAsString();
    EXPECT_TRUE (record.contains ("Path=" + halvane::Trash::encodePath (file.getFullPathName()) + "\n")) << record;
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 0);
}

TEST_F (MDL_ManagerTrashTest, AnUnusableTrashKeepsTheFileAndTheEntryAndSaysWhy)
{
    const auto dataHome = fakeHome.getChildFile (".local/share");
    ASSERT_TRUE (dataHome.createDirectory());
    const auto file = writePatch (factory, "A", "C");
    rescan();
    // The trash folder does not exist yet and its parent is now read-only, so it cannot be
    // created. The lock is taken after the scan, once the files are in place.
    const ScopedReadOnlyFolder locked (dataHome);

    // Permissions do not hold back a process run as root, for example; the removal would then
    // succeed and the checks below would fail.
    if (! locked.isActive())
        GTEST_SKIP() << "folders cannot be made read-only here";

    const auto result = manager.removePatch (file.getFullPathName(), true, true);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (dataHome.getChildFile ("Trash").getFullPathName())) << result.getErrorMessage();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 1);
    EXPECT_EQ (listener.removals, 0);

    // The batch call returns the patches it could not remove, each with its reason. Here that must
    // be the same text as the single call gave.
    const auto kept = manager.removePatches ({ file.getFullPathName() }, true, true);
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_EQ (kept[0].path, file.getFullPathName());
    EXPECT_EQ (kept[0].reason, result.getErrorMessage());
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 1);
}

TEST_F (MDL_ManagerTrashTest, AFactoryFileIsNeverMovedToTheTrashEvenWhenWritable)
{
    const auto patch = writePatch (factory, "A", "Factory");
    // Too incomplete to be listed, so it has no entry and is passed to trashFile() directly.
    const auto invalid = factory.getChildFile ("broken.xml");
    invalid.replaceWithText ("<patch/>");
    // The collection "Factory" now spans both folders. Protection must follow the file's folder,
    // not the collection's name.
    const auto mixed = writePatch (user, "B", "Factory");
    rescan();
    // The test can write to this folder, so the refusals below come from the folder being
    // registered and not from file permissions.
    manager.setFactoryFolders (halvane::ptb::FactoryFolders (juce::Array<juce::File> { factory }));
    const auto before = patch.loadFileAsString();

    EXPECT_TRUE (manager.holdsFactoryPatches ("Factory"));
    EXPECT_FALSE (manager.holdsFactoryPatches ("C"));
    EXPECT_EQ (manager.removePatch (patch.getFullPathName(), true, true).getErrorMessage(), halvane::ptb::FactoryFolders::readOnlyReason);
    EXPECT_EQ (manager.trashFile (invalid).getErrorMessage(), halvane::ptb::FactoryFolders::readOnlyReason);

    // Removes what it may and returns the rest: B goes to the trash, while A stays in the library
    // and on disk.
    const auto kept = manager.removeCollection ("Factory");
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_EQ (kept[0].path, patch.getFullPathName());
    EXPECT_FALSE (mixed.exists()) << "the collection's user patch went to the trash";

    EXPECT_EQ (patch.loadFileAsString(), before);
    EXPECT_TRUE (invalid.existsAsFile());
    EXPECT_EQ (listedNames(), (juce::StringArray { "A/Factory" }));
}

TEST_F (MDL_ManagerTrashTest, AnEntryWhoseFileIsGoneStaysAndNothingIsReported)
{
    const auto file = writePatch (factory, "A", "C");
    rescan();
    // Deleted behind the manager's back, so the library still has an entry when the removal is
    // asked for.
    file.deleteFile();

    EXPECT_TRUE (manager.removePatch (file.getFullPathName(), true, true));
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 1);
    EXPECT_EQ (listener.removals, 0);

    EXPECT_TRUE (manager.removePatch (file.getFullPathName(), true, false)) << "nothing to do is no failure";
}

TEST_F (MDL_ManagerTest, AScanOnTheJobThreadChangesTheLiveLibraryOnlyOnTheMessageThread)
{
    for (int i = 0; i < 30; ++i)
        writePatch (factory, "P" + juce::String (i), "C");

    halvane::BackgroundJob job;
    std::function<bool (juce::File)> noSkip;
    std::atomic<bool> done { false };
    std::atomic<double> lastProgress { 0.0 };

    job.start (
        [&] (halvane::BackgroundJob& self)
        {
            manager.rescanFromPatchFiles (&self, files, noSkip);
            // Read on the job thread right after the scan, before the completion callback can set
            // `done`, so the value is final when the test looks at it.
            lastProgress = self.getProgress();
        },
        [&] { done = true; });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 30);
    // Shows that the tree listener was called at all. Otherwise the zero calls off the message
    // thread below would prove nothing.
    EXPECT_GT (listener.treeChanges.load(), 0);
    EXPECT_EQ (listener.callsOffMessageThread.load(), 0);
    EXPECT_DOUBLE_EQ (lastProgress.load(), 1.0);
    EXPECT_TRUE (libraryFile.existsAsFile());
}

TEST_F (MDL_ManagerTest, AScanWhoseJobMustEndLeavesTheLibraryAsItWas)
{
    writePatch (factory, "Old", "C");
    rescan();
    writePatch (factory, "New", "C");

    halvane::BackgroundJob job;
    std::function<bool (juce::File)> noSkip;
    std::atomic<bool> done { false };

    job.start (
        [&] (halvane::BackgroundJob& self)
        {
            // The stop is requested before the scan starts, so the outcome does not depend on
            // timing.
            self.signalThreadShouldExit();
            manager.rescanFromPatchFiles (&self, files, noSkip);
        },
        [&] { done = true; });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
    // "New" is on disk but not listed, and "Old" is still there: a stopped scan must not publish a
    // partial result.
    EXPECT_EQ (listedNames(), (juce::StringArray { "Old/C" }));
}

TEST_F (MDL_ManagerTest, AnUpdateReadsOnlyWhatChangedAndUpdatesEntriesInPlace)
{
    const auto kept = writeOldPatch (factory, "Kept");
    const auto edited = writeOldPatch (factory, "Edited");
    const auto deleted = writeOldPatch (user, "Deleted");
    rescan();

    // Nothing changed since the listing: nothing is read, nothing saved, no listener called.
    const auto libraryTime = libraryFile.getLastModificationTime();
    auto update = updateOnJob();
    EXPECT_TRUE (update.readPaths.isEmpty()) << update.readPaths.joinIntoString (", ");
    EXPECT_FALSE (update.changed);
    EXPECT_EQ (listener.updates, 0);
    EXPECT_EQ (libraryFile.getLastModificationTime(), libraryTime);

    // Taken before the update to identify this entry afterwards. If the update replaced the entry,
    // this handle would refer to one that no longer has a parent.
    auto editedEntry = manager.getLibrary().getChildWithProperty (ids::path, edited.getFullPathName());
    manager.setSelected (edited.getFullPathName(), false);

    auto patch = makePatch ("Edited", "Renamed Collection");
    // The rewrite gets the current time, while the listed file was an hour old, so the update can
    // tell that it changed.
    halvane::ptb::PatchFile::write (patch, edited);
    ASSERT_TRUE (deleted.deleteFile());
    const auto added = writePatch (user, "Added", "C");

    update = updateOnJob();
    // Kept is absent because it did not change. The factory file precedes the user file, as the
    // folders do in `directories`.
    EXPECT_EQ (update.readPaths, (juce::StringArray { edited.getFullPathName(), added.getFullPathName() }));
    EXPECT_EQ (update.removedPaths, juce::StringArray { deleted.getFullPathName() });
    EXPECT_TRUE (update.changed);
    EXPECT_EQ (listener.updates, 1);
    EXPECT_EQ (listener.callsOffMessageThread.load(), 0);

    EXPECT_EQ (listedNames(), (juce::StringArray { "Edited/Renamed Collection", "Kept/C", "Added/C" }));
    // Comparing two juce::ValueTree objects tests whether they refer to the same data, not whether
    // their contents are equal.
    EXPECT_TRUE (editedEntry.getParent() == manager.getLibrary()) << "the entry is updated in place, so views keep their rows";
    EXPECT_EQ (editedEntry[ids::collection].toString(), "Renamed Collection");
    EXPECT_TRUE ((bool) editedEntry[ids::selected]) << "the selection stays with the entry";

    // The stored library knows the update: a new manager starts from it and finds nothing to read.
    MDL_Manager reloaded { libraryFile, undoManager, osmira::getInstrumentIdentity() };
    reloaded.setDirectories (&directories);
    reloaded.loadLibrary();
    EXPECT_EQ (reloaded.getLibrary().getNumChildren(), 3);
    // Edited and Added were written moments ago. Ageing the files puts their times well before the
    // listing, as writeOldPatch() does, so the update can treat them as unchanged.
    for (const auto& file : { kept, edited, added })
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    EXPECT_FALSE (reloaded.updateFromPatchFolders (nullptr).changed);
}

TEST_F (MDL_ManagerTest, AnUpdateOfAnEmptyLibraryListsEverythingAsARescanWould)
{
    writePatch (factory, "A", "C");
    // Same name and collection as the factory's A, so the update must report it as a duplicate,
    // just as a full scan would.
    writePatch (user, "A", "C");
    writePatch (user, "B", "Other");
    // The file is replaced by a patch whose metadata has a name but no collection, so it counts as
    // invalid and is not listed.
    writeOldPatch (user, "Invalid").replaceWithText ("<patch><metadata name=\"Invalid\"/></patch>");

    const auto update = manager.updateFromPatchFolders (nullptr);
    EXPECT_TRUE (update.changed);
    EXPECT_EQ (listedNames(), (juce::StringArray { "A/C", "B/Other" }));
    EXPECT_EQ (manager.duplicateFiles.size(), 1u);
    EXPECT_EQ (manager.invalidFiles.size(), 1u);
    EXPECT_TRUE (libraryFile.existsAsFile());
}

TEST_F (MDL_ManagerTest, AFirstListingShowsTheFactoryFolderBeforeReadingTheUserFolders)
{
    writeOldPatch (factory, "Factory One");
    writeOldPatch (user, "User One");
    writeOldPatch (user, "User Two");

    struct ListedAtEachUpdate : MDL_Manager::Listener
    {
        void libraryUpdated() override { seen.push_back (listed()); }
        // A local struct cannot reach the fixture's members, so the test passes in how to read the
        // library. Each notification then stores a snapshot of what was listed at that moment.
        std::function<juce::StringArray()> listed;
        std::vector<juce::StringArray> seen;
    } updates;

    updates.listed = [this] { return listedNames(); };
    manager.addListener (&updates);
    updateOnJob();
    // `updates` is a local that dies before the manager, so it must be unregistered before the
    // test ends.
    manager.removeListener (&updates);

    ASSERT_EQ (updates.seen.size(), 2u);
    EXPECT_EQ (updates.seen[0], juce::StringArray { "Factory One/C" }) << "the factory collection alone, before the user folder is read";
    EXPECT_EQ (updates.seen[1], (juce::StringArray { "Factory One/C", "User One/C", "User Two/C" }));

    // The first step moved nothing forward on its own: the library is current as a whole, so a
    // second update reads nothing and tells nobody.
    const auto again = updateOnJob();
    EXPECT_TRUE (again.readPaths.isEmpty()) << again.readPaths.joinIntoString (", ");
    // Both notifications come from the first update, one for each step. The second update adds
    // none.
    EXPECT_EQ (listener.updates, 2);
}

TEST_F (MDL_ManagerTest, FilesThatAreNoPatchesAreListedWithTheReasonAndAFifoNeverBlocks)
{
    writePatch (factory, "Good", "C");
    // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here.
    // The scan must recognise the file's kind without such an open.
    ASSERT_EQ (::mkfifo (factory.getChildFile ("Stuck.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (factory.getChildFile ("Broken.xml").replaceWithText ("<patch><metadata"));
    ASSERT_TRUE (factory.getChildFile ("Empty.xml").create().wasOk());
    ASSERT_TRUE (factory.getChildFile ("Other.xml").replaceWithText ("<foo/>"));
    ASSERT_TRUE (factory.getChildFile ("Bare.xml").replaceWithText ("<patch/>"));

    {
        // The inner scope limits the watchdog to the scan, so the checks that follow do not count
        // against its time.
        const ScopedWatchdog watchdog (2000, "a rescan over a FIFO");
        rescan();
    }

    EXPECT_EQ (listedNames(), juce::StringArray { "Good/C" });

    // Keyed by file name, because the order in which the files are reported does not matter here.
    std::map<juce::String, juce::String> reasons;
    for (const auto& [file, reason] : manager.unreadableFiles)
        reasons[file.getFileName()] = reason;

    EXPECT_EQ (reasons["Stuck.xml"], "it is not a regular file");
    EXPECT_TRUE (reasons["Broken.xml"].startsWith ("it is not well-formed XML")) << reasons["Broken.xml"];
    EXPECT_EQ (reasons["Empty.xml"], "it is empty");
    EXPECT_EQ (reasons["Other.xml"], "it is not a patch (its root element is <foo>)");
    EXPECT_EQ (reasons["Bare.xml"], "the patch has no metadata");
    // Looking up a name that was not reported adds an empty reason, which fails its own check
    // above. This count catches the opposite case, an additional file such as Good.xml.
    EXPECT_EQ (reasons.size(), 5u);
}

} // namespace

namespace
{
/** Ten user patches beside one factory patch, all unchanged since long before the listing; the
    update hands over every three files read, so a quit can come between any two steps. */
class MDL_ManagerInterruptedListingTest : public MDL_ManagerTest
{
protected:
    MDL_ManagerInterruptedListingTest()
    {
        writeOldPatch (factory, "Factory One");

        for (int i = 0; i < 10; ++i)
            userFiles.add (writeOldPatch (user, "User " + juce::String (i)));

        // Three files make a step. The hour is far longer than a test runs, so the file count
        // alone decides where a step ends and the tests can predict it.
        manager.setListingPace ({ 3, juce::RelativeTime::hours (1.0) });
    }

    // Takes the manager as a parameter, since the tests compare several over the same file.
    // Sorting makes the result independent of the order in which an interrupted listing added its
    // entries; expected lists must be sorted the same way.
    static juce::StringArray sortedNames (MDL_Manager& library)
    {
        juce::StringArray names;
        for (const auto& entry : library.getLibrary())
            names.add (entry[ids::name].toString() + "/" + entry[ids::collection].toString());
        names.sort (true);
        return names;
    }

    juce::Array<juce::File> userFiles;
};

// One step lists the factory patch and each later one adds three user files, so the patches kept
// are (steps - 1) * 3. Four steps give 9 of the 10 user files.
struct QuitCase
{
    int stepsBeforeQuit;   // the factory folder is the first step, then steps of three user files
    int userPatchesKept;
};

class MDL_ManagerQuitTest : public MDL_ManagerInterruptedListingTest, public ::testing::WithParamInterface<QuitCase>
{
};
} // namespace

TEST_P (MDL_ManagerQuitTest, AQuitDuringAFirstListingKeepsItsEntriesAndTheNextStartReadsOnlyTheRest)
{
    const auto [steps, kept] = GetParam();
    const auto stopped = updateAndQuitAfter (manager, steps);
    EXPECT_TRUE (stopped.stopped);

    // A user file already listed changes before the next start: it is read again.
    const auto changed = userFiles[0];
    // With nothing kept, the file is read on the next start anyway, so changing it would test
    // nothing.
    if (kept > 0)
        ASSERT_TRUE (halvane::ptb::PatchFile::write (makePatch ("User 0", "Changed"), changed));

    // A second manager on the same file stands for the next start. It knows only what the stopped
    // one had saved.
    MDL_Manager next { libraryFile, undoManager, osmira::getInstrumentIdentity() };
    next.setDirectories (&directories);
    next.loadLibrary();
    ASSERT_EQ (next.getLibrary().getNumChildren(), 1 + kept) << "the stored library holds what was listed";

    // Zero steps means no quit: the update runs to its end, as the check on `stopped` confirms.
    const auto update = updateAndQuitAfter (next, 0);
    EXPECT_FALSE (update.stopped);

    // With 3 kept, this is User 0, which changed, followed by User 3 to User 9: eight files. The
    // factory patch is not among them, since its entry was stored by the first step.
    juce::StringArray expectedRead;
    if (kept > 0)
        expectedRead.add (changed.getFullPathName());
    for (int i = kept; i < userFiles.size(); ++i)
        expectedRead.add (userFiles[i].getFullPathName());
    EXPECT_EQ (update.readPaths, expectedRead) << "only the files not kept and the one changed since";

    juce::StringArray expected { "Factory One/C" };
    for (int i = 0; i < userFiles.size(); ++i)
        expected.add ("User " + juce::String (i) + "/" + (i == 0 && kept > 0 ? "Changed" : "C"));
    expected.sort (true);
    EXPECT_EQ (sortedNames (next), expected) << "every patch exactly once";

    // A third manager that only loads shows that the completed listing also reached the disk.
    MDL_Manager stored { libraryFile, undoManager, osmira::getInstrumentIdentity() };
    stored.loadLibrary();
    EXPECT_EQ (sortedNames (stored), expected);
}

INSTANTIATE_TEST_SUITE_P (Steps, MDL_ManagerQuitTest,
                          ::testing::Values (QuitCase { 1, 0 },   // right after the factory collection was listed
                                             QuitCase { 2, 3 },   // after the first user step
                                             QuitCase { 4, 9 })); // after three user steps, one file left

TEST_F (MDL_ManagerInterruptedListingTest, AnUpdateStoppedOverACompleteLibraryLosesNoEntryAndRereadsWhatChanged)
{
    // Completes the listing first: one factory patch and ten user patches make 11 entries.
    updateAndQuitAfter (manager, 0);
    ASSERT_EQ (manager.getLibrary().getNumChildren(), 11);

    // Every user patch changes; an update stops after its first step.
    for (int i = 0; i < userFiles.size(); ++i)
        ASSERT_TRUE (halvane::ptb::PatchFile::write (makePatch ("User " + juce::String (i), "New"), userFiles[i]));

    // The factory patch is unchanged and needs no reading, so here the first step already consists
    // of three user files.
    EXPECT_TRUE (updateAndQuitAfter (manager, 1).stopped);

    MDL_Manager stored { libraryFile, undoManager, osmira::getInstrumentIdentity() };
    stored.setDirectories (&directories);
    stored.loadLibrary();
    // The entries for the seven files not reached are out of date but must stay. Dropping them
    // would lose patches from the library until the next update.
    ASSERT_EQ (stored.getLibrary().getNumChildren(), 11) << "the entries not read again stay";
    int readAgain = 0;
    for (const auto& entry : stored.getLibrary())
        readAgain += entry[ids::collection] == juce::var ("New") ? 1 : 0;
    EXPECT_EQ (readAgain, 3) << "the first step's files, read again before the quit";

    // The files changed after the listing whose entries were kept unread are read again.
    const auto update = updateAndQuitAfter (stored, 0);
    // Starts at 3 because the first three were read before the quit. Whether they are read once
    // more is left open.
    for (int i = 3; i < userFiles.size(); ++i)
        EXPECT_TRUE (update.readPaths.contains (userFiles[i].getFullPathName())) << i;

    juce::StringArray expected { "Factory One/C" };
    for (int i = 0; i < userFiles.size(); ++i)
        expected.add ("User " + juce::String (i) + "/New");
    expected.sort (true);
    // Each patch appears once with its new collection, so no outdated entry survives beside its
    // replacement.
    EXPECT_EQ (sortedNames (stored), expected);
}
