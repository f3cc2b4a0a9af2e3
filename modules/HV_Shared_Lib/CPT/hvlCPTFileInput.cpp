#include "hvlCPTFileInput.h"

#include "hvlException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/types.h>

namespace halvane::hvl
{
namespace
{
    const char* const entrySourceFile = "modules\\HV_Shared_Lib\\CPT\\hvlCPTFileInput";
} // namespace

CPTFileInput::CPTFileInput (const juce::String& archivePath, std::uint64_t entryOffset, int entrySize)
    : CPTFileInput (std::make_shared<const ReadOnlyFile> (juce::File::getCurrentWorkingDirectory().getChildFile (archivePath)), entryOffset, entrySize)
{
}

CPTFileInput::CPTFileInput (std::shared_ptr<const ReadOnlyFile> archiveFile, std::uint64_t entryOffset, int entrySize)
    : offset (entryOffset), size (std::max (entrySize, 0)), file (std::move (archiveFile))
{
    if (file == nullptr || ! file->isOpen())
        throw Exception ("Couldn't open file", entrySourceFile, 37, openFailedCode);
}

CPTFileInput::~CPTFileInput() { close(); }

bool CPTFileInput::loadPage (std::uint32_t page)
{
    if (page == bufferedPage)
        return true;

    if (file == nullptr)
        return false;

    const auto fileOffset = offset + std::uint64_t (page) * pageSize;

    if (fileOffset > std::uint64_t (std::numeric_limits<off_t>::max()))
        throw Exception ("Couldn't seek to offset in CPT2 archive", entrySourceFile, 92, -1);

    const auto got = file->readAt (static_cast<juce::int64> (fileOffset), pageBuffer.data(), pageBuffer.size());

    if (got < 0)
        throw Exception ("Couldn't seek to offset in CPT2 archive", entrySourceFile, 92, -1);

    // The last page of a file is usually partial; only the bytes really read are valid.
    bufferedBytes = static_cast<int> (got);
    bufferedPage = page;
    return true;
}

int CPTFileInput::read (void* buffer, int count)
{
    auto* destination = static_cast<std::uint8_t*> (buffer);
    int copied = 0;

    while (copied < count && ! readError)
    {
        const auto left = std::int64_t (size) - std::int64_t (position);

        if (left <= 0)
            break;

        const auto page = position / pageSize;
        const auto inPage = static_cast<int> (position % pageSize);

        if (! loadPage (page))
            break;

        const auto available = bufferedBytes - inPage;

        if (available <= 0)
        {
            // The file ends inside the entry: report it instead of handing out stale bytes.
            readError = true;
            break;
        }

        const auto chunk = static_cast<int> (std::min<std::int64_t> ({ count - copied, available, left }));
        std::memcpy (destination + copied, pageBuffer.data() + inPage, static_cast<size_t> (chunk));
        copied += chunk;
        position += static_cast<std::uint32_t> (chunk);
    }

    return copied;
}

void CPTFileInput::readLine (char* buffer, unsigned capacity)
{
    if (capacity == 0)
        return;

    unsigned stored = 0;

    while (stored < capacity)
    {
        char byte = 0;

        if (read (&byte, 1) != 1)
            break;

        buffer[stored++] = byte;

        if (byte == '\n')
            break;
    }

    // Terminate behind the line whenever there is room, also when the entry ended without a
    // newline, so the caller never sees bytes of an earlier line.
    if (stored < capacity)
        buffer[stored] = 0;

    buffer[capacity - 1] = 0;
}

void CPTFileInput::unimplemented() { throw Exception ("Unimplemented", entrySourceFile, 232, formatErrorCode); }

void CPTFileInput::seek (int seekOffset, int origin)
{
    // The position is deliberately not clamped: reads beyond the size simply return 0.
    switch (origin)
    {
        case 0:
            position = static_cast<std::uint32_t> (seekOffset);
            break;
        case 1:
            position += static_cast<std::uint32_t> (seekOffset);
            break;
        case 2:
            position = static_cast<std::uint32_t> (size) - static_cast<std::uint32_t> (seekOffset);
            break;
        default:
            break;
    }
}

bool CPTFileInput::isExhausted()
{
    // Without a handle or after a short read nothing more can come, so loops that wait for
    // exhaustion end.
    return std::int64_t (position) >= std::int64_t (size) || file == nullptr || readError;
}

void CPTFileInput::close()
{
    file.reset();
    position = 0;
    bufferedPage = noPage;
}

} // namespace halvane::hvl
