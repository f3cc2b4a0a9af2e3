/*
 * Opens a regular file in the constructor and serves positioned reads from its descriptor until
 * the destructor closes it. Construction settles the outcome: either a descriptor and a size are
 * stored, or an error text is.
 */
#include "HV_Shared_Lib/utils/ReadOnlyFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane
{
ReadOnlyFile::ReadOnlyFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        missing = true;
        error = "no file was named";
        return;
    }

    // Non-blocking: opening a FIFO returns at once instead of waiting for a writer; O_NOCTTY keeps
    // a terminal named like the file from becoming ours.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        missing = errno == ENOENT;
        error = missing ? juce::String ("it does not exist") : "it could not be opened (" + juce::String (std::strerror (errno)) + ")";
        return;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0)
        error = "it could not be examined (" + juce::String (std::strerror (errno)) + ")";
    else if (! S_ISREG (info.st_mode))
        error = S_ISDIR (info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";

    // The member descriptor is still -1 here, so the destructor would not close this one.
    if (error.isNotEmpty())
    {
        ::close (fd);
        return;
    }

    descriptor = fd;
    size = info.st_size > 0 ? (juce::int64) info.st_size : 0;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::int64 ReadOnlyFile::readAt (juce::int64 offset, void* destination, size_t count) const
{
    if (descriptor < 0 || offset < 0)
        return -1;

    auto* target = static_cast<char*> (destination);
    size_t total = 0;

    while (total < count)
    {
        // A read may deliver less than asked: for 1000 bytes at offset 50, a first 300 leave 700
        // to fetch at 350.
        const auto got = ::pread (descriptor, target + total, count - total, (off_t) (offset + (juce::int64) total));

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            // Bytes that earlier passes put in the destination are not reported.
            return -1;
        }

        // Zero means end of file; without leaving here the loop would never finish.
        if (got == 0)
            break;

        total += (size_t) got;
    }

    return (juce::int64) total;
}

} // namespace halvane
