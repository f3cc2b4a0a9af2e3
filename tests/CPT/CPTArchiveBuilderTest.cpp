/*
 * Checks archives made by CPTArchiveBuilder in two ways: against fixed byte offsets, and by
 * reading them back through CPTFile. FolderToPack supplies a real folder tree for the tests that
 * need files on disk and removes it when the test ends. The byte-level test keeps the format
 * itself in view, since a builder and a reader that shared a mistake would still agree with each
 * other. The remaining tests cover the order of packed entries, the input the builder refuses and
 * the replacement of an existing file.
 */
#include "ArchiveTestHelpers.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"

#include <filesystem>
#include <fstream>

using halvane::hvl::CPTArchiveBuilder;
using halvane::hvl::CPTFile;
using namespace osmira::testing;

namespace
{
// Joins four bytes with the lowest first, so 5, 0, 0, 0 gives 5. Each byte is widened before its
// shift, and at() throws if the offset runs past the image.
std::uint32_t uint32At (const std::vector<std::uint8_t>& bytes, size_t offset)
{
    return std::uint32_t (bytes.at (offset)) | std::uint32_t (bytes.at (offset + 1)) << 8 | std::uint32_t (bytes.at (offset + 2)) << 16
           | std::uint32_t (bytes.at (offset + 3)) << 24;
}

/** A scratch folder of files to pack. */
class FolderToPack
{
public:
    // The constructor picks an unused name and creates the folder at once, so a second
    // FolderToPack alive at the same time gets another name.
    FolderToPack()
        : root (getScratchFolder().getNonexistentChildFile ("folder", {}, false))
    {
        root.createDirectory();
    }

    ~FolderToPack() { root.deleteRecursively(); }

    void add (const juce::String& relativePath, const juce::String& contents) const
    {
        const auto file = root.getChildFile (relativePath);
        // Parents come first, so a nested path such as images/icons/x.png needs no separate step
        // for its folders.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (contents);
    }

    std::filesystem::path path() const { return root.getFullPathName().toStdString(); }

    juce::File root;
};
} // namespace

TEST (CPTArchiveBuilder, WritesThePlainLayoutTheReaderExpects)
{
    CPTArchiveBuilder builder;
    builder.setInformation ("hi");
    builder.addFile ("ab", bytesOf ("xyz"));
    const auto bytes = builder.build();

    EXPECT_EQ (bytes[0], 0); // plain, not scrambled
    EXPECT_EQ (std::vector<std::uint8_t> (bytes.begin() + 4096, bytes.begin() + 4108),
               (std::vector<std::uint8_t> { 0xff, 0x04, 0x0b, 0xf0, 5, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (std::string (bytes.begin() + 4108, bytes.begin() + 4112), "INFO");
    EXPECT_EQ (uint32At (bytes, 4112), 2u);
    EXPECT_EQ (std::string (bytes.begin() + 4116, bytes.begin() + 4118), "hi");
    EXPECT_EQ (std::string (bytes.begin() + 4118, bytes.begin() + 4122), "IDX!");
    EXPECT_EQ (uint32At (bytes, 4126), 1u); // entry count

    // The entry: kind 0 (file), name length 2, "ab", offset, size 3, id, parent 0.
    const size_t entry = 4130;
    EXPECT_EQ (bytes[entry], 0);
    EXPECT_EQ (uint32At (bytes, entry + 2), 2u);
    EXPECT_EQ (std::string (bytes.begin() + entry + 6, bytes.begin() + entry + 8), "ab");
    // The position of the contents is taken from the entry, so the test does not fix where they
    // start, only that they are found there and that nothing follows them.
    const auto offset = uint32At (bytes, entry + 8);
    EXPECT_EQ (uint32At (bytes, entry + 12), 3u);
    EXPECT_EQ (uint32At (bytes, entry + 20), 0u);
    EXPECT_EQ (std::string (bytes.begin() + offset, bytes.begin() + offset + 3), "xyz");
    EXPECT_EQ (bytes.size(), offset + 3);
}

TEST (CPTArchiveBuilder, PacksAFolderTreeWithDirectoriesBeforeTheirContents)
{
    const FolderToPack folder;
    // Files are added out of order on purpose, b.png before a.png and keyboard before images, so
    // the sorted result below cannot come from creation order.
    folder.add ("keyboard/config.xml", "<keyboard/>");
    folder.add ("images/b.png", "bee");
    folder.add ("images/a.png", "ay");
    folder.add ("images/icons/x.png", "ex");
    folder.add (".hidden", "skipped");
    folder.add ("images/.DS_Store", "skipped");

    const auto builder = CPTArchiveBuilder::fromFolder (folder.path());
    std::vector<std::string> names;

    // The slash marks directories, which lets one comparison check names, kinds and order
    // together.
    for (const auto& entry : builder.getEntries())
        names.push_back (entry.name + (entry.isDirectory ? "/" : ""));

    EXPECT_EQ (names, (std::vector<std::string> { "images/", "images/a.png", "images/b.png", "images/icons/", "images/icons/x.png",
                                                  "keyboard/", "keyboard/config.xml" }));

    const ArchiveOnDisk disk (builder.build());
    CPTFile archive (disk.getPath());
    std::vector<juce::String> children;
    // Only direct children are expected: images/icons is listed, images/icons/x.png is not.
    archive.listDirectory ("images", children);
    EXPECT_EQ (children, (std::vector<juce::String> { "images/a.png", "images/b.png", "images/icons" }));

    juce::MemoryBlock contents;
    ASSERT_TRUE (archive.readEntry ("images/icons/x.png", contents));
    EXPECT_EQ (contents.toString(), "ex");
    ASSERT_TRUE (archive.readEntry ("keyboard/config.xml", contents));
    EXPECT_EQ (contents.toString(), "<keyboard/>");

    // The same folder always gives the same archive.
    EXPECT_EQ (CPTArchiveBuilder::fromFolder (folder.path()).build(), builder.build());
}

TEST (CPTArchiveBuilder, RefusesLinksAndMissingFolders)
{
    const FolderToPack folder;
    folder.add ("real.txt", "x");
    // The link points to a file inside the same folder, so even a link that stays within the tree
    // must be refused.
    std::filesystem::create_symlink (folder.path() / "real.txt", folder.path() / "link.txt");

    EXPECT_THROW (CPTArchiveBuilder::fromFolder (folder.path()), std::runtime_error);
    EXPECT_THROW (CPTArchiveBuilder::fromFolder (folder.path() / "missing"), std::runtime_error);
}

TEST (CPTArchiveBuilder, WritesTheArchiveWholeOverAnOlderOne)
{
    const FolderToPack folder;
    // The "out" folder does not exist yet, so writeFile has to create it.
    const auto target = folder.path() / "out" / "data.cpt5";
    CPTArchiveBuilder::writeFile (target, { 1, 2, 3, 4, 5 });

    CPTArchiveBuilder builder;
    builder.addFile ("a", bytesOf ("a"));
    const auto bytes = builder.build();
    CPTArchiveBuilder::writeFile (target, bytes);

    std::ifstream stream (target, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The stream
    // buffer iterators deliver raw bytes without skipping whitespace.
    const std::vector<std::uint8_t> written ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ (written, bytes);
    // No partial file may stay beside the target once the write has succeeded.
    EXPECT_FALSE (std::filesystem::exists (folder.path() / "out" / "data.cpt5.partial"));
}
