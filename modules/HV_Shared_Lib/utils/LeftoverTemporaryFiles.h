#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace halvane
{
/** Removes the temporary files that saves interrupted by a crash or a kill left in the program's own
    folders, and nothing else.

    Two writers leave such files: writeFileSafely() (".<name>.<hex>.tmp": patches, controller maps,
    libraries and the props file) and juce::TemporaryFile, which the framework's settings writer uses
    ("<stem>_temp<hex><ext>" beside the file it replaces). A file is removed only when
    - it lies in one of the folders given (directly, or in a visible sub-folder of a recursive one),
    - its name is exactly one of those patterns for a target that folder's writers write,
    - it is a regular file (never a folder or a link), and
    - no save can still be writing it: writeFileSafely() holds its file until it is in place
      (HeldFile), so one that nobody holds is a leftover however young, and the next start removes
      it. A file of the framework's writer, which holds nothing, or one on a file system without
      locks, must have been left alone longer than the minimum age: every save writes its temporary
      file within moments and renames it at once, so one that old belongs to no save still running.
    A user's file that only looks similar ("Pad_temp1.xml", ".notes.tmp") never matches. */
class LeftoverTemporaryFiles
{
public:
    /** One folder and what its writers write there. */
    struct Folder
    {
        juce::File folder;
        bool includeSubFolders = false;         // patch folders: their visible sub-folders too
        juce::StringArray safeWriteExtensions;  // targets written by writeFileSafely, e.g. ".xml"
        juce::StringArray replacedFileNames;    // files replaced through juce::TemporaryFile, e.g. "props.halvane"
    };

    /** How long a temporary file that nobody can be seen to hold must have been left alone before it
        counts as a leftover. */
    static constexpr int defaultMinimumAgeMinutes = 5;

    /** True when `fileName` is a name juce::TemporaryFile gives a file that replaces `targetName`. */
    static bool isReplacementTemporaryName (const juce::String& fileName, const juce::String& targetName);

    /** Removes the leftovers of every folder and returns the files removed. `now` is the time ages
        are measured from; `shouldStop` (may be empty) is asked between folders and files.
        Any thread except audio; meant for a background job at start. */
    static juce::Array<juce::File> remove (const std::vector<Folder>& folders,
                                           juce::RelativeTime minimumAge = juce::RelativeTime::minutes (defaultMinimumAgeMinutes),
                                           juce::Time now = juce::Time::getCurrentTime(),
                                           const std::function<bool()>& shouldStop = {});
};

} // namespace halvane
