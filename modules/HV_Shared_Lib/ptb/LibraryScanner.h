#pragma once

#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace halvane
{
class BackgroundJob;
}

namespace halvane::ptb
{
/** Builds a new metadata library tree from the patch folders. It never touches a live library, so it
    can run on a job thread while the message thread keeps using the current one. */
class LibraryScanner
{
public:
    /** What a scan needs of one file. */
    struct ParsedFile
    {
        bool isPatch = false;       // a well-formed `patch` with a `metadata` child
        bool hasParameters = false; // it has a `parameter_data` child
        juce::ValueTree metadata;   // never changed once parsed, so scans may share it
    };

    /** One parsed file with the modification time and size it had when it was parsed. */
    struct CachedFile
    {
        juce::Time modified;
        juce::int64 size = 0;
        ParsedFile parsed;
    };

    /** Parsed files by full path, so that a rescan re-reads only files that changed. */
    using FileCache = std::unordered_map<std::string, CachedFile>;

    struct Result
    {
        juce::ValueTree library;                  // a new `MD_LIB` tree
        std::vector<juce::File> invalidFiles;     // rejected by the validity test
        std::vector<juce::File> skippedFiles;     // excluded by the caller's predicate
        std::vector<juce::File> duplicateFiles;   // same name and collection as an earlier file
        FileCache cache;                          // every file read by this scan
        bool stopped = false;                     // the job was asked to exit before the end
    };

    LibraryScanner (InstrumentIdentity identity, juce::String wildcard);

    /** Scans the folders in order (empty or missing ones are skipped): a counting pass for the
        progress value, then each file is parsed once. Files that are no `patch` with `metadata`, or
        belong to another instrument, are ignored without being listed. `files` ends holding the last
        searched folder's files. `job` (may be null) gets the progress and is polled for its exit
        request once per file; `skip` may be empty. A file found in `previous` with the same
        modification time and size is taken from there instead of being parsed again.
        Job thread or message thread. */
    Result scan (const juce::Array<juce::File>& directories,
                 BackgroundJob* job,
                 juce::Array<juce::File>& files,
                 const std::function<bool (juce::File)>& skip,
                 const FileCache& previous = {}) const;

    /** Reads one file as the scan does. */
    static ParsedFile readPatchFile (const juce::File& file);

    /** The patch files of a folder and all its sub-folders, hidden ones left out, sorted by path so
        that every platform meets duplicates in the same order. */
    juce::Array<juce::File> findPatchFiles (const juce::File& folder) const;

private:
    InstrumentIdentity instrument;
    juce::String wildcard;
};

} // namespace halvane::ptb
