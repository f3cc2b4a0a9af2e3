#pragma once

#include "hvlFileSystemProvider.h"
#include "hvlInput.h"

#include "HV_Shared_Lib/utils/ReadOnlyFile.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace halvane::hvl
{
/** The read-only paged resource archive ("data.cpt5") that holds the editor's images and text
    resources, with its index of named entries ("keyboard/config.xml").

    The constructor reads the header and the whole index and checks every length, offset and
    size it finds against the file's size, so a damaged or hostile header or index is refused with
    a halvane::hvl::Exception instead of causing huge allocations, endless loops or reads of stale
    data. An entry whose contents reach past the end of the file (a cut archive) is kept in the
    index but never read, so the whole entries stay usable. Only plain archives are supported;
    scrambled ones are refused.

    Names are compared exactly (case-sensitive); the first entry in index order wins.
    One thread at a time uses an archive object (the editor uses it on the message thread);
    streams from `openFile` are independent of it and of each other.
*/
class CPTFile : public FileSystemProvider
{
public:
    /** Opens the archive and reads its index; throws halvane::hvl::Exception on any failure. Only a
        regular file is opened, without waiting (see halvane::ReadOnlyFile). */
    explicit CPTFile (const juce::String& path);

    /** Reads the index of an archive already opened (the caller learnt why when it could not be);
        throws halvane::hvl::Exception when it is not open or not an archive. */
    CPTFile (std::shared_ptr<const ReadOnlyFile> openedFile, const juce::String& path);
    ~CPTFile() override;

    bool isDirectory (const juce::String& name) override;
    bool exists (const juce::String& name) override;

    /** Appends, in index order, the children of the first directory entry with this name. */
    void listDirectory (const juce::String& name, std::vector<juce::String>& names) override;

    /** A new halvane::hvl::CPTFileInput owned by the caller, or null (no such entry, or one past the
        end of the file); directories open like files. */
    Input* openFile (const juce::String& name) override;

    /** Writes the entry to a file of its own in this process's private temporary folder and
        returns its full path; "" when there is no such entry or it cannot be read or written.
        Entries are extracted once per archive object; the files are deleted with the process's
        folder when the program or plug-in module is unloaded. Prefer `readEntry` where a
        consumer does not need a file. */
    virtual juce::String extractToTempFile (const juce::String& name);

    /** Reads the whole entry into memory; false when there is no such entry or it cannot be read completely. */
    bool readEntry (const juce::String& name, juce::MemoryBlock& destination) const;

    /** The archive's version (major + minor * 0.01), its information text and number of entries. */
    float getVersion() const noexcept { return version; }
    const juce::String& getInformation() const noexcept { return information; }
    int getNumEntries() const noexcept { return static_cast<int> (entries.size()); }

    struct Entry
    {
        juce::String name;
        std::uint64_t offset = 0;
        int size = 0;
        bool isDirectory = false;
        int id = 0;
        int parentId = 0;
        bool isWithinFile = true; // false: the entry reaches past the end of the file and is never read
    };

    /** The index, in index order. */
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    void readHeader();
    void readIndex();
    void readBytes (void* destination, std::uint64_t count, int failureLine);
    std::uint16_t readUInt16 (int failureLine);
    std::uint32_t readUInt32 (int failureLine);
    void requireAvailable (std::uint64_t count, int failureLine) const;
    const Entry* findEntry (const juce::String& name) const;
    bool readEntry (const Entry& entry, juce::MemoryBlock& destination) const;

    juce::String path;
    std::shared_ptr<const ReadOnlyFile> file; // shared with the entries' streams; every read goes through it
    std::uint64_t fileSize = 0;

    float version = 0.0f;
    std::uint32_t reservedField = 0;
    juce::String information;
    std::vector<Entry> entries;

    std::uint64_t position = 0;
    static constexpr std::uint64_t noPage = ~std::uint64_t (0);
    std::uint64_t bufferedPage = noPage;
    std::uint64_t bufferedBytes = 0;
    std::array<std::uint8_t, 4096> pageBuffer {};

    juce::File extractionFolder;
    std::map<const Entry*, juce::File> extractedFiles;

    JUCE_DECLARE_NON_COPYABLE (CPTFile)
};

} // namespace halvane::hvl
