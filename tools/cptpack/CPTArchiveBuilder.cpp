/*
 * Packs files and folders into one archive in memory and writes it to disk. Entries come in one by
 * one or through fromFolder, which walks a folder tree; a child names its folder by parentId.
 * build lays out a zero page, a header, an index and then the contents in index order, so the
 * offsets can be worked out before any content is written. writeFile is separate and puts finished
 * bytes in place.
 */
#include "CPTArchiveBuilder.h"

#include "HV_Shared_Lib/CPT/hvlCPTFormat.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane::hvl
{
namespace
{
    // Appends values with the lowest byte first, whatever the machine's own order: u32 of
    // 0x01020304 adds 04 03 02 01. It holds a reference, so the target vector must outlive it.
    class LittleEndianWriter
    {
    public:
        explicit LittleEndianWriter (std::vector<std::uint8_t>& target) : bytes (target) {}

        void u16 (std::uint16_t value)
        {
            bytes.push_back (static_cast<std::uint8_t> (value));
            bytes.push_back (static_cast<std::uint8_t> (value >> 8));
        }

        void u32 (std::uint32_t value)
        {
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back (static_cast<std::uint8_t> (value >> shift));
        }

        void raw (const void* data, size_t size)
        {
            const auto* begin = static_cast<const std::uint8_t*> (data);
            bytes.insert (bytes.end(), begin, begin + size);
        }

    private:
        std::vector<std::uint8_t>& bytes;
    };

    // Throws instead of letting a cast drop the high bits.
    std::uint32_t checked32 (std::uint64_t value, const char* what)
    {
        if (value > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error (std::string ("archive too large: ") + what + " does not fit 32 bits");

        return static_cast<std::uint32_t> (value);
    }

    std::vector<std::uint8_t> readWholeFile (const std::filesystem::path& file)
    {
        // Opened once without waiting and used only when it is a regular file: a FIFO among the
        // resources never blocks the build.
        const int descriptor = ::open (file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        if (descriptor < 0)
            throw std::runtime_error ("cannot open " + file.string());

        struct stat info {};
        std::vector<std::uint8_t> contents;
        bool ok = ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode);

        if (ok)
        {
            contents.resize (static_cast<size_t> (std::max<off_t> (info.st_size, 0)));
            size_t total = 0;

            // read may return less than asked, so it repeats until the size seen by fstat is
            // reached. An interrupted call is tried again; a return of 0 means the file shrank and
            // counts as a failure.
            while (ok && total < contents.size())
            {
                const auto got = ::read (descriptor, contents.data() + total, contents.size() - total);
                ok = got > 0 || (got < 0 && errno == EINTR);
                total += got > 0 ? static_cast<size_t> (got) : 0;
            }
        }

        // Decides only the wording of the error; the descriptor is closed before the throw so it
        // cannot leak.
        const bool regular = S_ISREG (info.st_mode);
        ::close (descriptor);

        if (! ok)
            throw std::runtime_error ((regular ? "cannot read " : "not a regular file: ") + file.string());

        return contents;
    }
} // namespace

std::uint32_t CPTArchiveBuilder::addDirectory (const std::string& name, std::uint32_t parentId)
{
    const auto id = nextId++;
    entries.push_back ({ name, true, {}, id, parentId });
    return id;
}

std::uint32_t CPTArchiveBuilder::addFile (const std::string& name, std::vector<std::uint8_t> contents, std::uint32_t parentId)
{
    const auto id = nextId++;
    entries.push_back ({ name, false, std::move (contents), id, parentId });
    return id;
}

// Takes the entry with the ids it carries and moves nextId past it: an id of 7 makes the next
// automatic one at least 8.
void CPTArchiveBuilder::addEntry (Entry entry)
{
    nextId = std::max (nextId, entry.id + 1);
    entries.push_back (std::move (entry));
}

std::vector<std::uint8_t> CPTArchiveBuilder::build() const
{
    std::uint64_t indexSize = 0;

    // entryBytesWithoutName has to equal what the index loop below writes besides the name, 2 + 4
    // + 4 + 4 + 4 + 4 = 22 bytes; a mismatch would shift the offsets.
    for (const auto& entry : entries)
        indexSize += cpt::entryBytesWithoutName + entry.name.size();

    // Header from the magic to the entry count: magic, versions, reserved, "INFO", n, text, "IDX!", field, count.
    const std::uint64_t headerSize = 4 + 2 + 2 + 4 + 4 + 4 + information.size() + 4 + 4 + 4;
    // The fixed header fields add up to 32 bytes, plus the text. The magic is written straight
    // after the zero page, so magicOffset and pageSize must agree for the offsets to hold.
    const auto dataStart = cpt::magicOffset + headerSize + indexSize;

    std::vector<std::uint8_t> bytes (cpt::pageSize, 0); // page 0: flag 0 marks a plain archive
    LittleEndianWriter out (bytes);

    out.u32 (cpt::magic);
    out.u16 (cpt::majorVersion);
    out.u16 (cpt::minorVersion);
    out.u32 (0);
    out.raw (cpt::infoTag, sizeof (cpt::infoTag));
    out.u32 (checked32 (information.size(), "information text"));
    out.raw (information.data(), information.size());
    out.raw (cpt::indexTag, sizeof (cpt::indexTag));
    out.u32 (checked32 (indexSize, "index")); // read and skipped by the reader
    out.u32 (checked32 (entries.size(), "entry count"));

    auto offset = dataStart;

    for (const auto& entry : entries)
    {
        if (entry.contents.size() > std::uint64_t (std::numeric_limits<int>::max()))
            throw std::length_error ("entry too large: " + entry.name);

        out.u16 (entry.isDirectory ? cpt::directoryKind : cpt::fileKind);
        out.u32 (checked32 (entry.name.size(), "entry name"));
        out.raw (entry.name.data(), entry.name.size());
        // Contents of 100 and then 50 bytes get dataStart and dataStart + 100. An entry without
        // contents stores 0 and does not advance the offset.
        out.u32 (entry.contents.empty() ? 0 : checked32 (offset, "entry offset"));
        out.u32 (static_cast<std::uint32_t> (entry.contents.size()));
        out.u32 (entry.id);
        out.u32 (entry.parentId);
        offset += entry.contents.size();
    }

    // Called for its throw alone: the last entry can start below the 32-bit limit and still end
    // beyond it.
    checked32 (offset, "archive size");

    for (const auto& entry : entries)
        out.raw (entry.contents.data(), entry.contents.size());

    return bytes;
}

void CPTArchiveBuilder::addFolderContents (const std::filesystem::path& folder, const std::string& prefix, std::uint32_t parentId)
{
    std::vector<std::filesystem::directory_entry> children;

    // Names that start with a dot are skipped before the checks below, so a hidden link is passed
    // over without an error.
    for (const auto& child : std::filesystem::directory_iterator (folder))
        if (child.path().filename().string().rfind ('.', 0) != 0)
            children.push_back (child);

    // The iteration order of a directory is unspecified; sorting by name keeps the entry order and
    // the ids the same from run to run.
    std::sort (children.begin(), children.end(),
               [] (const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });

    for (const auto& child : children)
    {
        const auto name = prefix + child.path().filename().string();

        // Tested first because is_directory and is_regular_file follow links and would accept the
        // target.
        if (child.is_symlink())
            throw std::runtime_error ("symbolic links are not packed: " + child.path().string());

        // The folder's own entry is added while the arguments are evaluated, so it comes before
        // its contents. A file b in folder a is named a/b and has a's id as its parent.
        if (child.is_directory())
            addFolderContents (child.path(), name + "/", addDirectory (name, parentId));
        else if (child.is_regular_file())
            addFile (name, readWholeFile (child.path()), parentId);
        else
            throw std::runtime_error ("not a file or folder: " + child.path().string());
    }
}

// The folder itself gets no entry; its direct children hang under rootId.
CPTArchiveBuilder CPTArchiveBuilder::fromFolder (const std::filesystem::path& folder)
{
    if (! std::filesystem::is_directory (folder))
        throw std::runtime_error ("not a folder: " + folder.string());

    CPTArchiveBuilder builder;
    builder.addFolderContents (folder, {}, rootId);
    return builder;
}

void CPTArchiveBuilder::writeFile (const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes)
{
    if (target.has_parent_path())
        std::filesystem::create_directories (target.parent_path());

    // The bytes go to a neighbouring file first, so a failed write leaves an older archive as it
    // was. Staying in the same folder lets the rename replace the target in one step.
    auto temporary = target;
    temporary += ".partial";

    {
        std::ofstream stream (temporary, std::ios::binary | std::ios::trunc);
        stream.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        // Closing flushes the last bytes, so a full disk shows in the test below.
        stream.close();

        if (! stream)
        {
            std::error_code ignored;
            std::filesystem::remove (temporary, ignored);
            throw std::runtime_error ("cannot write " + temporary.string());
        }
    }

    std::filesystem::rename (temporary, target);
}

} // namespace halvane::hvl
