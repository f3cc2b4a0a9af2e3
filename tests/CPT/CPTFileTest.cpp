/*
 * Tests the archive reader from opening to extraction. Most tests build a valid image with
 * CPTArchiveBuilder, some then damage chosen bytes, and the image goes to disk because CPTFile
 * opens a path. Damage to the header or index must make the constructor throw, while an entry
 * whose contents do not fit in the file leaves the archive open and only that entry unreadable.
 * The expected exceptions include a source name, a line value and a code, so these are part of
 * what the reader has to keep.
 */
#include "ArchiveTestHelpers.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"
#include "HV_Shared_Lib/CPT/hvlCPTFileInput.h"

#include <memory>
#include <sys/stat.h>

using halvane::hvl::CPTArchiveBuilder;
using halvane::hvl::CPTFile;
using namespace osmira::testing;

namespace
{
// Offsets of the plain header, written out from the file format: page 0, then the magic at 4096,
// versions at 4100 and 4102, "INFO" at 4108, its length at 4112 and the text from 4116 on.
constexpr size_t magicAt = 4096, majorAt = 4100, minorAt = 4102, infoTagAt = 4108, infoLengthAt = 4112, infoTextAt = 4116;

/** Where the index of an archive with an information text of `infoLength` bytes starts. */
constexpr size_t indexTagAt (size_t infoLength) { return infoTextAt + infoLength; }
// The tag and another four bytes precede the count. Without an information text the tag is at
// 4116, the count at 4124 and the first entry at 4128.
constexpr size_t entryCountAt (size_t infoLength) { return indexTagAt (infoLength) + 8; }
constexpr size_t firstEntryAt (size_t infoLength) { return indexTagAt (infoLength) + 12; }

// With no information text, indexTagAt (0) and the helpers built on it give the right offsets for
// this image.
std::vector<std::uint8_t> emptyArchive() { return CPTArchiveBuilder().build(); }

/** A small tree: two directories, three children in "images", one top-level file. */
CPTArchiveBuilder sampleTree()
{
    CPTArchiveBuilder builder;
    // The value returned for a directory is handed to its children as their parent. An entry added
    // without one, like readme.txt, belongs to the top level.
    const auto images = builder.addDirectory ("images");
    builder.addFile ("images/knob.png", bytesOf ("PNG knob"), images);
    builder.addFile ("images/knob.xml", bytesOf ("<knob/>"), images);
    const auto nested = builder.addDirectory ("images/small", images);
    builder.addFile ("images/small/led.png", bytesOf ("led"), nested);
    builder.addFile ("readme.txt", bytesOf ("hello"));
    return builder;
}

// Returns a whole entry as text. A failed read is recorded as a test failure and the caller still
// gets a string to compare.
juce::String readAll (CPTFile& archive, const juce::String& name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (archive.readEntry (name, block)) << name;
    return block.toString();
}
} // namespace

TEST (CPTFile, EmptyPlainArchiveOpensAndEveryLookupFailsSoftly)
{
    const ArchiveOnDisk disk (emptyArchive());
    CPTFile archive (disk.getPath());

    EXPECT_FLOAT_EQ (archive.getVersion(), 5.0f);
    EXPECT_EQ (archive.getNumEntries(), 0);
    EXPECT_FALSE (archive.exists ("keyboard/config.xml"));
    EXPECT_FALSE (archive.isDirectory ("keyboard"));
    // The unique_ptr would free a stream if one were returned against expectation.
    EXPECT_EQ (std::unique_ptr<halvane::hvl::Input> (archive.openFile ("keyboard/config.xml")), nullptr);
    EXPECT_EQ (archive.extractToTempFile ("keyboard/config.xml"), juce::String());

    // The list starts with one element to show that a failed lookup neither clears the caller's
    // vector nor adds to it.
    std::vector<juce::String> names { "kept" };
    archive.listDirectory ("keyboard", names);
    EXPECT_EQ (names, std::vector<juce::String> { "kept" });
}

TEST (CPTFile, AcceptsOnlyVersionsThatComputeToFiveInSinglePrecision)
{
    struct Case
    {
        std::uint16_t major, minor;
        bool accepted;
    };

    // 4 + 100 * 0.01f rounds to exactly 5.0f; 5.01 and the others do not.
    for (const auto& c : { Case { 5, 0, true }, Case { 4, 100, true }, Case { 5, 1, false }, Case { 6, 0, false },
                           Case { 0, 0, false }, Case { 4, 99, false } })
    {
        SCOPED_TRACE (std::to_string (c.major) + "." + std::to_string (c.minor));
        // Just the two version fields change, so the magic, the information block and the index
        // stay valid and the version alone decides the outcome.
        auto bytes = emptyArchive();
        putUInt16 (bytes, majorAt, c.major);
        putUInt16 (bytes, minorAt, c.minor);
        const ArchiveOnDisk disk (bytes);

        if (c.accepted)
            EXPECT_NO_THROW (CPTFile archive (disk.getPath()));
        else
            expectException ([&] { CPTFile archive (disk.getPath()); }, "Wrong Version of CPT File", archiveSource, 47, -64444);
    }
}

TEST (CPTFile, RefusesDamagedHeadersWithTheirOwnMessageLineAndCode)
{
    struct Case
    {
        const char* what;
        size_t offset;
        std::uint8_t value;
        const char* message;
        int line;
    };

    // Each case replaces a single byte of a valid image. Setting the flag to 1 makes the reader
    // treat a plain image as scrambled, so it fails like a bad magic. The last case hits the "!"
    // of the index tag, at 4116 + 3 = 4119.
    const Case cases[] = {
        { "bad magic", magicAt, 0x00, "Not a valid CPT file", 33 },
        { "scrambled flag", 0, 0x01, "Not a valid CPT file", 33 },
        { "bad INFO tag", infoTagAt, 'X', "Invalid CPT File", 447 },
        { "bad IDX! tag", indexTagAt (0) + 3, '?', "Invalid CPT File", 482 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = emptyArchive();
        bytes.at (c.offset) = c.value;
        const ArchiveOnDisk disk (bytes);
        expectException ([&] { CPTFile archive (disk.getPath()); }, c.message, archiveSource, c.line, -64444);
    }

    // Any flag byte other than 1 marks a plain archive.
    auto bytes = emptyArchive();
    bytes[0] = 2;
    const ArchiveOnDisk disk (bytes);
    EXPECT_NO_THROW (CPTFile archive (disk.getPath()));
}

TEST (CPTFile, MissingFileOrFolderCannotBeOpened)
{
    const auto folder = getScratchFolder();

    // A missing file, a folder and an empty path must all end in the same exception.
    for (const auto& path : { folder.getChildFile ("osmira-no-such-archive.cpt5").getFullPathName(), folder.getFullPathName(), juce::String() })
    {
        SCOPED_TRACE (path);
        expectException ([&] { CPTFile archive (path); }, "Couldn't open file", archiveSource, 27, -69999);
    }
}

TEST (CPTFile, ACutArchiveIsRefusedUntilItsIndexIsWholeThenOnlyTheEntriesThatFitAreRead)
{
    const auto builder = sampleTree();
    const auto bytes = builder.build();
    const ArchiveOnDisk whole (bytes);
    // The uncut archive gives the offsets, sizes and contents that each cut copy is measured
    // against.
    const CPTFile reference (whole.getPath());
    // Holds the first length that opened, with 0 meaning that none has so far.
    size_t openedFrom = 0;

    // Coarse steps through page 0, then every length from the header on.
    for (size_t length = 0; length < bytes.size(); length = length < 4096 ? std::min<size_t> (length + 512, 4096) : length + 1)
    {
        // The inner braces build a vector from the iterator pair, holding the first `length`
        // bytes. Each round has its own file, removed when the round ends.
        const ArchiveOnDisk disk ({ bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t> (length) });

        try
        {
            CPTFile archive (disk.getPath());
            openedFrom = openedFrom == 0 ? length : openedFrom;
            // An archive that opens must show its full index, even when the contents of some
            // entries are cut off.
            ASSERT_EQ (archive.getNumEntries(), reference.getNumEntries()) << length;

            for (const auto& entry : reference.getEntries())
            {
                // The sum is made in 64 bits, so a large offset plus a size cannot wrap round and
                // look as if it fits.
                const auto fits = entry.offset + std::uint64_t (entry.size) <= length;
                juce::MemoryBlock read, expected;
                EXPECT_EQ (archive.readEntry (entry.name, read), fits) << length << ": " << entry.name;
                EXPECT_EQ (std::unique_ptr<halvane::hvl::Input> (archive.openFile (entry.name)) != nullptr, fits) << length;

                // Directories take part in the checks of fit above, but have no contents to
                // compare.
                if (fits && ! entry.isDirectory)
                {
                    ASSERT_TRUE (reference.readEntry (entry.name, expected));
                    EXPECT_EQ (read, expected) << length << ": " << entry.name;
                }
            }
        }
        catch (const halvane::hvl::Exception& e)
        {
            // Once some length has opened, a longer one must open too, so an exception is allowed
            // only while openedFrom is still 0.
            EXPECT_EQ (openedFrom, 0u) << "a shorter cut opened, this one of " << length << " bytes did not";
            EXPECT_EQ (e.getCode(), -64444) << length;
            // The line value tells which stage refused the file: 33 for the magic, 447 for the
            // information block, 482 for the index. The version check's 47 is left out, so a cut
            // must not be reported as a wrong version.
            EXPECT_TRUE (e.getLine() == 33 || e.getLine() == 447 || e.getLine() == 482) << length << ": " << e.getLine();
        }
    }

    // Cuts inside the entries' contents open; the index itself ends well before them.
    EXPECT_GT (openedFrom, 0u);
    // The 5 is the length of "hello", the contents of the last file added.
    EXPECT_LT (openedFrom, bytes.size() - 5);
}

TEST (CPTFile, HeaderAndIndexLengthsBeyondTheFileAreRefusedBeforeUse)
{
    CPTArchiveBuilder builder;
    builder.addFile ("a", bytesOf ("abc"));
    const auto valid = builder.build();
    // With no information text the entry starts at 4128. Its name length follows two bytes later,
    // at 4130.
    const auto entry = firstEntryAt (0);

    struct Case
    {
        const char* what;
        size_t offset;
        std::uint32_t value;
        int line;
    };

    // Each value would mislead a reader that used it unchecked. In 32 bits, 4116 + 0xfffffff0
    // wraps to 4100, which lies inside the file. A count of 2 asks for a second entry where only
    // the three bytes "abc" are left.
    const Case cases[] = {
        { "information length", infoLengthAt, 0xfffffff0u, 447 },
        { "entry count", entryCountAt (0), 0xffffffffu, 482 },
        { "entry count one too many", entryCountAt (0), 2, 482 },
        { "name length", entry + 2, 0x7fffffffu, 482 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = valid;
        putUInt32 (bytes, c.offset, c.value);
        const ArchiveOnDisk disk (bytes);
        expectException ([&] { CPTFile archive (disk.getPath()); }, "Invalid CPT File", archiveSource, c.line, -64444);
    }

    // The untouched image must open, which shows that the refusals above come from the changed
    // fields.
    const ArchiveOnDisk disk (valid);
    CPTFile archive (disk.getPath());
    EXPECT_EQ (readAll (archive, "a"), "abc");
}

TEST (CPTFile, AnEntryReachingPastTheEndIsNeverReadAndTheOthersStayUsable)
{
    CPTArchiveBuilder builder;
    builder.addFile ("a", bytesOf ("abc"));
    builder.addFile ("b", bytesOf ("defg"));
    const auto valid = builder.build();
    // Skips the first entry: two leading bytes, four for the name length, one for the name "a" and
    // sixteen for offset, size, id and parent. That gives 4128 + 23 = 4151. In the second entry
    // the offset then lies at +7 and the size at +11.
    const auto secondEntry = firstEntryAt (0) + 2 + 4 + 1 + 16;
    const auto fileSize = static_cast<std::uint32_t> (valid.size());

    struct Case
    {
        const char* what;
        size_t offset;
        std::uint32_t value;
    };

    // The second case tests for overflow: 0xfffffffe + 4 wraps to 2 in 32 bits and would seem to
    // fit. In the last case the size is negative when taken as a 32-bit int.
    const Case cases[] = {
        { "offset past the end", secondEntry + 7, fileSize },
        { "offset near the top", secondEntry + 7, 0xfffffffeu },
        { "size past the end", secondEntry + 11, fileSize },
        { "size beyond int", secondEntry + 11, 0x80000000u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = valid;
        putUInt32 (bytes, c.offset, c.value);
        const ArchiveOnDisk disk (bytes);
        CPTFile archive (disk.getPath());

        // Bad ranges do not stop the archive from opening, and the damaged entry still counts and
        // can be found by name. Reading, opening and extracting it must each fail without an
        // exception.
        ASSERT_EQ (archive.getNumEntries(), 2);
        EXPECT_FALSE (archive.getEntries()[1].isWithinFile);
        EXPECT_TRUE (archive.exists ("b"));
        juce::MemoryBlock block;
        EXPECT_FALSE (archive.readEntry ("b", block));
        EXPECT_EQ (std::unique_ptr<halvane::hvl::Input> (archive.openFile ("b")), nullptr);
        EXPECT_EQ (archive.extractToTempFile ("b"), "");
        // The entry in front of the damaged one has to keep its contents.
        EXPECT_EQ (readAll (archive, "a"), "abc");
    }
}

TEST (CPTFile, DecodesTheInformationTextAndNames)
{
    struct Case
    {
        std::string stored;
        juce::String expected;
    };

    // The literal is split before the "e" because a hex escape takes as many hex digits as follow,
    // and \x9fe would be read as one number.
    const Case cases[] = {
        { "Osmira factory resources", "Osmira factory resources" },
        { "Gr\xc3\xbc\xc3\x9f" "e", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")) },
        { "bad \xe9 byte", "" }, // neither ASCII nor UTF-8: no text
    };

    for (const auto& c : cases)
    {
        CPTArchiveBuilder builder;
        builder.setInformation (c.stored);
        const ArchiveOnDisk disk (builder.build());
        EXPECT_EQ (CPTFile (disk.getPath()).getInformation(), c.expected);
    }

    // A name that is not UTF-8 is taken byte by byte as Latin-1.
    CPTArchiveBuilder builder;
    // The single byte e9 becomes U+00E9, which is c3 a9 in UTF-8, so the lookup below uses those
    // two bytes. The second name is already valid UTF-8 and must not be decoded a second time as
    // Latin-1.
    builder.addFile ("caf\xe9.png", bytesOf ("x"));
    builder.addFile ("\xc3\xa9t\xc3\xa9.png", bytesOf ("y"));
    const ArchiveOnDisk disk (builder.build());
    CPTFile archive (disk.getPath());
    EXPECT_TRUE (archive.exists (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.png"))));
    EXPECT_TRUE (archive.exists (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.png"))));
}

TEST (CPTFile, FindsEntriesByExactNameAndListsDirectoriesInIndexOrder)
{
    const ArchiveOnDisk disk (sampleTree().build());
    CPTFile archive (disk.getPath());

    EXPECT_TRUE (archive.exists ("images"));
    EXPECT_TRUE (archive.isDirectory ("images"));
    EXPECT_TRUE (archive.exists ("images/knob.png"));
    EXPECT_FALSE (archive.isDirectory ("images/knob.png"));
    // Lookups respect case and need the full path, so neither a different capital nor the bare
    // file name matches.
    EXPECT_FALSE (archive.exists ("Images/knob.png"));
    EXPECT_FALSE (archive.exists ("knob.png"));

    std::vector<juce::String> children;
    archive.listDirectory ("images", children);
    // The order is that of adding, and images/small/led.png is absent because its parent is
    // images/small.
    EXPECT_EQ (children, (std::vector<juce::String> { "images/knob.png", "images/knob.xml", "images/small" }));

    std::vector<juce::String> none;
    // A file and an unknown name are treated alike: no children and no exception.
    archive.listDirectory ("images/knob.png", none);
    archive.listDirectory ("nothing", none);
    EXPECT_TRUE (none.empty());
}

TEST (CPTFile, TheFirstEntryOfADuplicatedNameWinsAndOnlyTheFirstDirectoryIsListed)
{
    CPTArchiveBuilder builder;
    builder.addFile ("same", bytesOf ("first"));
    builder.addFile ("same", bytesOf ("second"));
    // addEntry sets the id and parent directly, here as the last two values, which makes it
    // possible to have two directories named "dir" with ids 10 and 11.
    builder.addEntry ({ "dir", true, {}, 10, 0 });
    builder.addEntry ({ "dir", true, {}, 11, 0 });
    builder.addEntry ({ "dir/a", false, bytesOf ("a"), 12, 10 });
    builder.addEntry ({ "dir/b", false, bytesOf ("b"), 13, 11 });
    const ArchiveOnDisk disk (builder.build());
    CPTFile archive (disk.getPath());

    EXPECT_EQ (readAll (archive, "same"), "first");

    std::unique_ptr<halvane::hvl::Input> input (archive.openFile ("same"));
    ASSERT_NE (input, nullptr);
    // The size tells the two apart, as "first" has 5 bytes and "second" has 6.
    EXPECT_EQ (input->getSize(), 5);

    std::vector<juce::String> children;
    archive.listDirectory ("dir", children);
    // Children are matched by parent id and not by name: "dir/b" has the right prefix but belongs
    // to id 11, the second directory.
    EXPECT_EQ (children, std::vector<juce::String> { "dir/a" });
}

TEST (CPTFile, StreamsStayUsableAfterTheArchiveIsGone)
{
    const ArchiveOnDisk disk (sampleTree().build());
    std::unique_ptr<halvane::hvl::Input> input;

    {
        // The inner scope destroys the archive before the stream is read, so the stream may not
        // depend on anything the archive owns.
        CPTFile archive (disk.getPath());
        input.reset (archive.openFile ("readme.txt"));
    }

    ASSERT_NE (input, nullptr);
    char text[5] = {};
    EXPECT_EQ (input->read (text, 5), 5);
    EXPECT_EQ (std::string (text, 5), "hello");
}

TEST (CPTFile, ExtractsEachEntryToItsOwnFileInsideAPrivateFolder)
{
    CPTArchiveBuilder builder;
    builder.addFile ("images/knob.png", bytesOf ("PNG bytes"));
    builder.addFile ("images/knob.xml", bytesOf ("<knob/>"));
    // This name and the next would lead out of the folder if they were joined to it as paths.
    builder.addFile ("../../escape.txt", bytesOf ("outside?"));
    builder.addFile ("/absolute/name", bytesOf ("rooted?"));
    builder.addFile ("empty", {});
    const ArchiveOnDisk disk (builder.build());
    CPTFile archive (disk.getPath());

    const juce::File png (archive.extractToTempFile ("images/knob.png"));
    const juce::File xml (archive.extractToTempFile ("images/knob.xml"));

    // Names that differ only in their extension keep their own contents.
    EXPECT_NE (png, xml);
    EXPECT_EQ (png.loadFileAsString(), "PNG bytes");
    EXPECT_EQ (xml.loadFileAsString(), "<knob/>");

    // The folder is new for this process and closed to other users, so nothing in it was planted.
    const auto folder = png.getParentDirectory();
    // The word struct is needed because stat is also the name of the function called below.
    struct stat status = {};
    ASSERT_EQ (stat (folder.getParentDirectory().getFullPathName().toRawUTF8(), &status), 0);
    // The mask keeps the permission bits and drops the file type. 0700 gives access to the owner
    // alone, and both the extraction folder and its parent must have it.
    EXPECT_EQ (status.st_mode & 0777, 0700u);
    ASSERT_EQ (stat (folder.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0700u);
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));

    for (const juce::String name : { "../../escape.txt", "/absolute/name" })
    {
        const juce::File extracted (archive.extractToTempFile (name));
        // The file has to lie directly in the extraction folder, whatever separators or parent
        // steps its entry name contains.
        EXPECT_EQ (extracted.getParentDirectory(), folder) << name;
        EXPECT_TRUE (extracted.existsAsFile()) << name;
    }

    const juce::File empty (archive.extractToTempFile ("empty"));
    // An entry without contents still yields a real file of size 0, unlike a missing entry, which
    // yields an empty path.
    EXPECT_TRUE (empty.existsAsFile());
    EXPECT_EQ (empty.getSize(), 0);

    EXPECT_EQ (archive.extractToTempFile ("images/missing.png"), juce::String());
}

TEST (CPTFile, ExtractsOnceButRewritesAFileThatNoLongerMatches)
{
    const ArchiveOnDisk disk (sampleTree().build());
    CPTFile archive (disk.getPath());

    const juce::File first (archive.extractToTempFile ("readme.txt"));
    EXPECT_EQ (first.loadFileAsString(), "hello");
    // Extracting the same entry again returns the same path.
    EXPECT_EQ (juce::File (archive.extractToTempFile ("readme.txt")), first);

    // Changes the extracted file behind the archive's back. The next call has to compare it with
    // the entry and restore it, not just notice that a file exists.
    ASSERT_TRUE (first.replaceWithText ("tampered with"));
    const juce::File again (archive.extractToTempFile ("readme.txt"));
    EXPECT_EQ (again.loadFileAsString(), "hello");

    // A second archive object on the same file never shares the first one's files.
    CPTFile other (disk.getPath());
    const juce::File otherCopy (other.extractToTempFile ("readme.txt"));
    // Each archive object extracts into its own folder, so a change made through one cannot reach
    // the files of another.
    EXPECT_NE (otherCopy.getParentDirectory(), first.getParentDirectory());
    EXPECT_EQ (otherCopy.loadFileAsString(), "hello");
}

TEST (CPTFile, TheBuildsFactoryArchiveHoldsAValidKeyboardConfiguration)
{
    // The macro has to be defined by the build as the path of the factory archive. Without that
    // file the test fails here and does not skip.
    const juce::File factoryArchive (OSMIRA_FACTORY_ARCHIVE);
    ASSERT_TRUE (factoryArchive.existsAsFile()) << factoryArchive.getFullPathName();

    CPTFile archive (factoryArchive.getFullPathName());
    EXPECT_TRUE (archive.isDirectory ("keyboard"));

    juce::MemoryBlock config;
    ASSERT_TRUE (archive.readEntry ("keyboard/config.xml", config));
    // parseXML returns null for text that is not well-formed, so this checks the syntax of the
    // configuration and not its meaning.
    EXPECT_NE (juce::parseXML (config.toString()), nullptr);

    const juce::File extracted (archive.extractToTempFile ("keyboard/config.xml"));
    // The second parse reads the extracted file from disk, so extraction is checked on the same
    // real data as the read into memory.
    EXPECT_NE (juce::parseXML (extracted), nullptr);
}
