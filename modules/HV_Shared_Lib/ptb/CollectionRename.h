#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace halvane::ptb
{
class MDL_Manager;

/** Renames a whole collection: each of its patch files is rewritten in place with the new name, and
    the library's entries follow the files that were. A record of the rename (CollectionChangeRecord)
    is written before the first file is touched and removed after the last, so a rename that a crash,
    a kill or an early stop cut short is finished before the library is next listed, at the latest
    at the next start (InterruptedChangeRecovery).

    Steps and threads: construction takes the collection's files from the library (message thread);
    rewriteFiles() touches files only (any thread but audio, a job's as a rule); applyToLibrary()
    brings the entries and the library file up to date (message thread). The library must outlive
    the rename. */
class CollectionRename
{
public:
    /** What rewriting one file did. */
    enum class Outcome
    {
        notVisited,     // the rename stopped before it came to the file
        rewritten,      // it now names the new collection
        alreadyRenamed, // it named the new collection already (an interrupted rename got that far)
        notInCollection,// it names another collection by now; left alone
        gone,           // no file is there any more
        failed          // it could not be read or written, or is a factory patch: it keeps its collection
    };

    /** Message thread. */
    CollectionRename (MDL_Manager& library, juce::String oldName, juce::String newName);

    /** Writes the record, then rewrites every file of the collection, asking `shouldStop` (may be
        empty) before each one and telling `progress` (may be empty) the fraction done. When it
        stops early the record stays, so the rest is finished later. When the record cannot be
        written (a read-only data folder) the rename runs all the same, unrecorded. */
    void rewriteFiles (const std::function<bool()>& shouldStop = {}, const std::function<void (double)>& progress = {});

    /** Message thread, after rewriteFiles(): the entries of the files that name the new collection
        now take it, and the library is saved. Returns the files that could not be rewritten. */
    juce::StringArray applyToLibrary();

    /** Rewrites one patch file of collection `oldName` as one of `newName`, in place, through a
        temporary file that replaces it. A factory patch is never written. Any thread but audio. */
    static Outcome rewriteFile (const juce::File& file, const juce::String& oldName, const juce::String& newName,
                                const MDL_Manager& library);

    const juce::String& getOldName() const noexcept { return oldName; }
    const juce::String& getNewName() const noexcept { return newName; }

private:
    struct Target
    {
        juce::String path;
        Outcome outcome = Outcome::notVisited;
    };

    MDL_Manager& library;
    juce::String oldName, newName;
    juce::File recordFolder;
    std::vector<Target> targets;

    JUCE_DECLARE_NON_COPYABLE (CollectionRename)
};
} // namespace halvane::ptb
