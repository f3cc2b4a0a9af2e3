#pragma once

#include <juce_core/juce_core.h>

/** A stored file the program cannot use: why, in words fit for the user; keeping it out of harm's
    way; and recognising one it must not replace. Any thread except audio. */
namespace halvane::UnusableFile
{
/** Why a file that should hold data cannot be read: "it does not exist", "a folder is in its
    place", "it is not a regular file", "it is empty", or else "it is damaged" (its content). */
juce::String describe (const juce::File& file);

/** The name a damaged copy of `file` is kept under first: "<name>.bak" beside it. */
juce::File getBackupFile (const juce::File& file);

/** Moves a file the program cannot read (damaged, or a FIFO or device in its place) aside, so a
    fresh one can be written, and returns where it now is. It goes to "<name>.bak"; when that
    exists, it holds an earlier copy the user may still want, so it stays and the new one is
    numbered ("<name> (2).bak", ...). Nothing is ever overwritten or deleted. Returns juce::File()
    when the file could not be moved (it then stays where it was). A folder is never moved. */
juce::File keepAside (const juce::File& file);

/** True when the file exists and nobody may write it by its permission bits: the user marked it
    read-only, so the program leaves it as it is even where it could replace it (as root, or by
    renaming over it). */
bool isMarkedReadOnly (const juce::File& file);

} // namespace halvane::UnusableFile
