/*
 * Checks that a file has one holder at a time. Creating the file claims it, further claims fail
 * while that holder keeps it, and releasing it leaves the file on disk for the next claimant to
 * take over or remove. Paths that are not regular files, or are already taken when creating, must
 * be refused and left as they were.
 */
#include "HV_Shared_Lib/utils/HeldFile.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
using halvane::HeldFile;

class HeldFileTest : public ::testing::Test
{
protected:
    juce::File fileNamed (const juce::String& name) const { return home.getFolder().getChildFile (name); }

    osmira::testing::ScopedTestHome home;
};
} // namespace

TEST_F (HeldFileTest, AFileIsClaimedOnlyOnceNobodyHoldsItAnyMore)
{
    const auto file = fileNamed (".Pad.xml.1f3a.tmp");
    auto writer = HeldFile::create (file);
    ASSERT_TRUE (writer.isHeld());
    ASSERT_TRUE (writer.write ("half", 4));

    // Another descriptor is another holder, even in the same process.
    bool couldTell = false;
    // couldTell starts out false, so the check after this one passes only if the refused claim
    // sets it.
    EXPECT_FALSE (HeldFile::claimIfAbandoned (file, &couldTell).isHeld());
    EXPECT_TRUE (couldTell) << "a file system with locks tells a file in use apart";

    writer.release();
    EXPECT_TRUE (file.existsAsFile()) << "letting go leaves the file";

    auto sweeper = HeldFile::claimIfAbandoned (file);
    ASSERT_TRUE (sweeper.isHeld());
    EXPECT_FALSE (HeldFile::claimIfAbandoned (file).isHeld()) << "a claim holds the file like its writer did";
    EXPECT_TRUE (sweeper.removeFile());
    EXPECT_FALSE (file.exists());
}

TEST_F (HeldFileTest, OnlyARegularFileAtThePathCanBeClaimed)
{
    const auto target = fileNamed ("precious.txt");
    ASSERT_TRUE (target.replaceWithText ("precious"));
    // The link points at a regular file, so a claim that followed it would succeed and put
    // precious.txt at risk.
    const auto link = fileNamed ("link.tmp");
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    const auto folder = fileNamed ("folder.tmp");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& file : { link, folder, fileNamed ("missing.tmp") })
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_FALSE (HeldFile::claimIfAbandoned (file).isHeld());
    }

    EXPECT_EQ (target.loadFileAsString(), "precious");
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (HeldFileTest, CreatingNeverTakesAnExistingFile)
{
    const auto file = fileNamed ("taken.record");
    ASSERT_TRUE (file.replaceWithText ("someone else's"));

    juce::String reason;
    const auto held = HeldFile::create (file, 0600, &reason);

    EXPECT_FALSE (held.isHeld());
    // errno must still hold the cause from create, so it is checked before the file is loaded,
    // which could overwrite it.
    EXPECT_EQ (errno, EEXIST);
    EXPECT_TRUE (reason.isNotEmpty());
    EXPECT_EQ (file.loadFileAsString(), "someone else's");
}
