#include "HV_Shared_Lib/utils/HeldFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace halvane
{
namespace
{
    juce::String systemReason (int error)
    {
        char buffer[256] {};
        return juce::String::fromUTF8 (strerror_r (error, buffer, sizeof (buffer)));
    }

    int lockRetryingInterrupts (int descriptor, int operation)
    {
        int result = 0;

        do
            result = ::flock (descriptor, operation);
        while (result != 0 && errno == EINTR);

        return result;
    }

    /** True while the path still names the very file the descriptor has open. */
    bool pathNamesDescriptor (const juce::File& file, int descriptor)
    {
        struct stat opened {}, named {};

        return ::fstat (descriptor, &opened) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino;
    }

    // A claimer removes a file only in the moment between a creator's open and its lock; a few tries
    // always get past that.
    constexpr int maxCreateAttempts = 8;
} // namespace

HeldFile::HeldFile (juce::File heldFile, int openDescriptor) noexcept : file (std::move (heldFile)), descriptor (openDescriptor)
{
}

HeldFile::~HeldFile()
{
    release();
}

HeldFile::HeldFile (HeldFile&& other) noexcept : file (std::move (other.file)), descriptor (std::exchange (other.descriptor, -1))
{
}

HeldFile& HeldFile::operator= (HeldFile&& other) noexcept
{
    if (this != &other)
    {
        release();
        file = std::move (other.file);
        descriptor = std::exchange (other.descriptor, -1);
    }

    return *this;
}

HeldFile HeldFile::create (const juce::File& target, int permissions, juce::String* failureReason)
{
    const auto fail = [failureReason] (int error)
    {
        if (failureReason != nullptr)
            *failureReason = systemReason (error);

        errno = error;
        return HeldFile();
    };

    for (int attempt = 0; attempt < maxCreateAttempts; ++attempt)
    {
        const auto descriptor = ::open (target.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);

        if (descriptor < 0)
            return fail (errno);

        // Without locks on this file system the file is still made; it just cannot be told apart.
        if (lockRetryingInterrupts (descriptor, LOCK_EX) != 0 || pathNamesDescriptor (target, descriptor))
            return HeldFile (target, descriptor);

        // A sweep took the new file for an abandoned one and removed it before the lock: make it again.
        ::close (descriptor);
    }

    return fail (EBUSY);
}

HeldFile HeldFile::claimIfAbandoned (const juce::File& target, bool* couldTell)
{
    if (couldTell != nullptr)
        *couldTell = true;

    const auto descriptor = ::open (target.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return {};

    struct stat info {};

    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (descriptor);
        return {};
    }

    if (lockRetryingInterrupts (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (couldTell != nullptr)
            *couldTell = errno == EWOULDBLOCK;

        ::close (descriptor);
        return {};
    }

    // Locked, but perhaps a file that was removed and replaced meanwhile: only the one at the path counts.
    if (! pathNamesDescriptor (target, descriptor))
    {
        ::close (descriptor);
        return {};
    }

    return HeldFile (target, descriptor);
}

bool HeldFile::write (const void* data, size_t numBytes)
{
    if (! isHeld())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;

            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}

bool HeldFile::sync()
{
    return isHeld() && ::fsync (descriptor) == 0;
}

bool HeldFile::removeFile()
{
    if (! isHeld())
        return false;

    const bool removed = ::unlink (file.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT;
    release();
    return removed;
}

void HeldFile::release()
{
    if (descriptor >= 0)
        ::close (std::exchange (descriptor, -1));
}
} // namespace halvane
