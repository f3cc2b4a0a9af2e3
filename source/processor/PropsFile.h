#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace osmira
{
/** The user-wide props file ("Data/props.halvane"): a compressed value tree "props" with the
    children "userSettings", "PTB_Props" and "MIDICC", shared by every instance of every deliverable.

    Every access holds a lock that serialises readers and writers within this process and across
    processes. A write replaces the file in one rename, keeps the children it is not given from the
    file on disk, and never destroys a file that exists but could not be read: such a file is first
    moved aside to a backup, and when even that fails nothing is written.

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

    /** The stored "props" tree, or an invalid tree when there is no readable file. */
    juce::ValueTree read() const;

    /** Writes a "props" tree. Children the given tree lacks are taken over from the stored file.
        Returns a failure when nothing could be written. */
    juce::Result write (const juce::ValueTree& props) const;

    /** Where an unreadable props file is moved before it is replaced. */
    juce::File getBackupFile() const;

private:
    juce::File file;
    juce::String lockName;
};
} // namespace osmira
