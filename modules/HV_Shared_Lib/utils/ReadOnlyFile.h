#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** A file from outside opened for reading, only when it is a regular file.

    The path is opened once, without waiting (a FIFO named like the file returns at once instead of
    blocking until a writer comes), and what was opened is then examined through the descriptor, so
    no check of the path can be raced by another file put in its place before a second open.
    Everything is read through this one descriptor. Any thread except audio; readAt may be called
    from several threads at once (it keeps no position). */
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile (const juce::File& file);
    ~ReadOnlyFile();

    bool isOpen() const noexcept { return descriptor >= 0; }

    /** Why the file is not open, fit to show the user after its name: "it does not exist", "it is
        not a regular file", "it is a folder, not a file", "it could not be opened (...)". */
    const juce::String& getError() const noexcept { return error; }

    /** True when the file was not opened because nothing is at its path. */
    bool wasMissing() const noexcept { return missing; }

    /** The size the file had when it was opened. */
    juce::int64 getSize() const noexcept { return size; }

    /** Reads up to `count` bytes from `offset`; fewer only at the end of the file. Returns the number
        of bytes read, or -1 when reading failed or the file is not open. */
    juce::int64 readAt (juce::int64 offset, void* destination, size_t count) const;

private:
    int descriptor = -1;
    juce::int64 size = 0;
    bool missing = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (ReadOnlyFile)
};

} // namespace halvane
