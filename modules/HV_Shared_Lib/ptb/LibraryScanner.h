#pragma once

#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <limits>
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
        std::vector<juce::ValueTree> sections; // the wanted children of `parameter_data`, attributes only
        juce::String problem;       // why it is no patch: the reader's reason, or what the XML lacks
    };

    /** A file the scan could not use as a patch, and why (fit to show the user). */
    struct UnreadableFile
    {
        juce::File file;
        juce::String reason;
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

    /** Entries of the current library by full path, and the time up to which they reflect their
        files: a file last changed before `upTo` keeps its entry (a copy) without being read again. */
    struct KnownEntries
    {
        std::unordered_map<std::string, juce::ValueTree> entries;
        juce::Time upTo;
    };

    struct Result
    {
        juce::ValueTree library;                  // a new `MD_LIB` tree
        std::vector<juce::File> invalidFiles;     // rejected by the validity test
        std::vector<juce::File> skippedFiles;     // excluded by the caller's predicate
        std::vector<juce::File> duplicateFiles;   // same name and collection as an earlier file
        std::vector<UnreadableFile> unreadableFiles; // not readable as a patch, with the reason
        juce::StringArray readPaths;              // files read (not taken from KnownEntries)
        FileCache cache;                          // every file read by this scan
        bool stopped = false;                     // the job was asked to exit before the end
    };

    /** How a scan hands over what it has found while it runs, so that a long listing shows (and
        keeps) its entries as it goes: once `maxFiles` files were read or `maxTime` has passed since
        the last hand-over, `take` receives a Result of everything found since; the scan goes on
        with an empty one. `take` returning false stops the scan, as a job's exit request does. The
        limits are read before each file, so `take` may change them. */
    struct HandOver
    {
        int maxFiles = std::numeric_limits<int>::max();
        juce::RelativeTime maxTime = juce::RelativeTime::seconds (1.0);
        std::function<bool (Result&)> take;
    };

    /** `sectionNames`: the children of `parameter_data` whose start tags each parsed file keeps
        (a product's layers); their content is never read. */
    LibraryScanner (InstrumentIdentity identity, juce::String wildcard, juce::StringArray sectionNames = {});

    /** Scans the folders in order (empty or missing ones are skipped): a counting pass for the
        job's progress value (none with `handOver`), then each file is parsed once. Only regular
        files are opened, so a FIFO or a device named like a patch never blocks or floods the scan. Files that cannot be read, or are
        no `patch` with `metadata`, are listed in `unreadableFiles` with the reason; patches of
        another instrument are ignored without being listed. `files` ends holding the last searched
        folder's files. `job` (may be null) gets the progress and is polled for its exit request
        once per file; `skip` may be empty. A file found in `previous` with the same modification
        time and size is taken from there instead of being parsed again; one in `known` (may be
        null) that has not changed since keeps its entry. `filesSeen` (may be null) counts the files
        looked at, for a view to show how far the scan is. With `handOver` (may be null) the result
        returned holds only what was found since the last hand-over. Job thread or message thread. */
    Result scan (const juce::Array<juce::File>& directories,
                 BackgroundJob* job,
                 juce::Array<juce::File>& files,
                 const std::function<bool (juce::File)>& skip,
                 const FileCache& previous = {},
                 const KnownEntries* known = nullptr,
                 std::atomic<int>* filesSeen = nullptr,
                 HandOver* handOver = nullptr) const;

    /** Reads one file as the scan does (the metadata and the named sections, not the parameters:
        see PatchListingReader); `problem` says why it is no patch. */
    static ParsedFile readPatchFile (const juce::File& file, const juce::StringArray& sectionNames = {});

    /** The patch files of a folder and all its sub-folders, hidden ones left out, sorted by path so
        that every platform meets duplicates in the same order. */
    juce::Array<juce::File> findPatchFiles (const juce::File& folder) const;

    /** What a search of the folder cannot list, with the reason: patch files whose name is not
        valid UTF-8 (named with U+FFFD in place of the bytes that are not) and folders, the folder
        itself included, that cannot be opened. Hidden files and folders are left out, as the search
        leaves them out. */
    std::vector<UnreadableFile> findUnlistableEntries (const juce::File& folder) const;

    /** The text of a file name as stored on disk, U+FFFD standing for each byte that is not part of
        valid UTF-8; `wasValid` (when given) tells whether the name was valid UTF-8. */
    static juce::String decodeFileName (const char* name, bool* wasValid = nullptr);

private:
    InstrumentIdentity instrument;
    juce::String wildcard;
    juce::StringArray sections;
};

} // namespace halvane::ptb
