/*
 * Checks that a file is replaced as a whole or not at all. The content comes from a callback that
 * writes to a stream and returns whether to go ahead; when it returns false, or the target cannot
 * be written, the old file must survive and no temporary file may stay behind. Counting the
 * folder's entries after the writes is what reveals such leftovers.
 */
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include "TestHome.h"

#include <gtest/gtest.h>

namespace
{
class SafeFileWriterTest : public ::testing::Test
{
protected:
    osmira::testing::ScopedTestHome home;
    // The folder is only named here, not created, so the first write in each test has to create
    // it.
    juce::File folder = home.getFolder().getChildFile ("patches");
    juce::File target = folder.getChildFile ("Warm Pad.xml");

    // The returned callback holds its own copy of the text, so it may outlive the argument.
    static std::function<bool (juce::OutputStream&)> writing (const juce::String& text)
    {
        return [text] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); };
    }
};

TEST_F (SafeFileWriterTest, CreatesTheFolderAndReplacesTheContent)
{
    ASSERT_TRUE (halvane::writeFileSafely (target, writing ("first")));
    ASSERT_TRUE (halvane::writeFileSafely (target, writing ("second")));

    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no temporary left
}

TEST_F (SafeFileWriterTest, AnAbandonedOrImpossibleWriteKeepsTheOldFile)
{
    ASSERT_TRUE (halvane::writeFileSafely (target, writing ("kept")));

    EXPECT_FALSE (halvane::writeFileSafely (target, [] (juce::OutputStream& out) { out.writeText ("partial", false, false, nullptr); return false; }));
    EXPECT_EQ (target.loadFileAsString(), "kept");

    // The parent of this path is a regular file, so the folder it needs cannot be created.
    const auto underAFile = target.getChildFile ("x.xml");
    EXPECT_FALSE (halvane::writeFileSafely (underAFile, writing ("x")));
    EXPECT_FALSE (halvane::writeFileSafely (folder, writing ("x"))); // a folder is never replaced
    EXPECT_FALSE (halvane::writeFileSafely (juce::File(), writing ("x")));

    EXPECT_EQ (target.loadFileAsString(), "kept");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (SafeFileWriterTest, TheTemporaryFileIsHiddenFromPatchScans)
{
    juce::Array<juce::File> seenWhileWriting;

    ASSERT_TRUE (halvane::writeFileSafely (target,
                                           [&] (juce::OutputStream& out)
                                           {
                                               out.writeText ("<patch/>", false, false, nullptr);
                                               out.flush();
                                               // The target has never been written at this point,
                                               // so any match in this recursive scan would be the
                                               // temporary file or a target that appeared too
                                               // early.
                                               seenWhileWriting = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*.xml");
                                               return true;
                                           }));

    EXPECT_TRUE (seenWhileWriting.isEmpty());
}

} // namespace
