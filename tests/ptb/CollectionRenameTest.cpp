/*
 * Checks that renaming a collection keeps patch files, library entries and the change record in
 * step. A rename runs in two stages: rewriteFiles() changes the files one by one and can be
 * stopped between them, then applyToLibrary() brings the entries into line with the files that
 * were rewritten. The tests compare both sides, by reading the file again and by looking up its
 * entry, after a complete and after a stopped rename. The last test takes the single step,
 * rewriteFile(), through the states a file can be in when a rename is taken up again.
 */
#include "HV_Shared_Lib/ptb/CollectionRename.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace osmira::testing;
using halvane::ptb::CollectionChangeRecord;
using halvane::ptb::CollectionRename;
using Outcome = CollectionRename::Outcome;

class CollectionRenameTest : public ::testing::Test, protected LibraryInHome
{
protected:
    static juce::String collectionOf (const juce::File& file)
    {
        // Reads from disk, not from the library. A file that is missing, is no XML or has no
        // metadata gives "(unreadable)", which cannot be confused with an empty collection name.
        const auto xml = halvane::ptb::PatchFile::readXml (file);
        return xml != nullptr && xml->getChildByName ("metadata") != nullptr ? xml->getChildByName ("metadata")->getStringAttribute ("collection")
                                                                              : juce::String ("(unreadable)");
    }

    juce::String entryCollection (const juce::File& file)
    {
        // Without an entry for this path the lookup gives an invalid tree, whose property reads as
        // an empty string, so a lost entry fails the comparison as well.
        return library.getLibrary().getChildWithProperty (ids::path, file.getFullPathName())[ids::collection].toString();
    }

    juce::Array<juce::File> leftovers() const
    {
        juce::Array<juce::File> found;
        // Searches the whole home recursively, because temporary files may lie beside the patches
        // while records lie in the change record folder.
        for (const auto& file : home.getFolder().findChildFiles (juce::File::findFiles, true, "*"))
            if (halvane::isSafeWriteTemporaryName (file.getFileName()) || CollectionChangeRecord::isRecordName (file.getFileName()))
                found.add (file);
        return found;
    }
};
} // namespace

TEST_F (CollectionRenameTest, EveryFileAndEntryTakesTheNewNameAndNothingIsLeftBehind)
{
    juce::Array<juce::File> renamed;
    for (int i = 0; i < 3; ++i)
        renamed.add (writePatch (user, "Pad " + juce::String (i), "Pads"));
    const auto other = writePatch (user, "Lead", "Leads");
    rescan();

    // The rename is given no file list, only the library and two names, so the rescan has to come
    // before it.
    CollectionRename rename (library, "Pads", "Soft Pads");
    double progress = 0.0;
    rename.rewriteFiles ({}, [&progress] (double done) { progress = done; });

    EXPECT_TRUE (rename.applyToLibrary().isEmpty());
    EXPECT_DOUBLE_EQ (progress, 1.0);

    for (const auto& file : renamed)
    {
        EXPECT_EQ (collectionOf (file), "Soft Pads") << file.getFileName();
        EXPECT_EQ (entryCollection (file), "Soft Pads") << file.getFileName();
    }

    EXPECT_EQ (collectionOf (other), "Leads");
    EXPECT_EQ (leftovers(), juce::Array<juce::File>()) << "no record and no temporary file";

    // The stored library says the same.
    library.loadLibrary();
    EXPECT_EQ (entryCollection (renamed[0]), "Soft Pads");
}

TEST_F (CollectionRenameTest, ARenameStoppedEarlyLeavesItsRecordForTheRestAndItsEntriesWithTheirFiles)
{
    juce::Array<juce::File> patches;
    for (int i = 0; i < 4; ++i)
        patches.add (writePatch (user, "Pad " + juce::String (i), "Pads"));
    rescan();

    CollectionRename rename (library, "Pads", "Soft Pads");
    int asked = 0;
    // The first question gets 1 > 1, which is false, and a file is rewritten; the second gets 2 >
    // 1 and ends the loop with three files untouched.
    rename.rewriteFiles ([&asked] { return ++asked > 1; }); // stops after the first file
    rename.applyToLibrary();

    EXPECT_EQ (collectionOf (patches[0]), "Soft Pads");
    EXPECT_EQ (entryCollection (patches[0]), "Soft Pads");
    // Files and entries may differ between patches after a stop, but never for one patch: an entry
    // with the new name over an old file would show a collection the file does not name.
    EXPECT_EQ (collectionOf (patches[1]), "Pads");
    EXPECT_EQ (entryCollection (patches[1]), "Pads");

    // The rename object is still in scope, so its record must already have been released before
    // its destructor runs.
    auto left = CollectionChangeRecord::claimAbandoned (library.getChangeRecordFolder());
    ASSERT_EQ (left.size(), 1u);
    ASSERT_TRUE (left[0].getChange().has_value());
    EXPECT_EQ (left[0].getChange()->newName, "Soft Pads");
    // The record keeps all four paths, including the file already rewritten. Whoever finishes the
    // change meets that file again, which is why alreadyRenamed exists as an outcome.
    EXPECT_EQ (left[0].getChange()->paths.size(), 4);
}

TEST_F (CollectionRenameTest, EachFileIsRewrittenOnlyWhenItStillNamesTheOldCollection)
{
    struct Case
    {
        const char* what;
        // Creates the file only when its case is reached and returns its path, which for the
        // missing file leads to nothing.
        std::function<juce::File()> make;
        Outcome outcome;
        const char* collectionAfter;
    };

    // The outcome follows from what the file itself says now: "Old" is rewritten, "New" was done
    // earlier, and a third name means the user has moved the patch since, so it is left alone. A
    // factory patch fails and keeps its old name. A folder in place of the file counts as gone,
    // not as failed.
    const Case cases[] {
        { "a file of the collection", [&] { return writePatch (user, "A", "Old"); }, Outcome::rewritten, "New" },
        { "renamed before an interruption", [&] { return writePatch (user, "B", "New"); }, Outcome::alreadyRenamed, "New" },
        { "moved to another collection since", [&] { return writePatch (user, "C", "Mine"); }, Outcome::notInCollection, "Mine" },
        { "a factory patch", [&] { return writePatch (factory, "D", "Old"); }, Outcome::failed, "Old" },
        { "unreadable", [&] { const auto f = user.getChildFile ("E.xml"); f.replaceWithText ("no XML at all"); return f; }, Outcome::failed, "(unreadable)" },
        { "gone", [&] { return user.getChildFile ("F.xml"); }, Outcome::gone, "(unreadable)" },
        { "a folder in its place", [&] { const auto f = user.getChildFile ("G.xml"); f.createDirectory(); return f; }, Outcome::gone, "(unreadable)" },
    };

    for (const auto& c : cases)
    {
        const auto file = c.make();
        EXPECT_EQ (CollectionRename::rewriteFile (file, "Old", "New", library), c.outcome) << c.what;
        EXPECT_EQ (collectionOf (file), c.collectionAfter) << c.what;
    }
}
