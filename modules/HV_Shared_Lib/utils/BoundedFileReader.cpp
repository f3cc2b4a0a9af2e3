/*
 * Reads a file from outside into memory under a byte limit, and gives a phrase for the user when
 * that fails. readRegularFile opens the file through ReadOnlyFile, takes the reported size for its
 * first buffer, then reads on from the running total until a read comes back short or the limit is
 * passed. A failed result carries an error and no data. isRegularFile is a separate check by path
 * that reads nothing.
 */
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include "HV_Shared_Lib/utils/ReadOnlyFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace halvane
{

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

FileReadResult readRegularFile (const juce::File& file, size_t maxBytes)
{
    FileReadResult result;
    const ReadOnlyFile input (file);

    if (! input.isOpen())
    {
        result.error = input.getError();
        return result;
    }

    // The size the file claims only sizes the first allocation; the limit holds while reading.
    const auto claimed = (size_t) input.getSize();
    if (claimed > maxBytes)
    {
        result.error = "it is larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes);
        return result;
    }

    result.data.setSize (claimed, false);
    size_t total = 0;

    for (;;)
    {
        // A full buffer does not prove that the file has ended, so it grows and another read
        // follows. The cap of maxBytes + 1 leaves room for one byte too many: with a limit of 100,
        // a 101st byte makes total 101 and the file is refused.
        if (total == result.data.getSize())
            result.data.setSize (juce::jmin (maxBytes + 1, juce::jmax (total * 2, total + 4096)), false);

        const auto wanted = result.data.getSize() - total;
        if (wanted == 0)
            break;

        const auto got = input.readAt ((juce::int64) total, static_cast<char*> (result.data.getData()) + total, wanted);

        if (got < 0)
        {
            result.error = "it could not be read (" + juce::String (std::strerror (errno)) + ")";
            result.data.reset();
            return result;
        }

        total += (size_t) got;

        if (total > maxBytes)
        {
            result.error = "it is larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes);
            result.data.reset();
            return result;
        }

        if ((size_t) got < wanted)
            break;
    }

    result.data.setSize (total, false);
    return result;
}

} // namespace halvane
