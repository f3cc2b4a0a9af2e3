#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** A file that a running process holds while it works on it (a temporary file being written, the
    record of an operation under way), so that anyone else can tell it from one that work a crash or
    a kill interrupted left behind.

    The hold is an advisory lock (flock) on an open descriptor of the file. The system drops it when
    the holder ends in any way, a SIGKILL included, so a file nobody holds is abandoned. The lock is
    taken between opening and locking without a gap that matters: a holder that finds its new file
    taken and removed in that moment makes another, and a claimer checks that the file it locked is
    still the one at the path before it removes it.

    On a file system without such locks, create() still makes the file but claimIfAbandoned() can
    never tell, and says so; callers then judge by other means (the file's age).

    Any thread but the audio thread; a HeldFile object belongs to one thread at a time. */
class HeldFile
{
public:
    HeldFile() = default;
    ~HeldFile();

    HeldFile (HeldFile&& other) noexcept;
    HeldFile& operator= (HeldFile&& other) noexcept;

    /** Creates `file`, which must not exist yet, and holds it. Not held on failure; `failureReason`
        (when given) then receives the system's reason ("File exists") and errno its code. */
    static HeldFile create (const juce::File& file, int permissions = 0644, juce::String* failureReason = nullptr);

    /** Holds a regular file that nobody else holds, never following a link. Not held when a running
        process holds it, when it is gone or no regular file, or when the file system cannot tell;
        `couldTell` (when given) is false in that last case only. */
    static HeldFile claimIfAbandoned (const juce::File& file, bool* couldTell = nullptr);

    bool isHeld() const noexcept { return descriptor >= 0; }
    const juce::File& getFile() const noexcept { return file; }

    /** The open descriptor (read-write for create(), read-only for a claim); -1 when not held. */
    int getDescriptor() const noexcept { return descriptor; }

    /** Writes all of `data` at the descriptor's position; false (errno set) on failure. */
    bool write (const void* data, size_t numBytes);

    /** Flushes what was written to the disk; false (errno set) on failure. */
    bool sync();

    /** Removes the file while it is still held, so nobody can take it meanwhile, then lets go.
        True when the file is gone. */
    bool removeFile();

    /** Lets go of the file and leaves it where it is. */
    void release();

private:
    HeldFile (juce::File heldFile, int openDescriptor) noexcept;

    juce::File file;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (HeldFile)
};
} // namespace halvane
