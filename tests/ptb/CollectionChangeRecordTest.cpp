/*
 * Checks the life of the record kept on disk while a collection is renamed or removed. begin()
 * writes the record and holds it; finish() deletes it, while leaveUnfinished() lets go of it and
 * keeps the file. claimAbandoned() then hands over records that nobody holds, so that an
 * interrupted change can be completed. The tests go through these paths and also through records
 * cut short, files with similar names and a folder that refuses writing.
 */
#include "HV_Shared_Lib/ptb/CollectionChangeRecord.h"

#include "ScopedReadOnlyFolder.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace
{
using halvane::ptb::CollectionChangeRecord;
using Kind = CollectionChangeRecord::Kind;

class CollectionChangeRecordTest : public ::testing::Test
{
protected:
    // Lists files of any name, so a temporary file left by a failed write would be noticed as well
    // as a record.
    juce::Array<juce::File> recordsInFolder() const { return folder.findChildFiles (juce::File::findFiles, false, "*"); }

    osmira::testing::ScopedTestHome home;
    // Built from home, which must therefore be declared first. The folder is only named here;
    // tests that put something in it before begin() create it themselves.
    juce::File folder = home.getFolder().getChildFile ("Data");
    // Names and paths as a user may give them: XML's own characters, quotes, non-ASCII letters.
    const CollectionChangeRecord::Change rename { Kind::rename, "Pads & \"Strings\" <1>", juce::CharPointer_UTF8 ("Fl\xc3\xa4" "chen"),
                                                  { "/home/u/User Patches/Warm <Pad>.xml", "/home/u/User Patches/It's & \"so\".xml" } };
};
} // namespace

TEST_F (CollectionChangeRecordTest, ARecordIsSeenOnlyOnceItsChangeHasStoppedAndThenSaysAllOfIt)
{
    auto running = CollectionChangeRecord::begin (folder, rename);
    ASSERT_TRUE (running.isHeld());
    EXPECT_TRUE (CollectionChangeRecord::isRecordName (running.getFile().getFileName())) << running.getFile().getFileName();
    EXPECT_TRUE (CollectionChangeRecord::claimAbandoned (folder).empty()) << "a change under way is never taken over";

    running.leaveUnfinished();
    auto left = CollectionChangeRecord::claimAbandoned (folder);
    ASSERT_EQ (left.size(), 1u);
    ASSERT_TRUE (left[0].getChange().has_value());

    const auto& change = *left[0].getChange();
    EXPECT_EQ (change.kind, Kind::rename);
    EXPECT_EQ (change.collection, rename.collection);
    EXPECT_EQ (change.newName, rename.newName);
    EXPECT_EQ (change.paths, rename.paths);

    left[0].finish();
    EXPECT_TRUE (recordsInFolder().isEmpty());
}

TEST_F (CollectionChangeRecordTest, AFinishedChangeLeavesNoRecord)
{
    // The removal has an empty new name, so both shapes of a change are written and finished.
    for (const auto& change : { rename, CollectionChangeRecord::Change { Kind::removal, "Old", {}, { "/p/a.xml" } } })
    {
        auto record = CollectionChangeRecord::begin (folder, change);
        ASSERT_TRUE (record.isHeld());
        record.finish();
        EXPECT_TRUE (recordsInFolder().isEmpty());
    }
}

TEST_F (CollectionChangeRecordTest, ARecordCutShortAnywhereNamesNoChangeOrAllOfIt)
{
    auto record = CollectionChangeRecord::begin (folder, rename);
    const auto file = record.getFile();
    record.leaveUnfinished();

    juce::MemoryBlock whole;
    ASSERT_TRUE (file.loadFileAsData (whole));

    // The writing of the record itself was killed after `length` bytes: a change it names must be
    // the whole change, never a part that would leave files out.
    for (size_t length = 0; length < whole.getSize(); ++length)
    {
        // create() is needed for length 0, where appendData() has nothing to write: an empty
        // record must still be claimed. The file keeps its valid record name throughout, so only
        // the content varies.
        ASSERT_TRUE (file.deleteFile() && file.create().wasOk() && file.appendData (whole.getData(), length));
        auto left = CollectionChangeRecord::claimAbandoned (folder);
        ASSERT_EQ (left.size(), 1u) << length;

        // No change is the normal answer for a cut record. If one is given, the list of paths and
        // the new name must both be complete, since a shorter list would silently skip files.
        if (const auto& change = left[0].getChange())
        {
            EXPECT_EQ (change->paths, rename.paths) << "cut after " << length << " bytes";
            EXPECT_EQ (change->newName, rename.newName) << "cut after " << length << " bytes";
        }
    }
}

TEST_F (CollectionChangeRecordTest, FilesNamedAlmostLikeARecordAreLeftAlone)
{
    ASSERT_TRUE (folder.createDirectory());

    // Each name misses the pattern in one way: a word for the number, capital letters in it, no
    // number, an added ending, an added beginning.
    for (const auto* name : { "collection-change-notes.record", "collection-change-1F3A.record", "collection-change-.record",
                              "collection-change-1f3a.record.bak", "my collection-change-1f3a.record" })
    {
        const auto stranger = folder.getChildFile (name);
        ASSERT_TRUE (stranger.replaceWithText ("the user's"));
        EXPECT_FALSE (CollectionChangeRecord::isRecordName (name)) << name;
    }

    EXPECT_TRUE (CollectionChangeRecord::claimAbandoned (folder).empty());
    EXPECT_EQ (recordsInFolder().size(), 5);
}

TEST_F (CollectionChangeRecordTest, ARecordThatCannotBeWrittenLeavesNothingAndSaysWhy)
{
    ASSERT_TRUE (folder.createDirectory());
    // The folder has to exist before it is locked, so that the failure comes from writing the
    // record and not from a missing folder.
    const osmira::testing::ScopedReadOnlyFolder locked (folder);

    if (! locked.isActive())
        GTEST_SKIP() << "folders cannot be made read-only here";

    juce::String reason;
    const auto record = CollectionChangeRecord::begin (folder, rename, &reason);

    EXPECT_FALSE (record.isHeld());
    EXPECT_TRUE (reason.isNotEmpty());
    EXPECT_TRUE (recordsInFolder().isEmpty());
}
