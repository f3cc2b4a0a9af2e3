#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace osmira::testing
{
/** A 64-bit FNV-1a checksum of a block, in hex: enough to tell whether a file's bytes changed. */
inline juce::String contentChecksum (const juce::MemoryBlock& data)
{
    juce::uint64 hash = 14695981039346656037ull;

    for (size_t i = 0; i < data.getSize(); ++i)
        hash = (hash ^ (juce::uint8) data[i]) * 1099511628211ull;

    return juce::String::toHexString ((juce::int64) hash) + ":" + juce::String ((juce::int64) data.getSize());
}

/** What is at a path, never following a link or opening a special file: "missing", "fifo",
    "folder", or the checksum of a file's bytes. Compared before and after, it shows a file kept. */
inline juce::String fileContentChecksum (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";

    if (S_ISFIFO (info.st_mode))
        return "fifo";

    if (S_ISDIR (info.st_mode))
        return "folder";

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return contentChecksum (data);
}
} // namespace osmira::testing
