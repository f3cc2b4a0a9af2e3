#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane
{
namespace
{
juce::String describeErrno (int error)
{
    return juce::String (std::strerror (error));
}

/** Closes the descriptor on every path out. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int fd) noexcept : descriptor (fd) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    int descriptor;
};
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

FileReadResult readRegularFile (const juce::File& file, size_t maxBytes)
{
    FileReadResult result;
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        result.error = "no file was named";
        return result;
    }

    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const ScopedDescriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));

    if (fd.descriptor < 0)
    {
        result.error = errno == ENOENT ? juce::String ("it does not exist") : "it could not be opened (" + describeErrno (errno) + ")";
        return result;
    }

    struct stat info {};
    if (::fstat (fd.descriptor, &info) != 0)
    {
        result.error = "it could not be examined (" + describeErrno (errno) + ")";
        return result;
    }

    if (! S_ISREG (info.st_mode))
    {
        result.error = S_ISDIR (info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        return result;
    }

    // The size the file claims only sizes the first allocation; the limit holds while reading.
    const auto claimed = info.st_size > 0 ? (size_t) info.st_size : size_t { 0 };
    if (claimed > maxBytes)
    {
        result.error = "it is larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes);
        return result;
    }

    result.data.setSize (claimed, false);
    size_t total = 0;

    for (;;)
    {
        if (total == result.data.getSize())
            result.data.setSize (juce::jmin (maxBytes + 1, juce::jmax (total * 2, total + 4096)), false);

        const auto wanted = result.data.getSize() - total;
        if (wanted == 0)
            break;

        const auto got = ::read (fd.descriptor, static_cast<char*> (result.data.getData()) + total, wanted);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            result.error = "it could not be read (" + describeErrno (errno) + ")";
            result.data.reset();
            return result;
        }

        if (got == 0)
            break;

        total += (size_t) got;

        if (total > maxBytes)
        {
            result.error = "it is larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes);
            result.data.reset();
            return result;
        }
    }

    result.data.setSize (total, false);
    return result;
}

} // namespace halvane
