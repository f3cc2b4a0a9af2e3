#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** The desktop's trash in the freedesktop.org layout, so that every file
    manager lists what was moved there and can put it back.

    A file goes to the home trash ("$XDG_DATA_HOME/Trash", by default "~/.local/share/Trash"), or,
    when it lies on another file system, to the trash at the top of that file system
    ("$topdir/.Trash/$uid" where an administrator prepared "$topdir/.Trash", else
    "$topdir/.Trash-$uid"). Missing trash folders are made, readable by the user alone. The file is
    moved to "files/<name>" after its record "info/<name>.trashinfo" (original path and deletion
    time) was created exclusively, so two deletions never take one name: a name in use gets a
    numbered variant ("Pad (2).xml"). A file that cannot be moved stays where it was, and no record
    of it is left behind. The record is held (HeldFile) until the file has moved, so a record that a
    kill between the two steps left behind can be told from a move still under way, and removed.

    Any thread but the audio thread; it touches only the file system. */
class Trash
{
public:
    /** The home trash in `homeTrashFolder`; by default the one the environment names. */
    explicit Trash (juce::File homeTrashFolder = getHomeTrashFolder());

    /** Moves a file (or a link, never what it points to) to the trash. On failure the result says
        why, with the folder concerned and the system's reason ("Permission denied"). */
    juce::Result moveToTrash (const juce::File& file) const;

    /** Removes the records that moves a crash or a kill interrupted left behind: records whose file
        never reached "files", whose original still lies as a file in one of `ownFolders` (folders
        only the caller moves files to the trash from), and that no move under way holds. Looks in
        the home trash and in the trash of every other file system one of the folders lies on.
        Records of other programs' files, and every record whose file is in the trash, stay.
        Returns the records removed. */
    juce::Array<juce::File> removeRecordsOfUnmovedFiles (const juce::Array<juce::File>& ownFolders) const;

    /** "$XDG_DATA_HOME/Trash", or "~/.local/share/Trash" when that variable is unset or relative. */
    static juce::File getHomeTrashFolder();

    /** The record's "Path" value: the path's bytes with everything but letters, digits, "/" and
        "-_.!~*'()" written as %XX (a URL path). */
    static juce::String encodePath (const juce::String& path);

private:
    juce::File homeTrash;
};
} // namespace halvane
