#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvane::hvl
{
/** Builds a plain (not scrambled) resource archive in the format halvane::hvl::CPTFile reads.

    Entries keep the order they were added in, which is the archive's index order. Names are
    the full relative paths with "/" between folders ("keyboard/config.xml"). Used by the
    cptpack tool and by the tests, which also add unusual entries through `addEntry`.
    Needs only the standard library.
*/
class CPTArchiveBuilder
{
public:
    /** The parent id of top-level entries; directories get ids from 1 on. */
    static constexpr std::uint32_t rootId = 0;

    struct Entry
    {
        std::string name;
        bool isDirectory = false;
        std::vector<std::uint8_t> contents;
        std::uint32_t id = 0;
        std::uint32_t parentId = rootId;
    };

    /** UTF-8 text stored in the header (for example the packer's name and the source folder). */
    void setInformation (std::string utf8Text) { information = std::move (utf8Text); }

    /** Adds a directory entry and returns its id, to be used as the parent id of its children. */
    std::uint32_t addDirectory (const std::string& name, std::uint32_t parentId = rootId);

    /** Adds a file entry and returns its id. */
    std::uint32_t addFile (const std::string& name, std::vector<std::uint8_t> contents, std::uint32_t parentId = rootId);

    /** Adds an entry exactly as given (ids included). */
    void addEntry (Entry entry);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The archive's bytes; throws std::length_error when it would not fit the format's 32-bit fields. */
    std::vector<std::uint8_t> build() const;

    /** Collects a folder recursively: each directory is followed by its contents, names sorted
        bytewise, so the same folder always gives the same archive. Names starting with "." are
        skipped. Throws std::runtime_error for symbolic links, special files and read errors. */
    static CPTArchiveBuilder fromFolder (const std::filesystem::path& folder);

    /** Writes the bytes to a temporary file beside the target and renames it over the target,
        so a failed run never leaves a half-written archive. Throws std::runtime_error. */
    static void writeFile (const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes);

private:
    void addFolderContents (const std::filesystem::path& folder, const std::string& prefix, std::uint32_t parentId);

    std::string information;
    std::vector<Entry> entries;
    std::uint32_t nextId = rootId + 1;
};

} // namespace halvane::hvl
