/*
 * Checks how patch collections are exported to one compressed file, imported again and removed. An
 * export first gathers the files of a collection and then writes them; an import reads the file,
 * checks instrument, collection name and user folder, and writes each accepted patch as its own
 * file into the user folder. Library entries appear only with the next rescan. The fixture shares
 * one manager, one directory list and one temporary home between these steps. The later tests
 * cover stopping through a background job, failed writes, damaged content and odd files.
 */
#include "HV_Shared_Lib/ptb/CollectionFile.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include "HostileFiles.h"
#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>


namespace
{
using namespace osmira::testing;
using halvane::ptb::MDL_Manager;

// Receives the four counts that importPatches() returns through references. They start at zero, so
// a refused import can be seen to leave them alone.
struct ImportCounts
{
    int imported = 0, invalid = 0, duplicates = 0, failed = 0;
};

class CollectionTest : public ::testing::Test
{
protected:
    // The order in directories matters: slot 0 is the factory folder, slot 1 the user folder that
    // imports write to. The manager is given the address of the array, so a test that changes a
    // slot later changes what the manager sees.
    CollectionTest()
    {
        factory.createDirectory();
        user.createDirectory();
        directories = { factory, user };
        manager.setDirectories (&directories);
    }

    void rescan()
    {
        std::function<bool (juce::File)> noSkip;
        manager.rescanFromPatchFiles (nullptr, files, noSkip);
    }

    int import (const juce::File& file, ImportCounts& counts, halvane::BackgroundJob* job = nullptr)
    {
        return manager.importPatches (job, file, counts.imported, counts.invalid, counts.duplicates, counts.failed);
    }

    juce::File exportCollection (const juce::String& collection, const juce::String& fileName)
    {
        // gatherCollectionFiles() has to run first, since exportCollection() takes only the target
        // and writes what was gathered before.
        const auto target = home.getFolder().getChildFile ("Desktop").getChildFile (fileName + osmira::getCollectionFileExtension());
        manager.gatherCollectionFiles (collection);
        EXPECT_TRUE (manager.exportCollection (target));
        return target;
    }

    juce::File writeCollection (const juce::ValueTree& collection)
    {
        // The path is the same for every call, so a second collection takes the place of the
        // first. Import one before making the next.
        const auto file = home.getFolder().getChildFile ("Desktop/made" + osmira::getCollectionFileExtension());
        EXPECT_TRUE (halvane::saveCompressedValueTree (collection, file).wasOk());
        return file;
    }

    int countUserFiles() const { return user.getNumberOfChildFiles (juce::File::findFiles, "*"); }

    // The order of these members is needed: the folders are built from home, and the manager
    // refers to directories and undoManager, so it is declared last and destroyed first.
    ScopedTestHome home;
    juce::File factory = home.getFolder().getChildFile ("Factory/Patches");
    juce::File user = home.getFolder().getChildFile ("User Patches");
    juce::Array<juce::File> directories, files;
    juce::UndoManager undoManager;
    MDL_Manager manager { home.getFolder().getChildFile ("Data/PTB_md_lib.halvane"), undoManager, osmira::getInstrumentIdentity() };
};

TEST_F (CollectionTest, ExportThenImportIntoAnEmptyUserFolderRestoresEveryPatch)
{
    std::map<juce::String, juce::ValueTree> originals;

    for (const auto* name : { "Shimmer", "Glass", "Bell Tree" })
    {
        originals[name] = makePatch (name, "Sparkle", 12);
        writePatch (factory, name, originals[name]);
    }

    writePatch (factory, "Other", "Elsewhere");
    rescan();

    const auto file = exportCollection ("Sparkle", "Sparkle");
    const auto stored = halvane::loadCompressedValueTree (file);
    ASSERT_EQ (stored.getType(), ids::collectionFile);
    EXPECT_EQ (stored[ids::name].toString(), "Sparkle");
    EXPECT_EQ (stored[ids::instrument].toString(), "Osmira");
    EXPECT_EQ (stored.getNumChildren(), 3);

    // A second user on another machine: nothing of the collection in the library yet.
    const auto otherUser = home.getFolder().getChildFile ("Other User Patches");
    otherUser.createDirectory();
    // The factory slot is left empty; an import needs only the user folder in slot 1.
    juce::Array<juce::File> otherDirectories { juce::File(), otherUser };
    juce::UndoManager otherUndo;
    MDL_Manager other (home.getFolder().getChildFile ("Other/PTB_md_lib.halvane"), otherUndo, osmira::getInstrumentIdentity());
    other.setDirectories (&otherDirectories);

    ImportCounts counts;
    EXPECT_EQ (other.importPatches (nullptr, file, counts.imported, counts.invalid, counts.duplicates, counts.failed), MDL_Manager::importDone);
    EXPECT_EQ (counts.imported, 3);
    EXPECT_EQ (counts.invalid + counts.duplicates + counts.failed, 0);

    for (const auto& [name, original] : originals)
    {
        // Each patch is expected under its own name, as nothing in the new folder competes for it.
        const auto xml = halvane::ptb::PatchFile::readXml (otherUser.getChildFile (name + ".xml"));
        ASSERT_NE (xml, nullptr) << name;
        // Compares the whole trees, so a parameter lost or changed on the way through export,
        // compression and XML would show.
        EXPECT_TRUE (halvane::ptb::PatchFile::toTree (*xml).isEquivalentTo (original)) << name;
    }

    EXPECT_EQ (other.getLibrary().getNumChildren(), 0) << "the refresh after the report adds them";
}

TEST_F (CollectionTest, ExportNamesTheCollectionAfterTheFileAndSkipsVanishedFiles)
{
    writePatch (factory, "A1", "A");
    const auto vanished = writePatch (factory, "A2", "A");
    rescan();

    manager.gatherCollectionFiles ("A");
    EXPECT_EQ (manager.getExportFiles().size(), 2);
    // Deleted after gathering, so the list still holds two files when the export starts. The
    // missing one is left out and the export still succeeds with the other.
    vanished.deleteFile();
    const auto target = home.getFolder().getChildFile ("Desktop/B.hvosCol");
    ASSERT_TRUE (manager.exportCollection (target));

    const auto stored = halvane::loadCompressedValueTree (target);
    // The name comes from the target file, "B", and not from the gathered collection "A".
    EXPECT_EQ (stored[ids::name].toString(), "B");
    EXPECT_EQ (stored.getNumChildren(), 1);

    manager.gatherCollectionFiles ("a"); // case matters
    EXPECT_TRUE (manager.getExportFiles().isEmpty());
    // An export without patches still succeeds and gives a readable file with a name and no
    // children.
    const auto empty = exportCollection ("nothing", "Empty");
    const auto emptyTree = halvane::loadCompressedValueTree (empty);
    EXPECT_EQ (emptyTree[ids::name].toString(), "Empty");
    EXPECT_EQ (emptyTree.getNumChildren(), 0);
}

TEST_F (CollectionTest, RefusedImportsGiveTheirCodeAndWriteNothing)
{
    writePatch (factory, "Existing", "Taken");
    // The library must know the collection "Taken" before the import can refuse it.
    rescan();

    auto foreign = halvane::ptb::CollectionFile::create ("Foreign", "Vexa");
    foreign.appendChild (makePatch ("F", "Foreign"), nullptr);
    auto taken = halvane::ptb::CollectionFile::create ("Taken", "Osmira");
    taken.appendChild (makePatch ("New", "Taken"), nullptr);
    auto fine = halvane::ptb::CollectionFile::create ("Fine", "Osmira");
    // Has nothing wrong with it, so the later refusals can come only from the user folder.
    fine.appendChild (makePatch ("New", "Fine"), nullptr);

    // Four ways to be corrupt follow: the right element as plain text, a compressed tree of
    // another type, a proper collection without compression, and no file at all.
    const auto plainXml = home.getFolder().getChildFile ("plain.hvosCol");
    plainXml.replaceWithText ("<HALVANE_COLLECTION name=\"x\" instrument=\"Osmira\"/>");
    const auto otherTree = home.getFolder().getChildFile ("props.hvosCol");
    ASSERT_TRUE (halvane::saveCompressedValueTree (juce::ValueTree ("props"), otherTree).wasOk());
    const auto uncompressed = home.getFolder().getChildFile ("raw.hvosCol");
    {
        // The inner scope closes the stream, so that the file is completely written before it is
        // imported.
        juce::FileOutputStream out (uncompressed);
        fine.writeToStream (out);
    }

    ImportCounts counts;
    EXPECT_EQ (import (writeCollection (foreign), counts), MDL_Manager::importOtherInstrument);
    EXPECT_EQ (import (writeCollection (taken), counts), MDL_Manager::importCollectionExists);

    for (const auto& corrupt : { plainXml, otherTree, uncompressed, home.getFolder().getChildFile ("missing.hvosCol") })
        EXPECT_EQ (import (corrupt, counts), MDL_Manager::importCorrupt) << corrupt.getFileName();

    const auto fineFile = writeCollection (fine);

    // An empty path, a folder that does not exist and a regular file in place of a folder are
    // refused alike.
    for (const auto& badUserFolder : { juce::File(), home.getFolder().getChildFile ("nowhere"), plainXml })
    {
        directories.set (1, badUserFolder);
        EXPECT_EQ (import (fineFile, counts), MDL_Manager::importNoUserFolder) << badUserFolder.getFullPathName();
    }

    // Now the list has no slot 1 at all, which must give the same code and not a read past the
    // end.
    directories.resize (1);
    EXPECT_EQ (import (fineFile, counts), MDL_Manager::importNoUserFolder);

    EXPECT_EQ (countUserFiles(), 0);
    // One set of counts went through every refusal above, so a single stray increment would show
    // here.
    EXPECT_EQ (counts.imported + counts.invalid + counts.duplicates + counts.failed, 0);
}

TEST_F (CollectionTest, ARefusedImportAsksItsJobToEnd)
{
    auto foreign = halvane::ptb::CollectionFile::create ("Foreign", "Vexa");
    const auto file = writeCollection (foreign);
    halvane::BackgroundJob job;
    // Atomic because the job's thread writes these values while the test's thread reads them.
    std::atomic<int> result { -1 };
    std::atomic<bool> askedToEnd { false }, done { false };

    job.start (
        [&] (halvane::BackgroundJob& self)
        {
            ImportCounts counts;
            result = import (file, counts, &self);
            // The import itself must have raised this flag, since nothing else in the test asks
            // the job to stop.
            askedToEnd = self.threadShouldExit();
        },
        [&] { done = true; });

    // Waits by pumping messages, because the job's calls to the message thread are served only
    // while this thread handles them.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
    EXPECT_EQ (result.load(), MDL_Manager::importOtherInstrument);
    EXPECT_TRUE (askedToEnd);
}

TEST_F (CollectionTest, InvalidAndDuplicatePatchesAreCountedAndTheRestImported)
{
    writePatch (factory, "Known", "Mixed");
    rescan();

    // The collection is called "Mixed Bag" because "Mixed" is already in the library and the whole
    // import would be refused. The patches inside still say "Mixed", so they are compared one by
    // one.
    auto collection = halvane::ptb::CollectionFile::create ("Mixed Bag", "Osmira");
    collection.appendChild (makePatch ("Good", "Mixed"), nullptr);
    auto noParameters = makePatch ("No Parameters", "Mixed");
    noParameters.removeChild (noParameters.getChildWithName (ids::parameterData), nullptr);
    collection.appendChild (noParameters, nullptr);
    // Same name and collection as the library's entry, hence a duplicate.
    collection.appendChild (makePatch ("Known", "Mixed"), nullptr);
    // This name, the next one with its path and the empty one cannot serve as file names, so they
    // count as invalid.
    collection.appendChild (makePatch ("..", "Mixed"), nullptr);
    collection.appendChild (makePatch ("../../escape", "Mixed"), nullptr);
    collection.appendChild (makePatch ("", "Mixed"), nullptr);
    collection.appendChild (makePatch ("Good", "Mixed"), nullptr); // a second copy in the same file
    auto wrongType = makePatch ("Wrong Type", "Mixed");
    // Same properties and children as a good patch, so the type of the tree is the only reason to
    // reject it.
    juce::ValueTree preset ("preset");
    preset.copyPropertiesAndChildrenFrom (wrongType, nullptr);
    collection.appendChild (preset, nullptr);
    // Comes after all the bad ones to show that the import carries on, and names another
    // collection, which is allowed.
    collection.appendChild (makePatch ("Also Good", "Other"), nullptr);

    ImportCounts counts;
    EXPECT_EQ (import (writeCollection (collection), counts), MDL_Manager::importDone);
    // The nine patches add up: "Good" and "Also Good" are imported; the one without parameters,
    // the three bad names and the wrong type are invalid; "Known" and the second "Good" are
    // duplicates.
    EXPECT_EQ (counts.imported, 2);
    EXPECT_EQ (counts.invalid, 5);
    EXPECT_EQ (counts.duplicates, 2);
    EXPECT_EQ (counts.failed, 0);
    EXPECT_EQ (countUserFiles(), 2);
    EXPECT_FALSE (home.getFolder().getChildFile ("escape.xml").exists());
}

TEST_F (CollectionTest, AnImportNeverOverwritesAFile)
{
    // No rescan follows, so the library does not know this file. What protects it is the check on
    // disk, not the duplicate check.
    const auto existing = writePatch (user, "Pad", "Someone Else");
    const auto before = existing.loadFileAsString();

    auto collection = halvane::ptb::CollectionFile::create ("Incoming", "Osmira");
    collection.appendChild (makePatch ("Pad", "Incoming"), nullptr);

    ImportCounts counts;
    ASSERT_EQ (import (writeCollection (collection), counts), MDL_Manager::importDone);
    EXPECT_EQ (counts.imported, 1);
    EXPECT_EQ (existing.loadFileAsString(), before);
    // The imported "Pad" belongs to another collection and is no duplicate, so it gets a file name
    // of its own beside Pad.xml.
    ASSERT_EQ (countUserFiles(), 2);

    rescan();
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 2);
    // The type "m" of the search tree has no meaning; the lookup goes by the two properties.
    EXPECT_TRUE (manager.findPatchByNameAndCollection (juce::ValueTree ("m", { { ids::name, "Pad" }, { ids::collection, "Incoming" } })).isValid())
        << "the patch keeps its name under its new file name";
}

TEST_F (CollectionTest, AFailedWriteIsCountedAsFailedNotImported)
{
    auto collection = halvane::ptb::CollectionFile::create ("Incoming", "Osmira");
    collection.appendChild (makePatch ("A", "Incoming"), nullptr);
    collection.appendChild (makePatch ("B", "Incoming"), nullptr);
    const auto file = writeCollection (collection);

    // Nobody, root included, may create files in /proc; elsewhere a read-only folder does it.
    const juce::File procFolder ("/proc");
    const bool useProc = procFolder.isDirectory();
    if (useProc)
        directories.set (1, procFolder);
    else
        ASSERT_TRUE (user.setReadOnly (true));

    ImportCounts counts;
    const auto result = import (file, counts);
    // Undone before the checks, so that the temporary home can be deleted even if one of them
    // fails.
    user.setReadOnly (false);

    EXPECT_EQ (result, MDL_Manager::importWriteFailed);
    EXPECT_EQ (counts.imported, 0);
    // Both patches were tried: the first failed write does not end the import.
    EXPECT_EQ (counts.failed, 2);
}

TEST_F (CollectionTest, AnImportStoppedByItsJobReturnsTheCountsSoFar)
{
    auto collection = halvane::ptb::CollectionFile::create ("Incoming", "Osmira");
    for (int i = 0; i < 5; ++i)
        collection.appendChild (makePatch ("P" + juce::String (i), "Incoming"), nullptr);
    const auto file = writeCollection (collection);

    halvane::BackgroundJob job;
    std::atomic<bool> done { false };
    std::atomic<int> result { -1 }, imported { -1 };

    job.start (
        [&] (halvane::BackgroundJob& self)
        {
            ImportCounts counts;
            // Let the library snapshot through, then stop before the first patch.
            self.callOnMessageThread ([&] { self.signalThreadShouldExit(); });
            result = import (file, counts, &self);
            imported = counts.imported;
        },
        [&] { done = true; });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
    // A stop is not an error. The code is the same as after a complete import, so only the counts
    // tell how far it got.
    EXPECT_EQ (result.load(), MDL_Manager::importDone);
    EXPECT_EQ (imported.load(), 0);
    EXPECT_EQ (countUserFiles(), 0);
}

TEST_F (CollectionTest, TheImportPageTextsForEachCode)
{
    using halvane::ptb::CollectionFile::getImportResultText;

    // The codes are written as numbers here, which ties each one to its text. Success has no text,
    // code 1 uses the instrument and code 4 the collection; the other calls leave both empty.
    EXPECT_EQ (getImportResultText (0, "Osmira", "X"), "");
    EXPECT_EQ (getImportResultText (1, "Vexa", "X"), "The imported file belongs to a different instrument: Vexa");
    EXPECT_EQ (getImportResultText (2, {}, {}), "The imported file is corrupted and cannot be read.");
    EXPECT_EQ (getImportResultText (3, {}, {}),
               "Could not place the imported patches in User Directory.\nPlease add a valid User Directory location and re-attempt the import.");
    EXPECT_EQ (getImportResultText (4, "Osmira", "Sparkle"),
               "A collection already exists with the name: Sparkle\nTo avoid overwriting patches, please rename or remove the existing collection and try importing again.");
    EXPECT_EQ (getImportResultText (6, {}, {}),
               "There was a problem importing the file.\nPlease try again and contact support if the problem persists.");
}

TEST_F (CollectionTest, RemovingACollectionTrashesItsFilesAndKeepsEntriesOfVanishedFiles)
{
    const auto fakeHome = home.getFolder().getChildFile ("home");
    const auto trash = fakeHome.getChildFile (".local/share/Trash/files");
    trash.createDirectory();
    // Redirects the home folder until the end of the test, so the removed files go to a trash
    // folder that can be counted and not to the user's own. That folder is created beforehand.
    ScopedHome scopedHome (fakeHome);

    writePatch (factory, "A", "Gone");
    const auto vanished = writePatch (factory, "B", "Gone");
    writePatch (factory, "C", "Gone");
    writePatch (factory, "D", "Stays");
    rescan();
    vanished.deleteFile();

    // An empty result means no failures, so a file that had already vanished is not reported as
    // one.
    EXPECT_TRUE (manager.removeCollection ("Gone").empty());
    // "A" and "C" reach the trash. "B" had no file left to move and keeps its entry, as does "D"
    // from the other collection, in their old order.
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFiles, "*.xml"), 2);
    ASSERT_EQ (manager.getLibrary().getNumChildren(), 2);
    EXPECT_EQ (manager.getLibrary().getChild (0)[ids::name].toString(), "B");
    EXPECT_EQ (manager.getLibrary().getChild (1)[ids::name].toString(), "D");
}

TEST_F (CollectionTest, MutatedCollectionFilesNeverCrashTheImport)
{
    auto collection = halvane::ptb::CollectionFile::create ("Fuzz", "Osmira");
    for (int i = 0; i < 3; ++i)
        collection.appendChild (makePatch ("P" + juce::String (i), "Fuzz", 6), nullptr);

    // The tree is kept uncompressed, so that bytes can be changed before compression. Damage done
    // afterwards would mostly be caught while unpacking and never reach the code that reads the
    // tree.
    juce::MemoryOutputStream binaryStream;
    collection.writeToStream (binaryStream);
    const auto binary = binaryStream.getMemoryBlock();
    const auto file = home.getFolder().getChildFile ("fuzz.hvosCol");
    // The fixed seed gives the same 150 files in every run, so a failure can be repeated.
    juce::Random random (4242);
    std::map<int, int> results;

    for (int round = 0; round < 150; ++round)
    {
        // A fresh copy for each round, so the damage does not add up.
        auto bytes = binary;
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        // At least one and at most five bytes change, each to a random value or to zero with equal
        // chance.
        for (int e = 0; e < 1 + random.nextInt (5); ++e)
            data[random.nextInt ((int) bytes.getSize())] = juce::uint8 (random.nextBool() ? random.nextInt (256) : 0);

        juce::MemoryOutputStream compressed;
        {
            // The inner scope ends the compressor, which writes its last bytes on destruction;
            // only then is the size of the compressed data final.
            juce::GZIPCompressorOutputStream zlib (compressed);
            zlib.write (bytes.getData(), bytes.getSize());
        }
        writeWithoutSync (file, compressed.getData(), compressed.getDataSize());

        ImportCounts counts;
        ++results[import (file, counts)];

        // Clears what this round imported, so that the files of one round do not influence the
        // next.
        for (const auto& written : user.findChildFiles (juce::File::findFiles, false))
            written.deleteFile();
    }

    // Both results must occur. Without a completed import the damage would be too heavy to test
    // anything beyond the first checks, and without a corrupt one too light.
    EXPECT_GT (results[MDL_Manager::importDone], 0);
    EXPECT_GT (results[MDL_Manager::importCorrupt], 0);
}

} // namespace

// Odd files chosen for import are refused at once as corrupt, with the reason, and nothing is written.
TEST_F (CollectionTest, SpecialFilesChosenForImportAreRefusedAtOnceWithTheReason)
{
    namespace hostile = osmira::testing::hostile;
    const auto desktop = home.getFolder().getChildFile ("Odd");

    for (const auto kind : hostile::allSpecials)
    {
        SCOPED_TRACE (hostile::describe (kind));
        // A description may contain a slash, which would otherwise be taken as a folder in the
        // path.
        const auto file = desktop.getChildFile (juce::String (hostile::describe (kind)).replaceCharacter ('/', '_') + ".hvosCol");
        ASSERT_TRUE (hostile::make (kind, file));
        // Taken after the odd file was made, so that any later difference comes from the import.
        const auto before = hostile::fingerprint (home.getFolder());

        // Shared and captured by value, so that these two outlive this loop pass if the import
        // hangs and its call is still running when the check gives up.
        auto result = std::make_shared<int> (-1);
        auto counts = std::make_shared<ImportCounts>();
        auto* library = &manager;
        ASSERT_TRUE (hostile::finishesWithin ([library, file, result, counts] {
            *result = library->importPatches (nullptr, file, counts->imported, counts->invalid, counts->duplicates, counts->failed);
        })) << "the import hung";

        EXPECT_EQ (*result, MDL_Manager::importCorrupt);
        // The import returns only a code; the reason comes from read(), which must give one for
        // each kind.
        EXPECT_FALSE (halvane::ptb::CollectionFile::read (file).error.isEmpty());
        EXPECT_EQ (hostile::fingerprint (home.getFolder()), before);
        EXPECT_EQ (countUserFiles(), 0);
    }

    // The fourth argument is the reason, which has to appear in the text beside the general
    // message.
    const auto text = halvane::ptb::CollectionFile::getImportResultText (MDL_Manager::importCorrupt, {}, {}, "it is not a regular file");
    EXPECT_TRUE (text.contains ("cannot be read")) << text;
    EXPECT_TRUE (text.contains ("it is not a regular file")) << text;
}
