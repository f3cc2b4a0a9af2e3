/*
 * Puts real file system entries of several kinds at one path inside a test home and checks how
 * each is described, moved out of the way or recognised as read-only. Each test builds the states
 * it needs itself, one after another at the same path.
 */
#include "HV_Shared_Lib/utils/UnusableFile.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
namespace UnusableFile = halvane::UnusableFile;

class UnusableFileTest : public ::testing::Test
{
protected:
    osmira::testing::ScopedTestHome home;
    // Initialised from home, so it must stay declared after it.
    juce::File file = home.getFolder().getChildFile ("props.halvane");
};
} // namespace

TEST_F (UnusableFileTest, SaysWhyAFileCannotBeRead)
{
    EXPECT_EQ (UnusableFile::describe (file), "it does not exist");

    ASSERT_TRUE (file.create().wasOk());
    EXPECT_EQ (UnusableFile::describe (file), "it is empty");

    ASSERT_TRUE (file.replaceWithText ("garbage"));
    EXPECT_EQ (UnusableFile::describe (file), "it is damaged");

    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    EXPECT_EQ (UnusableFile::describe (file), "a folder is in its place");

    ASSERT_TRUE (file.deleteRecursively());
    // Opening a FIFO for reading normally blocks until a writer appears, so this also shows that
    // the answer comes without waiting for one.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (UnusableFile::describe (file), "it is not a regular file");
}

TEST_F (UnusableFileTest, KeepsEveryDamagedCopyAndNeverOverwritesAnEarlierBackup)
{
    const juce::StringArray contents { "first damage", "second damage", "third damage" };
    juce::Array<juce::File> backups;

    for (const auto& content : contents)
    {
        ASSERT_TRUE (file.replaceWithText (content));
        const auto backup = UnusableFile::keepAside (file);
        ASSERT_NE (backup, juce::File());
        // The original has to be gone, as the next round creates a new file under the same name.
        EXPECT_FALSE (file.exists());
        backups.add (backup);
    }

    EXPECT_EQ (backups[0].getFileName(), "props.halvane.bak");
    EXPECT_EQ (backups[1].getFileName(), "props.halvane (2).bak");
    EXPECT_EQ (backups[2].getFileName(), "props.halvane (3).bak");

    for (int i = 0; i < contents.size(); ++i)
        EXPECT_EQ (backups[i].loadFileAsString(), contents[i]);
}

TEST_F (UnusableFileTest, MovesAFifoAsItIsAndLeavesAFolderAlone)
{
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    const auto backup = UnusableFile::keepAside (file);
    ASSERT_NE (backup, juce::File());

    struct stat info {};
    // lstat() looks at the entry itself, without opening it or following a link.
    ASSERT_EQ (::lstat (backup.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (file.createDirectory());
    ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("keep"));
    // A default File reports that nothing was moved.
    EXPECT_EQ (UnusableFile::keepAside (file), juce::File());
    EXPECT_TRUE (file.getChildFile ("inside.txt").existsAsFile());
}

TEST_F (UnusableFileTest, ReadOnlyMeansNoWriteBitForAnyone)
{
    // A file that does not exist does not count as read-only.
    EXPECT_FALSE (UnusableFile::isMarkedReadOnly (file));

    ASSERT_TRUE (file.replaceWithText ("settings"));
    EXPECT_FALSE (UnusableFile::isMarkedReadOnly (file));

    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    EXPECT_TRUE (UnusableFile::isMarkedReadOnly (file));

    // The owner's write bit alone is enough to end the read-only state.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_FALSE (UnusableFile::isMarkedReadOnly (file));
}
