/*
 * Checks that a read-only file opens regular files only, and reads from what it opened rather than
 * from whatever its path names later. Special files and missing ones must fail promptly with a
 * reason. The watchdogs are there because a mistake in this area tends to show up as a hang, not
 * as a failed check.
 */
#include "HV_Shared_Lib/utils/ReadOnlyFile.h"

#include "HostileFiles.h"
#include "TestHome.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

namespace
{
using namespace osmira::testing;

TEST (ReadOnlyFileTest, SpecialFilesAreRefusedAtOnceWithTheirReason)
{
    ScopedTestHome home;

    for (const auto kind : { hostile::Special::fifo, hostile::Special::linkToZero, hostile::Special::linkToRandom, hostile::Special::folder })
    {
        SCOPED_TRACE (hostile::describe (kind));
        const auto file = home.getFolder().getChildFile ("data.cpt5");
        // Each kind is made at the same path, so the one from the round before has to go first.
        file.deleteRecursively();
        ASSERT_TRUE (hostile::make (kind, file));

        // Set up before the file is opened, because a plain blocking open of a FIFO waits until
        // somebody opens it for writing.
        const ScopedWatchdog watchdog (2000, juce::String ("opening a ") + hostile::describe (kind));
        const halvane::ReadOnlyFile opened (file);
        EXPECT_FALSE (opened.isOpen());
        EXPECT_FALSE (opened.wasMissing());
        EXPECT_TRUE (opened.getError().startsWith ("it is")) << opened.getError();
        char byte = 0;
        // A file that never opened answers -1, which keeps it distinct from the 0 given at the end
        // of an open one.
        EXPECT_EQ (opened.readAt (0, &byte, 1), -1);
    }

    const halvane::ReadOnlyFile missing (home.getFolder().getChildFile ("absent"));
    EXPECT_TRUE (missing.wasMissing());
    EXPECT_EQ (missing.getError(), "it does not exist");
}

// What was opened is what is read: a file put in its place afterwards (a FIFO) is never opened.
TEST (ReadOnlyFileTest, ReadsTheFileItOpenedAtAnyOffsetEvenWhenItsPathIsTakenOver)
{
    ScopedTestHome home;
    const auto file = home.getFolder().getChildFile ("archive");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    const halvane::ReadOnlyFile opened (file);
    ASSERT_TRUE (opened.isOpen()) << opened.getError();
    EXPECT_EQ (opened.getSize(), 10);

    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (hostile::make (hostile::Special::fifo, file));

    const ScopedWatchdog watchdog (2000, "reading an opened file whose path became a FIFO");
    char bytes[8] {};
    // Eight bytes are asked for at offset 6 of 10, so only four are left to read.
    EXPECT_EQ (opened.readAt (6, bytes, sizeof (bytes)), 4) << "short only at the end";
    EXPECT_EQ (juce::String (bytes, 4), "6789");
    EXPECT_EQ (opened.readAt (2, bytes, 3), 3);
    EXPECT_EQ (juce::String (bytes, 3), "234");
    EXPECT_EQ (opened.readAt (10, bytes, 1), 0);
}
} // namespace
