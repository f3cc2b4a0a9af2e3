/*
 * Reads files through a size-limited reader and checks both the bytes returned and the reason
 * given for a refusal. Each test builds its files, links and pipes in a temporary home folder and
 * passes them to readRegularFile. Most refusals are matched on a fragment of the error text, so
 * rewording those messages affects these tests.
 */
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
class BoundedFileReaderTest : public ::testing::Test
{
public:
    // Must stay declared before folder, which is initialised from it.
    osmira::testing::ScopedTestHome home;
    juce::File folder = home.getFolder();

    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that simply opened it would hang the test.
    juce::File makeFifo (const juce::String& name)
    {
        const auto fifo = folder.getChildFile (name);
        EXPECT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        return fifo;
    }

    // The target is not required to exist, which is how the dangling link is made. An existing
    // link of the same name is replaced.
    juce::File makeLink (const juce::String& name, const juce::String& target)
    {
        const auto link = folder.getChildFile (name);
        EXPECT_TRUE (juce::File (target).createSymbolicLink (link, true));
        return link;
    }
};

TEST_F (BoundedFileReaderTest, ReadsARegularFileWholeAndThroughALink)
{
    const auto file = folder.getChildFile ("Warm Pad.xml");
    ASSERT_TRUE (file.replaceWithText ("<patch/>"));
    const auto link = makeLink ("Linked.xml", file.getFullPathName());

    for (const auto& f : { file, link })
    {
        const auto result = halvane::readRegularFile (f, 1024);
        ASSERT_TRUE (result.wasRead()) << result.error;
        EXPECT_EQ (result.data.toString(), "<patch/>");
        EXPECT_TRUE (halvane::isRegularFile (f));
    }

    const auto empty = folder.getChildFile ("Empty.xml");
    ASSERT_TRUE (empty.create());
    // An empty file counts as read, with zero bytes, so callers have to tell it from a failure by
    // wasRead() and not by the size.
    EXPECT_TRUE (halvane::readRegularFile (empty, 1024).wasRead());
    EXPECT_EQ (halvane::readRegularFile (empty, 1024).data.getSize(), 0u);
}

TEST_F (BoundedFileReaderTest, ALimitIsAllowedExactlyAndRefusedByOneByte)
{
    const auto file = folder.getChildFile ("Exact.xml");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 100)));

    EXPECT_TRUE (halvane::readRegularFile (file, 100).wasRead());
    EXPECT_EQ (halvane::readRegularFile (file, 100).data.getSize(), 100u);

    // The limit is inclusive: 100 bytes pass at 100 and fail at 99. A refusal hands back no
    // partial data.
    const auto refused = halvane::readRegularFile (file, 99);
    EXPECT_FALSE (refused.wasRead());
    EXPECT_TRUE (refused.error.contains ("larger than"));
    EXPECT_EQ (refused.data.getSize(), 0u);
}

struct SpecialCase
{
    const char* what;
    // Takes the fixture so that the file is made inside the running test, in that test's own
    // folder.
    std::function<juce::File (BoundedFileReaderTest&)> make;
    const char* reason;
};

TEST_F (BoundedFileReaderTest, SpecialFilesAreRefusedAtOnceWithTheReason)
{
    // Each must return without blocking and without reading without end.
    const std::vector<SpecialCase> cases {
        { "a FIFO named like a patch", [] (BoundedFileReaderTest& t) { return t.makeFifo ("Pipe.xml"); }, "not a regular file" },
        { "a link to /dev/zero", [] (BoundedFileReaderTest& t) { return t.makeLink ("Zero.xml", "/dev/zero"); }, "not a regular file" },
        { "a link to /dev/urandom", [] (BoundedFileReaderTest& t) { return t.makeLink ("Random.hvcc", "/dev/urandom"); }, "not a regular file" },
        { "a folder", [] (BoundedFileReaderTest& t) { auto d = t.folder.getChildFile ("Folder.xml"); d.createDirectory(); return d; }, "folder" },
        { "a dangling link", [] (BoundedFileReaderTest& t) { return t.makeLink ("Gone.xml", "/nonexistent/osmira/file.xml"); }, "does not exist" },
        { "nothing", [] (BoundedFileReaderTest& t) { return t.folder.getChildFile ("Missing.xml"); }, "does not exist" },
        { "no name at all", [] (BoundedFileReaderTest&) { return juce::File(); }, "no file" },
    };

    for (const auto& c : cases)
    {
        const auto file = c.make (*this);
        // The limit of 1 MiB is far above anything made here, so the refusals come from the kind
        // of file. The links to devices show that the target is judged, not the link.
        const auto result = halvane::readRegularFile (file, 1 << 20);
        EXPECT_FALSE (result.wasRead()) << c.what;
        EXPECT_TRUE (result.error.contains (c.reason)) << c.what << ": " << result.error;
        EXPECT_FALSE (halvane::isRegularFile (file)) << c.what;
    }
}

TEST_F (BoundedFileReaderTest, AnUnreadableFileSaysSo)
{
    // Root can open a file whatever its mode, so the refusal expected below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";

    const auto file = folder.getChildFile ("Locked.xml");
    ASSERT_TRUE (file.replaceWithText ("<patch/>"));
    // Mode 0 removes every permission but leaves a regular file, so it is the opening that fails,
    // not the check of its kind.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    const auto result = halvane::readRegularFile (file, 1024);
    EXPECT_FALSE (result.wasRead());
    EXPECT_TRUE (result.error.contains ("could not be opened"));
}
} // namespace
