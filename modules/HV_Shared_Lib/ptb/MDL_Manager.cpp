/*
 * Keeps the live tree of patch entries in step with the stored library file and the patch folders.
 * loadLibrary() fills the tree from the stored copy, while rescanFromPatchFiles() gathers its
 * inputs on the message thread, scans on the calling thread and hands the result to
 * applyScanResult() back on the message thread. Entries are looked up by their path property, and
 * a selection is just a property set on an entry, which valueTreePropertyChanged() turns into a
 * listener call. Changes to the list of entries bypass the undo manager, so the methods here that
 * make them clear its history first.
 */
#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include "HV_Shared_Lib/platform/Trash.h"
#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"

#include <iterator>
#include <unordered_set>

namespace halvane::ptb
{
namespace
{
    // A path that is not absolute, an empty one included, gives an invalid File, for which
    // existsAsFile() is false. loadLibrary() therefore drops such an entry, and removeEntry()
    // leaves it alone.
    juce::File fileFromPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
} // namespace

MDL_Manager::MDL_Manager (juce::File file, juce::UndoManager& undo, InstrumentIdentity identity)
    : undoManager (undo),
      wildcard (PatchFile::wildcard),
      library (ids::library),
      libraryFile (std::move (file)),
      instrument (std::move (identity))
{
    // A listener on the root also hears property changes of its children, which is how a mark set
    // on an entry reaches valueTreePropertyChanged().
    library.addListener (this);
}

MDL_Manager::~MDL_Manager() { library.removeListener (this); }

//==============================================================================
bool MDL_Manager::saveLibrary()
{
    auto copy = createCopyForSaving();

    // The time goes into the copy only, so the live tree never carries it as a property. A default
    // Time means that no listing time is known, and nothing is written then.
    if (entriesCurrentUpTo != juce::Time())
        copy.setProperty (ids::currentUpTo, entriesCurrentUpTo.toMilliseconds(), nullptr);

    const auto saved = saveCompressedValueTree (copy, libraryFile);

    if (saved.wasOk())
        libraryFileDamaged = false;
    else if (! std::exchange (saveFailureReported, true))
        reportProblem ("ERROR", "The patch library cannot be stored in " + libraryFile.getFullPathName() + " (" + saved.getErrorMessage()
                                    + "), so it is built again from the patch folders at every start.");

    return saved.wasOk();
}

void MDL_Manager::loadLibrary()
{
    {
        // The entries it would have added are read again by the next update.
        const std::lock_guard<std::mutex> lock (interruptedLock);
        interrupted.reset();
    }

    undoManager.clearUndoHistory(); // recorded selections refer to entries that are about to go
    // The tree is emptied in place, so handles others got from getLibrary() keep pointing at the
    // live library.
    library.removeAllChildren (nullptr);
    libraryFileDamaged = false;
    entriesCurrentUpTo = juce::Time();

    // Only a regular file is read, so a FIFO or a device in the library's place cannot block.
    const auto stored = isRegularFile (libraryFile) ? loadCompressedValueTree (libraryFile) : juce::ValueTree();

    if (! stored.isValid() || stored.getType() != ids::library)
    {
        // A file that does not exist is no problem to report: the library simply starts empty.
        // Something that exists but is no regular file, does not load or has another root type
        // counts as damaged.
        if (libraryFile.exists())
        {
            libraryFileDamaged = true;
            reportProblem ("WARNING", "The patch library could not be read (" + UnusableFile::describe (libraryFile)
                                          + "), so it is built again from the patch folders. The browser lists your "
                                            "patches again as soon as that is done; no patch was lost.");
        }

        return;
    }

    library.copyPropertiesAndChildrenFrom (stored, nullptr);

    // A library stored without the time of its listing is trusted up to the time it was written.
    entriesCurrentUpTo = stored.hasProperty (ids::currentUpTo) ? juce::Time ((juce::int64) stored[ids::currentUpTo])
                                                               : libraryFile.getLastModificationTime();
    // The stored time now lives in entriesCurrentUpTo; saveLibrary() writes it afresh from there.
    library.removeProperty (ids::currentUpTo, nullptr);
    listStrayFactoryClaimsUnderUser();

    // The loop walks the stored tree and removes from the live one, which holds copies of its
    // children. Removing from the tree being walked would shift the children under the iterator.
    for (const auto& storedEntry : stored)
    {
        const auto path = storedEntry[ids::path].toString();

        if (! fileFromPath (path).existsAsFile())
        {
            library.removeChild (library.getChildWithProperty (ids::path, path), nullptr);
            ++removedCount;
        }
    }

    // One save after the loop covers every dropped entry, and the count goes back to zero for the
    // next load.
    if (removedCount > 0)
    {
        saveLibrary();
        removedCount = 0;
    }
}

// Returns a snapshot, so a scan on a job thread does not read the caller's list while the message
// thread may change it. No list set gives an empty array.
juce::Array<juce::File> MDL_Manager::copyDirectories() const
{
    return directories != nullptr ? *directories : juce::Array<juce::File>();
}

void MDL_Manager::rescanFromPatchFiles (BackgroundJob* job, juce::Array<juce::File>& files, std::function<bool (juce::File)>& skip)
{
    juce::Array<juce::File> folders;
    LibraryScanner::FileCache previous;

    const auto takeInputs = [this, &folders, &previous]
    {
        keepInterruptedListing(); // stored, so that a rescan that is stopped in turn loses nothing
        folders = copyDirectories();
        previous = std::move (scanCache); // a scan that does not finish just makes the next one slower
        // A moved-from map is valid but its contents are unspecified; clearing it makes sure that
        // it is empty.
        scanCache.clear();
    };

    if (! BackgroundJob::runOnMessageThread (job, takeInputs))
        return;

    // The time is taken before the scan, not after it. If the scan starts at 10:00:00, reads a
    // file at 10:00:02 and that file is rewritten at 10:00:05, the change is later than the stored
    // 10:00:00, so the entry is not taken for current.
    const auto listedAt = juce::Time::getCurrentTime();
    auto result = LibraryScanner (instrument, wildcard, listedSections).scan (folders, job, files, skip, previous);

    // A scan stopped because its job must end (an editor closing) keeps the library as it was.
    if (result.stopped)
        return;

    BackgroundJob::runOnMessageThread (job,
                                       [this, &result, listedAt]
                                       {
                                           applyScanResult (result);
                                           entriesCurrentUpTo = listedAt;
                                           saveLibrary();
                                       });
}

void MDL_Manager::applyScanResult (LibraryScanner::Result& result)
{
    // The entries are held in a vector while they change parents: a ValueTree child can have only
    // one parent, so it must leave the result's tree before it joins the live one.
    std::vector<juce::ValueTree> entries (result.library.begin(), result.library.end());
    result.library.removeAllChildren (nullptr);

    undoManager.clearUndoHistory();
    library.removeAllChildren (nullptr);
    juce::StringArray listedPaths;

    for (auto& entry : entries)
    {
        library.appendChild (entry, nullptr);
        listedPaths.add (entry[ids::path].toString());
    }

    // Every listed file is in the scan's cache (read now or parsed by the scan before).
    const juce::StringArray noneRemoved;
    // This must come before the cache is moved into scanCache below, because the step only refers
    // to result.cache.
    updateDerivedLibraries ({ listedPaths, result.cache, noneRemoved, true });

    listStrayFactoryClaimsUnderUser();
    scanCache = std::move (result.cache);
    takeScanLists (result);
}

// Replaces the lists of earlier findings, whereas appendScanLists() adds to them. Both move the
// contents out, so the result's lists must not be used afterwards.
void MDL_Manager::takeScanLists (LibraryScanner::Result& result)
{
    invalidFiles = std::move (result.invalidFiles);
    skippedFiles = std::move (result.skippedFiles);
    duplicateFiles = std::move (result.duplicateFiles);
    unreadableFiles = std::move (result.unreadableFiles);
}

void MDL_Manager::appendScanLists (LibraryScanner::Result& result)
{
    const auto append = [] (auto& to, auto& from) { std::move (from.begin(), from.end(), std::back_inserter (to)); };
    append (invalidFiles, result.invalidFiles);
    append (skippedFiles, result.skippedFiles);
    append (duplicateFiles, result.duplicateFiles);
    append (unreadableFiles, result.unreadableFiles);
}

bool MDL_Manager::isSelectionMark (const juce::Identifier& property) const { return property == ids::selected; }

void MDL_Manager::reportProblem (const juce::String& title, const juce::String& message) const
{
    if (problemReporter)
        problemReporter (title, message);
}

// A file that is no patch with metadata is ignored without a report. Listeners hear of the new
// entry before it is selected, so libraryEntryAdded() comes ahead of libraryEntryChanged().
void MDL_Manager::addPatchFile (juce::File file)
{
    const auto xml = loadTreeFromFile (file);

    if (xml == nullptr || xml->getTagName() != ids::patch.toString() || xml->getChildByName (ids::metadata) == nullptr)
        return;

    auto entry = createLibraryEntry (PatchFile::toTree (*xml), file.getFullPathName());
    undoManager.clearUndoHistory();
    library.appendChild (entry, nullptr);
    listStrayFactoryClaimsUnderUser();
    listeners.call ([&entry] (Listener& l) { l.libraryEntryAdded (entry); });
    setSelected (entry[ids::path].toString(), true);
}

void MDL_Manager::setSelected (juce::String path, bool notify)
{
    auto previous = library.getChildWithProperty (ids::selected, true);
    auto entry = library.getChildWithProperty (ids::path, path);

    if (! entry.isValid())
        return;

    // Both property changes below fall into one transaction, so a single undo takes back the new
    // mark and restores the previous one.
    undoManager.beginNewTransaction();

    // The old mark must go first. When the selected entry is chosen again, previous and entry are
    // the same: its property goes from true to false to true, which announces it again. In the
    // reverse order it would end up unselected.
    if (previous.isValid())
        previous.setProperty (ids::selected, false, &undoManager);

    if (notify)
        entry.setProperty (ids::selected, true, &undoManager);
    else
        entry.setPropertyExcludingListener (this, ids::selected, true, &undoManager);
}

//==============================================================================
juce::Result MDL_Manager::moveFileToTrash (const juce::File& file)
{
    return Trash().moveToTrash (file);
}

juce::Result MDL_Manager::trashFile (const juce::File& file)
{
    // The factory test sits here and not in the virtual moveFileToTrash(), so a subclass that
    // overrides the move keeps the protection.
    if (isFactoryFile (file))
        return juce::Result::fail (FactoryFolders::readOnlyReason);

    return moveFileToTrash (file);
}

// An ok result does not mean that something was removed: it is also returned when no entry has the
// path or the file is gone. Callers tell the cases apart by `removed`.
juce::Result MDL_Manager::removeEntry (const juce::String& path, bool moveToTrash, bool& removed)
{
    removed = false;
    auto entry = library.getChildWithProperty (ids::path, path);
    const auto file = fileFromPath (path);

    if (! entry.isValid() || ! file.existsAsFile())
        return juce::Result::ok();

    // The file goes first and the entry after it, so a failed move leaves both in place and the
    // list still matches the disk.
    if (moveToTrash)
        if (auto trashed = trashFile (file); trashed.failed())
            return trashed;

    library.removeChild (entry, nullptr);
    removed = true;
    return juce::Result::ok();
}

juce::Result MDL_Manager::removePatch (juce::String path, bool notify, bool moveToTrash)
{
    undoManager.clearUndoHistory();
    // Fetched before the removal, since a lookup by path would find nothing afterwards. The handle
    // keeps the removed entry alive for the listeners.
    auto entry = library.getChildWithProperty (ids::path, path);
    bool removed = false;
    const auto result = removeEntry (path, moveToTrash, removed);

    if (removed && notify)
        listeners.call ([&entry] (Listener& l) { l.libraryEntriesRemoved (entry); });

    return result;
}

std::vector<MDL_Manager::KeptFile> MDL_Manager::removePatches (juce::StringArray paths, bool notify, bool moveToTrash)
{
    undoManager.clearUndoHistory();
    std::vector<KeptFile> kept;

    for (const auto& path : paths)
    {
        bool removed = false;

        if (const auto result = removeEntry (path, moveToTrash, removed); result.failed())
            kept.push_back ({ path, result.getErrorMessage() });
    }

    if (notify)
    {
        // The lookup runs after the removals, so it normally gives an invalid tree. With paths A
        // and B where B could not be trashed, `kept` holds B and the listeners receive B's entry.
        // They are called even when nothing was removed.
        auto last = library.getChildWithProperty (ids::path, paths.isEmpty() ? juce::String() : paths[paths.size() - 1]);
        listeners.call ([&last] (Listener& l) { l.libraryEntriesRemoved (last); });
    }

    return kept;
}

//==============================================================================
juce::ValueTree MDL_Manager::createCopyForSaving() const
{
    auto copy = library.createCopy();

    // The marks are removed from a deep copy, so the live selection stays and no listener is
    // called.
    for (auto entry : copy)
        entry.removeProperty (ids::selected, nullptr);

    return copy;
}

juce::ValueTree MDL_Manager::findPatchByNameAndCollection (const juce::ValueTree& metadata) const
{
    const auto name = metadata[ids::name];
    const auto collection = metadata[ids::collection];

    // The first match in library order wins, and both values must be equal exactly.
    for (const auto& entry : library)
        if (entry[ids::name] == name && entry[ids::collection] == collection)
            return entry;

    return {};
}

bool MDL_Manager::isInvalidPatch (const juce::ValueTree& patch, juce::String path)
{
    return LibraryEntry::isInvalidPatch (patch, path);
}

juce::ValueTree MDL_Manager::createLibraryEntry (juce::ValueTree patch, juce::String path)
{
    return LibraryEntry::create (patch, path);
}

void MDL_Manager::splitTagList (juce::ValueTree& entry, juce::String text, juce::Identifier id)
{
    LibraryEntry::splitTagList (entry, text, id);
}

bool MDL_Manager::isValidPatchName (juce::String name) { return PatchFile::isValidPatchName (name); }

bool MDL_Manager::saveTreeToFile (juce::ValueTree tree, juce::File file)
{
    // A rewrite within the same second and of the same size would look unchanged to the next scan.
    scanCache.erase (file.getFullPathName().toStdString());
    return PatchFile::write (tree, file);
}

std::unique_ptr<juce::XmlElement> MDL_Manager::loadTreeFromFile (juce::File file) { return PatchFile::readXml (file); }

//==============================================================================
void MDL_Manager::addListener (Listener* listener) { listeners.add (listener); }

void MDL_Manager::removeListener (Listener* listener) { listeners.remove (listener); }

bool MDL_Manager::announcesEntryChange (const juce::Identifier& property) const { return property == ids::selected; }

void MDL_Manager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Moving the selection from A to B changes two properties, but only B's becomes true, so
    // listeners get one call. Undoing that selection sets A's mark again and announces A in the
    // same way.
    if (announcesEntryChange (property) && static_cast<bool> (tree[property]))
        listeners.call ([&tree] (Listener& l) { l.libraryEntryChanged (tree); });
}

} // namespace halvane::ptb
