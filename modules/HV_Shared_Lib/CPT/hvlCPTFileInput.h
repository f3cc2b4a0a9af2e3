#pragma once

#include "hvlInput.h"

#include "HV_Shared_Lib/utils/ReadOnlyFile.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

namespace halvane::hvl
{
/** One entry of a resource archive, opened for reading.

    The stream shares the archive's open file (reads at an offset keep no shared position) and has
    its own position and page buffer, so it stays usable after the archive object is gone and is
    independent of other streams. One
    thread at a time uses a given stream (normally the message thread).

    Reads go through one 4096-byte page buffer; pages are counted from the entry's own offset.
    A read that finds fewer bytes in the file than the entry claims (a truncated or replaced
    file) returns only the bytes really read, never stale buffer contents, and leaves the
    stream exhausted (`hasReadError` then tells why).
*/
class CPTFileInput : public Input
{
public:
    /** Opens the archive as halvane::ReadOnlyFile does (only a regular file, without waiting); throws
        halvane::hvl::Exception when it cannot. */
    CPTFileInput (const juce::String& archivePath, std::uint64_t entryOffset, int entrySize);

    /** Reads the entry from the archive's open file; throws halvane::hvl::Exception when it is not open. */
    CPTFileInput (std::shared_ptr<const ReadOnlyFile> archiveFile, std::uint64_t entryOffset, int entrySize);
    ~CPTFileInput() override;

    int read (void* buffer, int count) override;
    void readLine (char* buffer, unsigned capacity) override;
    void unimplemented() override;
    void seek (int offset, int origin) override;
    unsigned getPosition() override { return position; }
    bool isExhausted() override;
    void close() override;
    int getSize() override { return size; }

    /** True after a read met the end of the file before the end of the entry. */
    bool hasReadError() const noexcept { return readError; }

    static constexpr int pageSize = 4096;

private:
    bool loadPage (std::uint32_t page);

    std::uint64_t offset = 0;
    int size = 0;
    std::uint32_t position = 0;
    std::shared_ptr<const ReadOnlyFile> file;

    static constexpr std::uint32_t noPage = 0xffffffffu;
    std::uint32_t bufferedPage = noPage;
    int bufferedBytes = 0;
    std::array<std::uint8_t, pageSize> pageBuffer {};
    bool readError = false;

    JUCE_DECLARE_NON_COPYABLE (CPTFileInput)
};

} // namespace halvane::hvl
