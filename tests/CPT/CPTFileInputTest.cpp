/*
 * Tests the stream that CPTFile::openFile returns for one entry: reading, seeking, number and line
 * decoding, and behaviour at the end, after closing and on a file that is too short. The fixture
 * builds one archive with known contents, writes it to disk and opens it, and the tests fetch
 * streams from it by name. Two tests construct CPTFileInput directly from a path, a start and a
 * size, because they need a missing file or a range that the file cannot fill.
 */
#include "ArchiveTestHelpers.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"
#include "HV_Shared_Lib/CPT/hvlCPTFileInput.h"

#include <memory>

using halvane::hvl::CPTArchiveBuilder;
using halvane::hvl::CPTFile;
using halvane::hvl::CPTFileInput;
using halvane::hvl::Input;
using namespace osmira::testing;

namespace
{
// The values repeat after 251 bytes, which does not divide the page size of 4096, so neighbouring
// pages differ: byte 0 is 3 and byte 4096 is 61. Data taken from the wrong page therefore shows up
// in a comparison.
std::vector<std::uint8_t> pattern (size_t size)
{
    std::vector<std::uint8_t> bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t> ((i * 7 + 3) % 251);

    return bytes;
}

/** One archive with a short entry in front, so the long one starts in the middle of a page and crosses several. */
class CPTFileInputTest : public ::testing::Test
{
protected:
    // The file must exist before the archive opens it, so disk has to stay declared ahead of
    // archive: members are initialised in declaration order, whatever this list says.
    CPTFileInputTest() : disk (makeArchive()), archive (disk.getPath()) {}

    static std::vector<std::uint8_t> makeArchive()
    {
        CPTArchiveBuilder builder;
        builder.addFile ("short", { 'a', 'b', 'c', 'd', 'e', 'f' });
        builder.addFile ("long", pattern (longSize));
        builder.addFile ("number", { 0x00, 0x00, 0x01, 0x02, 0xab });
        builder.addFile ("lines", bytesOf ("first\nsecond line\nend"));
        return builder.build();
    }

    // Takes ownership of the raw pointer from openFile. A missing entry is reported with EXPECT_NE
    // because the ASSERT macros cannot be used in a function that returns a value.
    std::unique_ptr<Input> open (const char* name)
    {
        std::unique_ptr<Input> input (archive.openFile (name));
        EXPECT_NE (input, nullptr) << name;
        return input;
    }

    static constexpr size_t longSize = 3 * 4096 + 1234;
    ArchiveOnDisk disk;
    CPTFile archive;
};
} // namespace

TEST_F (CPTFileInputTest, AnEntryAcrossPageBoundariesReadsTheSameWholeInChunksAndByteByByte)
{
    const auto expected = pattern (longSize);

    // The entry has 13522 bytes, so chunks of 1000 end with a short read of 522 and chunks of 4096
    // with one of 1234.
    for (const int chunk : { int (longSize), 1000, 4096, 1 })
    {
        SCOPED_TRACE (chunk);
        auto input = open ("long");
        ASSERT_EQ (input->getSize(), int (longSize));

        std::vector<std::uint8_t> read;
        std::vector<std::uint8_t> buffer (static_cast<size_t> (chunk));

        while (! input->isExhausted())
        {
            const auto got = input->read (buffer.data(), chunk);
            // Stops the test if the stream gives nothing while claiming to have more, which would
            // otherwise loop forever.
            ASSERT_GT (got, 0);
            read.insert (read.end(), buffer.begin(), buffer.begin() + got);
        }

        EXPECT_EQ (read, expected);
    }
}

TEST_F (CPTFileInputTest, ReadingPastTheEndReturnsWhatIsLeftThenNothing)
{
    auto input = open ("short");
    char buffer[10] = {};

    EXPECT_EQ (input->read (buffer, 10), 6);
    EXPECT_EQ (std::string (buffer, 6), "abcdef");
    EXPECT_TRUE (input->isExhausted());
    EXPECT_EQ (input->read (buffer, 10), 0);
    EXPECT_EQ (input->getPosition(), 6u);
}

TEST_F (CPTFileInputTest, SeeksFromStartCurrentAndEnd)
{
    auto input = open ("short");

    // With origin 2 the distance counts back from the end: 6 - 2 = 4. Origin 1 adds to the current
    // position and origin 0 counts from the start.
    input->seek (2, 2);
    EXPECT_EQ (input->getPosition(), 4u);
    input->seek (1, 1);
    EXPECT_EQ (input->getPosition(), 5u);
    EXPECT_EQ (input->readByte(), 'f');

    input->seek (1, 0);
    EXPECT_EQ (input->readByte(), 'b');
    // The read before this left the position at 2, so moving by -2 returns to the start.
    input->seek (-2, 1);
    EXPECT_EQ (input->getPosition(), 0u);

    input->seek (3, 7); // unknown origin: nothing happens
    EXPECT_EQ (input->getPosition(), 0u);

    // Not clamped: beyond the end a read simply gives nothing.
    input->seek (100, 0);
    EXPECT_EQ (input->getPosition(), 100u);
    EXPECT_TRUE (input->isExhausted());
    char byte = 0;
    EXPECT_EQ (input->read (&byte, 1), 0);
}

TEST_F (CPTFileInputTest, ReadsBigEndianNumbers)
{
    auto input = open ("number");
    // The bytes 00 00 01 02 give 1 * 256 + 2 = 258 and leave the position on the fifth byte.
    EXPECT_EQ (input->readUInt32BE(), 258u);
    EXPECT_EQ (input->readByte(), 0xab);

    input->seek (1, 0);
    EXPECT_EQ (input->readUInt16BE(), 0x0001u);
    EXPECT_EQ (input->readUInt16BE(), 0x02abu);

    // Fewer bytes than the number needs: the missing low bytes count as 0.
    input->seek (2, 2);
    EXPECT_EQ (input->readUInt32BE(), 0x02ab0000u);
    // At the end readByte returns 0, which a caller cannot tell from a stored zero byte.
    EXPECT_EQ (input->readByte(), 0u);
}

TEST_F (CPTFileInputTest, ReadsLinesAlwaysTerminatedWithinTheCapacity)
{
    struct Case
    {
        unsigned capacity;
        std::vector<std::string> lines;
    };

    // With capacity 10 the second call takes "second lin" and overwrites the n with the
    // terminator. That n is lost, as the next call goes on with "e".
    const Case cases[] = {
        { 64, { "first\n", "second line\n", "end", "" } },
        // Ten bytes stored, the last one then replaced by the terminator.
        { 10, { "first\n", "second li", "e\n", "end" } },
        { 1, { "", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.capacity);
        auto input = open ("lines");

        for (const auto& expected : c.lines)
        {
            // The X filler ensures that the terminator comes from readLine and not from zeroed
            // memory.
            std::vector<char> buffer (c.capacity, 'X');
            input->readLine (buffer.data(), c.capacity);
            EXPECT_EQ (std::string (buffer.data()), expected);
        }
    }

    auto input = open ("lines");
    char untouched = 'X';
    // A capacity of 0 leaves no room even for a terminator, so neither the buffer nor the position
    // may change.
    input->readLine (&untouched, 0);
    EXPECT_EQ (untouched, 'X');
    EXPECT_EQ (input->getPosition(), 0u);
}

TEST_F (CPTFileInputTest, UnimplementedAndOpenFailuresThrowTheirOwnMessages)
{
    auto input = open ("short");
    expectException ([&] { input->unimplemented(); }, "Unimplemented", streamSource, 232, -64444);

    const auto missing = getScratchFolder().getChildFile ("missing.cpt5");
    expectException ([&] { CPTFileInput stream (missing.getFullPathName(), 0, 1); }, "Couldn't open file", streamSource, 37, -69999);
}

TEST_F (CPTFileInputTest, AFileThatEndsInsideTheEntryGivesOnlyItsRealBytes)
{
    // An entry that claims more than the file holds (the file was cut after the index was read).
    const auto bytes = pattern (5000);
    const ArchiveOnDisk shortFile (bytes);
    // The range asks for bytes 4000 to 6999 of a 5000-byte file, so only 1000 exist. The file
    // needs no archive header, as the stream works on plain offsets.
    CPTFileInput input (shortFile.getPath(), 4000, 3000);

    std::vector<std::uint8_t> buffer (3000, 0xee);
    EXPECT_EQ (input.read (buffer.data(), 3000), 1000);
    EXPECT_TRUE (std::equal (buffer.begin(), buffer.begin() + 1000, bytes.begin() + 4000));
    // The part of the buffer that was not filled must keep its old contents.
    EXPECT_TRUE (std::all_of (buffer.begin() + 1000, buffer.end(), [] (auto b) { return b == 0xee; }));
    EXPECT_TRUE (input.hasReadError());
    EXPECT_TRUE (input.isExhausted()); // loops that wait for exhaustion end
    EXPECT_EQ (input.read (buffer.data(), 3000), 0);
}

TEST_F (CPTFileInputTest, AClosedStreamReadsNothing)
{
    auto input = open ("short");
    // Moving away from the start first makes the later position of 0 a result of close().
    input->seek (3, 0);
    input->close();

    EXPECT_EQ (input->getPosition(), 0u);
    EXPECT_TRUE (input->isExhausted());
    char buffer[4] = {};
    EXPECT_EQ (input->read (buffer, 4), 0);
    EXPECT_EQ (input->getSize(), 6);
}
