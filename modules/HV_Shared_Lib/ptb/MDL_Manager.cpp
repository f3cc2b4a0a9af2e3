#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include "HV_Shared_Lib/platform/Trash.h"
#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"

#include <unordered_set>

namespace halvane::ptb
{
namespace
{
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
    library.addListener (this);
}

MDL_Manager::~MDL_Manager() { library.removeListener (this); }

//==============================================================================
bool MDL_Manager::saveLibrary()
{
    auto copy = createCopyForSaving();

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
    undoManager.clearUndoHistory(); // recorded selections refer to entries that are about to go
    library.removeAllChildren (nullptr);
    libraryFileDamaged = false;
    entriesCurrentUpTo = juce::Time();

    // Only a regular file is read, so a FIFO or a device in the library's place cannot block.
    const auto stored = isRegularFile (libraryFile) ? loadCompressedValueTree (libraryFile) : juce::ValueTree();

    if (! stored.isValid() || stored.getType() != ids::library)
    {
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
    library.removeProperty (ids::currentUpTo, nullptr);
    listStrayFactoryClaimsUnderUser();

    for (const auto& storedEntry : stored)
    {
        const auto path = storedEntry[ids::path].toString();

        if (! fileFromPath (path).existsAsFile())
        {
            library.removeChild (library.getChildWithProperty (ids::path, path), nullptr);
            ++removedCount;
        }
    }

    if (removedCount > 0)
    {
        saveLibrary();
        removedCount = 0;
    }
}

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
        folders = copyDirectories();
        previous = std::move (scanCache); // a scan that does not finish just makes the next one slower
        scanCache.clear();
    };

    if (! BackgroundJob::runOnMessageThread (job, takeInputs))
        return;

    const auto listedAt = juce::Time::getCurrentTime();
    auto result = LibraryScanner (instrument, wildcard).scan (folders, job, files, skip, previous);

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
    std::vector<juce::ValueTree> entries (result.library.begin(), result.library.end());
    result.library.removeAllChildren (nullptr);

    undoManager.clearUndoHistory();
    library.removeAllChildren (nullptr);

    for (auto& entry : entries)
        library.appendChild (entry, nullptr);

    listStrayFactoryClaimsUnderUser();
    scanCache = std::move (result.cache);
    takeScanLists (result);
}

void MDL_Manager::takeScanLists (LibraryScanner::Result& result)
{
    invalidFiles = std::move (result.invalidFiles);
    skippedFiles = std::move (result.skippedFiles);
    duplicateFiles = std::move (result.duplicateFiles);
    unreadableFiles = std::move (result.unreadableFiles);
}

MDL_Manager::Update MDL_Manager::updateFromPatchFolders (BackgroundJob* job)
{
    // With an empty library the first folder first: the time up to which entries are current is not
    // moved then, since the other folders were not listed.
    const auto first = updateFromFolders (job, true);

    if (first.stopped)
        return first;

    auto update = updateFromFolders (job, false);

    if (! update.stopped)
    {
        update.changed = update.changed || first.changed;
        update.readPaths.mergeArray (first.readPaths);
        update.removedPaths.mergeArray (first.removedPaths);
    }

    return update;
}

MDL_Manager::Update MDL_Manager::updateFromFolders (BackgroundJob* job, bool firstFolderOnly)
{
    Update update;
    juce::Array<juce::File> folders;
    LibraryScanner::KnownEntries known;
    bool worthListingApart = true;

    // Taken where the trees live: the job thread never reads a live tree. An unchanged file keeps
    // its live entry, so the scan needs of it only what the duplicate test compares.
    const auto takeInputs = [this, &folders, &known, &worthListingApart, firstFolderOnly]
    {
        folders = copyDirectories();
        // Only an empty library (a first start, or one built again) leaves the browser with nothing
        // to show meanwhile.
        worthListingApart = folders.size() > 1 && library.getNumChildren() == 0;

        if (firstFolderOnly)
            folders.removeRange (1, folders.size());

        known.upTo = entriesCurrentUpTo;

        for (const auto& entry : library)
            known.entries.emplace (entry[ids::path].toString().toStdString(),
                                   juce::ValueTree (ids::libraryEntry, { { ids::name, entry[ids::name] },
                                                                         { ids::collection, entry[ids::collection] },
                                                                         { ids::path, entry[ids::path] } }));
    };

    if (! BackgroundJob::runOnMessageThread (job, takeInputs))
        return { {}, {}, false, true };

    if (firstFolderOnly && ! worthListingApart)
        return update;

    const auto listedAt = juce::Time::getCurrentTime();
    juce::Array<juce::File> files;
    filesLookedAt = 0;
    auto result = LibraryScanner (instrument, wildcard).scan (folders, job, files, {}, {}, &known, &filesLookedAt);

    if (result.stopped)
        return { {}, {}, false, true };

    const bool applied = BackgroundJob::runOnMessageThread (job, [&]
    {
        update = applyUpdate (result, known.entries);

        // Every entry now reflects its file as it was when the folders were listed.
        if (! firstFolderOnly && (update.changed || ! update.readPaths.isEmpty() || entriesCurrentUpTo == juce::Time()))
        {
            entriesCurrentUpTo = listedAt;
            saveLibrary();
        }
    });

    if (! applied)
        return { {}, {}, false, true };

    if (! firstFolderOnly && updateDerivedLibraries (job, update))
        update.changed = true;

    if (update.changed)
        BackgroundJob::runOnMessageThread (job, [this] { listeners.call ([] (Listener& l) { l.libraryUpdated(); }); });

    return update;
}

MDL_Manager::Update MDL_Manager::applyUpdate (LibraryScanner::Result& result, const std::unordered_map<std::string, juce::ValueTree>& known)
{
    Update update;
    update.readPaths = result.readPaths;

    std::unordered_map<std::string, juce::ValueTree> live;
    for (const auto& entry : library)
        live.emplace (entry[ids::path].toString().toStdString(), entry);

    std::unordered_set<std::string> listed;
    for (const auto& entry : result.library)
        listed.insert (entry[ids::path].toString().toStdString());

    // Files read again, and files that are duplicates now: neither keeps an entry it had.
    std::unordered_set<std::string> readPaths, notListedAgain;
    for (const auto& path : result.readPaths)
        readPaths.insert (path.toStdString());
    for (const auto& file : result.duplicateFiles)
        notListedAgain.insert (file.getFullPathName().toStdString());

    // An entry goes when its file is gone, was read again and is no usable patch any more, or is a
    // duplicate of one listed before it now.
    // Entries the user added while the folders were read (a save) were not known; those of files
    // saved outside the listed folders stay until a refresh. The undo history stays too: undoing a
    // selection of an entry that went changes nothing.
    for (const auto& [path, entry] : known)
    {
        auto current = live.find (path);

        if (current == live.end() || listed.count (path) > 0)
            continue;

        if (readPaths.count (path) > 0 || notListedAgain.count (path) > 0
            || ! fileFromPath (current->second[ids::path].toString()).existsAsFile())
        {
            library.removeChild (current->second, nullptr);
            update.removedPaths.add (current->second[ids::path].toString());
            live.erase (current);
        }
    }

    std::vector<juce::ValueTree> fresh (result.library.begin(), result.library.end());
    result.library.removeAllChildren (nullptr);

    for (auto& entry : fresh)
    {
        const auto path = entry[ids::path].toString().toStdString();

        // An entry taken over unchanged is the live one already (or the user removed it meanwhile).
        if (readPaths.count (path) == 0)
            continue;

        const auto current = live.find (path);

        if (current == live.end())
        {
            library.appendChild (entry, nullptr);
            update.changed = true;
        }
        else if (! hasSameMetadata (current->second, entry))
        {
            // Updated in place, so the views' rows and the selection marks stay with it.
            auto target = current->second;

            for (int i = target.getNumProperties(); --i >= 0;)
                if (const auto property = target.getPropertyName (i); ! isSelectionMark (property))
                    target.removeProperty (property, nullptr);

            for (int i = 0; i < entry.getNumProperties(); ++i)
                if (const auto property = entry.getPropertyName (i); ! isSelectionMark (property))
                    target.setProperty (property, entry[property], nullptr);

            update.changed = true;
        }
    }

    update.changed = listStrayFactoryClaimsUnderUser() || update.changed || ! update.removedPaths.isEmpty();

    for (auto& [path, cached] : result.cache)
        scanCache[path] = std::move (cached);

    takeScanLists (result);
    return update;
}

bool MDL_Manager::hasSameMetadata (const juce::ValueTree& live, const juce::ValueTree& fresh) const
{
    int compared = 0;

    for (int i = 0; i < live.getNumProperties(); ++i)
    {
        const auto property = live.getPropertyName (i);

        if (isSelectionMark (property))
            continue;

        if (! fresh.hasProperty (property) || fresh[property] != live[property])
            return false;

        ++compared;
    }

    for (int i = 0; i < fresh.getNumProperties(); ++i)
        if (! isSelectionMark (fresh.getPropertyName (i)))
            --compared;

    return compared == 0;
}

bool MDL_Manager::isSelectionMark (const juce::Identifier& property) const { return property == ids::selected; }

bool MDL_Manager::updateDerivedLibraries (BackgroundJob*, const Update&) { return false; }

void MDL_Manager::reportProblem (const juce::String& title, const juce::String& message) const
{
    if (problemReporter)
        problemReporter (title, message);
}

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

    undoManager.beginNewTransaction();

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
    if (isFactoryFile (file))
        return juce::Result::fail (FactoryFolders::readOnlyReason);

    return moveFileToTrash (file);
}

juce::Result MDL_Manager::removeEntry (const juce::String& path, bool moveToTrash, bool& removed)
{
    removed = false;
    auto entry = library.getChildWithProperty (ids::path, path);
    const auto file = fileFromPath (path);

    if (! entry.isValid() || ! file.existsAsFile())
        return juce::Result::ok();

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
        auto last = library.getChildWithProperty (ids::path, paths.isEmpty() ? juce::String() : paths[paths.size() - 1]);
        listeners.call ([&last] (Listener& l) { l.libraryEntriesRemoved (last); });
    }

    return kept;
}

//==============================================================================
juce::ValueTree MDL_Manager::createCopyForSaving() const
{
    auto copy = library.createCopy();

    for (auto entry : copy)
        entry.removeProperty (ids::selected, nullptr);

    return copy;
}

juce::ValueTree MDL_Manager::findPatchByNameAndCollection (const juce::ValueTree& metadata) const
{
    const auto name = metadata[ids::name];
    const auto collection = metadata[ids::collection];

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
    if (announcesEntryChange (property) && static_cast<bool> (tree[property]))
        listeners.call ([&tree] (Listener& l) { l.libraryEntryChanged (tree); });
}

} // namespace halvane::ptb
