#pragma once

#include "HV_Shared_Lib/ptb/FactoryFolders.h"
#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"
#include "HV_Shared_Lib/ptb/LibraryScanner.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace halvane
{
class BackgroundJob;
}

namespace halvane::ptb
{
/** The metadata library: one `Patch` entry per usable patch file of the patch folders, kept in the
    tree `MD_LIB` and stored as a compressed value tree in the library file between sessions.

    It scans the folders, marks the selected entry (through the undo manager, one transaction per
    selection), removes entries (moving their files to the trash), exports, imports and removes whole
    collections, and tells its listeners about selections, additions and removals.

    Threads: everything runs on the message thread, except rescanFromPatchFiles(),
    updateFromPatchFolders() and importPatches(), which may run on a BackgroundJob's thread. They
    never change the live tree there: a scan builds a new tree and swaps it in on the message thread,
    an update hands what it has read to the message thread step by step, an import reads a snapshot
    of the library taken on the message thread. Listeners of the manager and of its tree are
    therefore always called on the message thread.
*/
class MDL_Manager : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** An entry became selected (or, in a product, one of its layers was picked for loading). */
        virtual void libraryEntryChanged (juce::ValueTree& entry) { juce::ignoreUnused (entry); }

        /** addPatchFile() added this entry. */
        virtual void libraryEntryAdded (juce::ValueTree& entry) { juce::ignoreUnused (entry); }

        /** Entries were removed; the argument is usually an invalid tree. */
        virtual void libraryEntriesRemoved (juce::ValueTree& entry) { juce::ignoreUnused (entry); }

        /** updateFromPatchFolders() added, changed or removed entries. */
        virtual void libraryUpdated() {}
    };

    /** What updateFromPatchFolders() did. */
    struct Update
    {
        juce::StringArray readPaths;    // files read again (new or changed since the last listing)
        juce::StringArray removedPaths; // entries dropped because their file is gone
        bool changed = false;           // the library's entries changed
        bool stopped = false;           // the job was asked to end before the folders were all listed
    };

    /** How often a running update hands what it has read to the library: after `maxFiles` files
        read, or after `minimumTime`, or four times as long as the last hand-over kept the message
        thread busy (a large library's views take longer to follow), whichever is longer. */
    struct ListingPace
    {
        int maxFiles = std::numeric_limits<int>::max();
        juce::RelativeTime minimumTime = juce::RelativeTime::seconds (1.0);
    };

    /** One step of an update, as updateDerivedLibraries() sees it on the message thread. */
    struct ListingStep
    {
        const juce::StringArray& listedReadPaths;   // files read in this step that have an entry now, in listing order
        const LibraryScanner::FileCache& read;      // every file read in this step, parsed (with its sections)
        const juce::StringArray& removedPaths;      // entries this step dropped
        bool complete;                              // the listing has ended: an entry not listed by it has gone
    };

    /** A file that stayed where it was when its entry was to be removed, and why. */
    struct KeptFile
    {
        juce::String path;
        juce::String reason;
    };

    /** Reports a problem the user must hear of (title "ERROR", "WARNING" or "INFO", and the text). */
    using ProblemReporter = std::function<void (const juce::String& title, const juce::String& message)>;

    /** Codes returned by importPatches(). */
    enum ImportResult
    {
        importDone = 0,             // the counts tell what happened
        importOtherInstrument = 1,  // the file's `instrument` is not ours
        importCorrupt = 2,          // not a readable collection file
        importNoUserFolder = 3,     // the user patch folder is not set or not a folder
        importCollectionExists = 4, // the library already has a collection of the file's `name`
        importWriteFailed = 6       // some patches could not be written (counted in `failed`)
    };

    /** Message thread. `undoManager` records selections and must outlive the manager. */
    MDL_Manager (juce::File libraryFile, juce::UndoManager& undoManager, InstrumentIdentity identity);
    ~MDL_Manager() override;

    //==============================================================================
    /** Message thread. The patch folders: factory first, user second, then extra folders. Not owned;
        null until set. */
    void setDirectories (juce::Array<juce::File>* directoryList) { directories = directoryList; }
    juce::Array<juce::File>* getDirectories() const { return directories; }

    /** Message thread. The folders of factory patches, whose files are never moved to the trash. */
    void setFactoryFolders (FactoryFolders folders) { factoryFolders = std::move (folders); }
    bool isFactoryFile (const juce::File& file) const { return factoryFolders.contains (file); }

    /** Writes the library (without `selected` marks) to the library file; true on success. */
    virtual bool saveLibrary();

    /** Replaces the entries with the library file's, dropping entries whose patch file is gone (and
        then saving). A missing or damaged file gives an empty library; a damaged one is reported
        (see setProblemReporter) and isLibraryFileDamaged() says so until the next save. Notifies no
        library listener. */
    virtual void loadLibrary();

    /** True after loadLibrary() found a library file it could not read. */
    bool isLibraryFileDamaged() const noexcept { return libraryFileDamaged; }

    /** Brings the library up to date with the patch folders at little cost: the folders are listed
        and only files that are new or changed since the entries were built are read; entries of
        files that are gone are dropped, new ones appended, changed ones updated in place (the
        selection marks stay). Saves the library when anything was read, and tells the listeners
        (libraryUpdated) when entries changed. With a job, call it on the job's thread: the folders
        are read there and the trees change on the message thread only, in steps (see ListingPace),
        so that a large library shows its entries while it is listed. A job asked to exit keeps what
        was listed: the steps applied stay, and what was read since waits for
        keepInterruptedListing(). When the library is empty (a first start) and there are several
        folders, the first one (the factory collection) is listed, applied and stored on its own
        first, so the browser shows it while large user folders are still being read. */
    Update updateFromPatchFolders (BackgroundJob* job);

    /** Message thread. Applies what an update that was stopped had read and not yet handed over,
        and stores the library, so that the next update goes on from there instead of reading those
        files again. The stored library never loses an entry it had: entries not yet listed again
        stay as they were, and their files are read again when they have changed since. Nothing
        happens when no update was stopped. */
    void keepInterruptedListing();

    /** Any thread: true while a stopped update waits for keepInterruptedListing(). */
    bool hasInterruptedListing() const;

    /** Message thread. How often an update hands over what it has read. */
    void setListingPace (ListingPace pace) { listingPace = pace; }

    /** Any thread: how many files the running scan or update has looked at so far. */
    int getNumFilesLookedAt() const noexcept { return filesLookedAt.load(); }

    /** Where problems the user must hear of go (a damaged library file, one that cannot be
        written). Message thread. */
    void setProblemReporter (ProblemReporter reporter) { problemReporter = std::move (reporter); }

    /** Rebuilds the library from the patch folders and saves it. With a job, call it on the job's
        thread: the files are read there and the result is swapped in on the message thread; a job
        asked to exit leaves the library as it was. `skip` may be empty. Files whose modification
        time and size are those of the previous scan are not parsed again. */
    virtual void rescanFromPatchFiles (BackgroundJob* job, juce::Array<juce::File>& files, std::function<bool (juce::File)>& skip);

    /** Adds the entry of one patch file (no validity, instrument or duplicate test) and selects it. */
    virtual void addPatchFile (juce::File file);

    /** Makes the entry with this path the selected one, through the undo manager. With `notify`
        false no libraryEntryChanged() follows. A path no entry has changes nothing. */
    virtual void setSelected (juce::String path, bool notify);

    /** Removes the entries of several paths, then notifies once when `notify`.
        Returns the files that could not be moved to the trash, with the reason; their entries stay. */
    virtual std::vector<KeptFile> removePatches (juce::StringArray paths, bool notify, bool moveToTrash);

    /** Imports the patches of a collection file into the user patch folder (second directory) and
        returns an ImportResult. Adds to the counters; never overwrites a file (a clash gets a free
        name, the patch keeps its name). Adds no library entry: a rescan picks the files up.
        Message thread or the job's thread. */
    virtual int importPatches (BackgroundJob* job, juce::File collectionFile, int& imported, int& invalid, int& duplicates, int& failed);

    /** Writes the files gathered by gatherCollectionFiles() into one collection file named after
        `target`'s name; true when it was written. */
    virtual bool exportCollection (juce::File target);

    //==============================================================================
    /** Removes the entry of one path, moving its file to the trash when asked. Nothing happens when no
        entry has the path or its file is gone. Fails, saying why, when the file could not be moved to
        the trash (a factory patch never is); the entry then stays. */
    juce::Result removePatch (juce::String path, bool notify, bool moveToTrash);

    /** Moves a file to the trash, a factory file never; fails saying why when the file stays. Also
        for files that are no library entry (invalid ones). */
    juce::Result trashFile (const juce::File& file);

    /** Fills the export list with the existing files of every entry of that collection. */
    void gatherCollectionFiles (juce::String collection);
    const juce::Array<juce::File>& getExportFiles() const { return exportFiles; }

    /** Removes every entry of the collection and moves its files to the trash; returns the files
        that could not be moved, with the reason (their entries stay). A record of the deletion is
        kept while it runs (CollectionChangeRecord), so one that a kill cuts short is finished
        before the library is next listed (InterruptedChangeRecovery). */
    std::vector<KeptFile> removeCollection (juce::String collection);

    /** Where the records of collection renames and deletions under way are kept: beside the
        library file, in the user's data folder. */
    juce::File getChangeRecordFolder() const { return libraryFile.getParentDirectory(); }

    /** True when one of the collection's entries is a factory patch. */
    bool holdsFactoryPatches (const juce::String& collection) const;

    /** The collections that hold factory patches, each once, but "User", every user's own
        collection: read-only, so no patch of the user's is ever filed in one. */
    juce::StringArray getFactoryCollections() const;

    /** True for a collection of getFactoryCollections(). */
    bool isFactoryCollection (const juce::String& collection) const;

    /** The first factory patch's entry of this name (exact), else an invalid tree. */
    juce::ValueTree findFactoryPatchNamed (const juce::String& name) const;

    /** A deep copy of the library without `selected` marks. */
    juce::ValueTree createCopyForSaving() const;

    /** The first entry with the same `name` and `collection` as the metadata, else an invalid tree. */
    juce::ValueTree findPatchByNameAndCollection (const juce::ValueTree& metadata) const;

    static bool isInvalidPatch (const juce::ValueTree& patch, juce::String path);
    static juce::ValueTree createLibraryEntry (juce::ValueTree patch, juce::String path);
    static void splitTagList (juce::ValueTree& entry, juce::String text, juce::Identifier id);
    static bool isValidPatchName (juce::String name);

    /** The patch-tree writer and reader (XML; see PatchFile). */
    bool saveTreeToFile (juce::ValueTree tree, juce::File file);
    std::unique_ptr<juce::XmlElement> loadTreeFromFile (juce::File file);

    //==============================================================================
    /** Message thread. A listener is added only once. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Message thread. The live library tree (`MD_LIB`). */
    juce::ValueTree& getLibrary() { return library; }
    const juce::File& getLibraryFile() const { return libraryFile; }
    const InstrumentIdentity& getInstrument() const { return instrument; }
    const juce::String& getWildcard() const { return wildcard; }

    /** Results of the last scan or update; message thread. */
    std::vector<juce::File> invalidFiles;
    std::vector<juce::File> skippedFiles;
    std::vector<juce::File> duplicateFiles;
    std::vector<LibraryScanner::UnreadableFile> unreadableFiles;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

protected:
    /** Whether a property becoming true announces a chosen entry to the listeners. Only `selected`
        here, so renaming a patch to "1" or marking it alpha never loads it; a product that picks
        layers through another mark adds that mark. */
    virtual bool announcesEntryChange (const juce::Identifier& property) const;

    /** Whether a property of an entry is a mark the program sets at run time (a selection), which
        an update keeps while it replaces the entry's metadata. Only `selected` here. */
    virtual bool isSelectionMark (const juce::Identifier& property) const;

    /** Called on the message thread after each step of an update and after a rescan (as one
        complete step) changed the entries: a product brings what it derives from the patch files up
        to date, from the sections the scan kept (see setListedSections). Returns true when that
        changed anything, so the listeners hear of it. */
    virtual bool updateDerivedLibraries (const ListingStep& step);

    /** True while what a product derives must be built again from every file, so an update reads
        every file instead of trusting the entries (a damaged derived library). */
    virtual bool needsEveryFileRead() const { return false; }

    /** The children of `parameter_data` whose start tags a scan keeps for updateDerivedLibraries
        (their content is never read). Set by a product's constructor. */
    void setListedSections (juce::StringArray names) { listedSections = std::move (names); }

    /** Moves a file to the desktop's trash (halvane::Trash); fails saying why when it stays. */
    virtual juce::Result moveFileToTrash (const juce::File& file);

    /** Message thread: replaces the live entries and the scan lists with a scan's result. */
    void applyScanResult (LibraryScanner::Result& result);

    /** Message thread: tells the problem reporter, when there is one. */
    void reportProblem (const juce::String& title, const juce::String& message) const;

    juce::UndoManager& undoManager;

private:
    /** What one update knows while it runs: taken on the message thread when it starts, grown with
        each step applied there. */
    struct Listing
    {
        std::unordered_map<std::string, juce::ValueTree> known; // entries when it started, by path (name, collection, path)
        std::unordered_set<std::string> listedPaths;            // every path listed so far
        juce::Time listedAt;                                    // when the folders were listed
        juce::Time previousUpTo;                                // entriesCurrentUpTo when it started
        bool startedEmpty = false;                              // the library had no entries when it started
        bool firstStepApplied = false;                          // the scan lists hold this update's findings
        std::vector<LibraryScanner::Result> unapplied;          // read, not yet applied (the job had to end)
        Update update;
    };

    /** Removes one entry; the result fails when its file could not be moved to the trash. */
    juce::Result removeEntry (const juce::String& path, bool moveToTrash, bool& removed);
    juce::Array<juce::File> copyDirectories() const;
    bool isFactoryEntry (const juce::ValueTree& entry) const;

    /** A patch outside the factory folders that names a collection of factory patches (saved so by
        an earlier version, or put there by hand) is listed under "User": those collections list
        factory patches only. Its file is left as it is. True when an entry changed. */
    bool listStrayFactoryClaimsUnderUser();
    void takeScanLists (LibraryScanner::Result& result);
    void appendScanLists (LibraryScanner::Result& result);

    /** One part of updateFromPatchFolders: every folder, or only the first (nothing is done at all
        then unless the library is empty and there are several folders). */
    Update updateFromFolders (BackgroundJob* job, bool firstFolderOnly);

    /** Message thread: applies what a scan found to the live entries and the derived libraries, and
        tells the listeners when anything changed. `complete`: the scan has ended, so a known entry
        it did not list goes when its file is gone. */
    void applyListingStep (Listing& listing, LibraryScanner::Result& found, bool complete);

    /** Message thread: the time up to which every entry reflects its file after a listing that
        did not end: a listing of an empty library read every entry it has, otherwise the entries
        not yet listed again are only as current as before. */
    juce::Time getCurrentUpToAfterInterruption (const Listing& listing) const;

    bool hasSameMetadata (const juce::ValueTree& live, const juce::ValueTree& fresh) const;

    juce::Array<juce::File>* directories = nullptr;
    FactoryFolders factoryFolders;
    juce::String wildcard;
    juce::ValueTree library;
    juce::ListenerList<Listener> listeners;
    juce::File libraryFile;
    InstrumentIdentity instrument;
    int removedCount = 0;
    juce::Array<juce::File> exportFiles;
    LibraryScanner::FileCache scanCache; // what the last scan parsed; message thread only
    juce::Time entriesCurrentUpTo;       // the entries reflect every file not changed since; message thread
    std::atomic<int> filesLookedAt { 0 };
    juce::StringArray listedSections;
    ListingPace listingPace;

    /** What a stopped update leaves for keepInterruptedListing(): written by the job's thread as it
        ends, taken on the message thread. */
    mutable std::mutex interruptedLock;
    std::unique_ptr<Listing> interrupted;
    bool libraryFileDamaged = false;
    bool saveFailureReported = false;
    ProblemReporter problemReporter;

    JUCE_DECLARE_NON_COPYABLE (MDL_Manager)
};

} // namespace halvane::ptb
