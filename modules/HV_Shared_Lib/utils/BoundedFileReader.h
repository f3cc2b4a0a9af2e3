#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** What reading a file from outside gave: its bytes, or why there are none. */
struct FileReadResult
{
    juce::MemoryBlock data;
    juce::String error; // empty when the file was read; otherwise a reason fit to show the user

    bool wasRead() const noexcept { return error.isEmpty(); }
};

/** True when the path names a regular file, following links: false for folders, FIFOs, devices,
    sockets and names that do not exist. Any thread except audio. */
bool isRegularFile (const juce::File& file);

/** Reads a whole file that the program did not write itself (patches, libraries, settings, maps,
    archives, paths found in states). Only a regular file is opened, without waiting (a FIFO named
    like a patch never blocks), and the limit is enforced while reading, so a file that grows, or a
    link to a device that never ends, cannot exhaust memory. A file larger than maxBytes is refused
    whole. Any thread except audio. */
FileReadResult readRegularFile (const juce::File& file, size_t maxBytes);

} // namespace halvane
