#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace osmira
{
/** The user-wide props file ("Data/props.halvane"): a compressed value tree "props" with the
    children "userSettings", "PTB_Props" and "MIDICC", shared by every instance of every deliverable.

    Every access holds a lock that serialises readers and writers within this process and across
    processes. A write replaces the file in one rename, keeps the children it is not given from the
    file on disk, and never destroys a file that exists but could not be read: such a file is first
    moved aside to a backup (halvane::UnusableFile::keepAside: "props.halvane.bak", numbered when
    an earlier backup is there), and when even that fails nothing is written. A file the user
    marked read-only is never replaced.

    Message thread (file I/O); never from the audio thread. */
class PropsFile
{
public:
    static inline const juce::Identifier propsType { "props" };

    /** The children of the props tree, in their order in the file. */
    static inline const juce::Identifier userSettingsType { "userSettings" };
    static inline const juce::Identifier browserPropertiesType { "PTB_Props" };
    static inline const juce::Identifier controllerMapType { "MIDICC" };

    explicit PropsFile (juce::File file);

    const juce::File& getFile() const noexcept { return file; }

    /** What readOrSetAside() found. */
    struct ReadResult
    {
        juce::ValueTree props;  // the stored "props" tree, or invalid
        juce::String problem;   // why a file that exists could not be used; empty otherwise
        juce::File keptAs;      // where that file was moved; juce::File() when it stayed in place
    };

    /** The stored "props" tree, or an invalid tree when there is no readable file. */
    juce::ValueTree read() const;

    /** Reads the stored tree; a file that exists but cannot be used (damaged, empty, of another
        kind, a FIFO or device in its place) is moved aside at once, so that nothing reads it again
        and the next write starts afresh, and the result says why and where it went. A folder in
        its place stays. */
    ReadResult readOrSetAside() const;

    /** Writes a "props" tree. Children the given tree lacks are taken over from the stored file.
        Returns a failure when nothing could be written. */
    juce::Result write (const juce::ValueTree& props) const;

    /** Where an unreadable props file is moved first (an earlier one there stays; see above). */
    juce::File getBackupFile() const;

private:
    juce::File file;
    juce::String lockName;
};
} // namespace osmira
