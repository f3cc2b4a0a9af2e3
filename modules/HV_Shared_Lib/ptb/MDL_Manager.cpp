#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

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
bool MDL_Manager::saveLibrary() { return saveCompressedValueTree (createCopyForSaving(), libraryFile).wasOk(); }

void MDL_Manager::loadLibrary()
{
    undoManager.clearUndoHistory(); // recorded selections refer to entries that are about to go
    library.removeAllChildren (nullptr);

    const auto stored = loadCompressedValueTree (libraryFile);

    if (! stored.isValid() || stored.getType() != ids::library)
        return;

    library.copyPropertiesAndChildrenFrom (stored, nullptr);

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

    auto result = LibraryScanner (instrument, wildcard).scan (folders, job, files, skip, previous);

    // A scan stopped because its job must end (an editor closing) keeps the library as it was.
    if (result.stopped)
        return;

    BackgroundJob::runOnMessageThread (job,
                                       [this, &result]
                                       {
                                           applyScanResult (result);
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

    scanCache = std::move (result.cache);
    invalidFiles = std::move (result.invalidFiles);
    skippedFiles = std::move (result.skippedFiles);
    duplicateFiles = std::move (result.duplicateFiles);
}

void MDL_Manager::addPatchFile (juce::File file)
{
    const auto xml = loadTreeFromFile (file);

    if (xml == nullptr || xml->getTagName() != ids::patch.toString() || xml->getChildByName (ids::metadata) == nullptr)
        return;

    auto entry = createLibraryEntry (PatchFile::toTree (*xml), file.getFullPathName());
    undoManager.clearUndoHistory();
    library.appendChild (entry, nullptr);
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
bool MDL_Manager::moveFileToTrash (const juce::File& file)
{
    // JUCE reports success when it finds no trash folder only if the file is already gone; on Linux
    // the freedesktop trash may be missing entirely. Trust only a file that has really left.
    return file.moveToTrash() && ! file.exists();
}

MDL_Manager::RemoveOutcome MDL_Manager::removeEntry (const juce::String& path, bool moveToTrash)
{
    auto entry = library.getChildWithProperty (ids::path, path);
    const auto file = fileFromPath (path);

    if (! entry.isValid() || ! file.existsAsFile())
        return RemoveOutcome::notFound;

    if (moveToTrash && ! moveFileToTrash (file))
        return RemoveOutcome::trashFailed;

    library.removeChild (entry, nullptr);
    return RemoveOutcome::removed;
}

bool MDL_Manager::removePatch (juce::String path, bool notify, bool moveToTrash)
{
    undoManager.clearUndoHistory();
    auto entry = library.getChildWithProperty (ids::path, path);
    const auto outcome = removeEntry (path, moveToTrash);

    if (outcome == RemoveOutcome::removed && notify)
        listeners.call ([&entry] (Listener& l) { l.libraryEntriesRemoved (entry); });

    return outcome != RemoveOutcome::trashFailed;
}

juce::StringArray MDL_Manager::removePatches (juce::StringArray paths, bool notify, bool moveToTrash)
{
    undoManager.clearUndoHistory();
    juce::StringArray notTrashed;

    for (const auto& path : paths)
        if (removeEntry (path, moveToTrash) == RemoveOutcome::trashFailed)
            notTrashed.add (path);

    if (notify)
    {
        auto last = library.getChildWithProperty (ids::path, paths.isEmpty() ? juce::String() : paths[paths.size() - 1]);
        listeners.call ([&last] (Listener& l) { l.libraryEntriesRemoved (last); });
    }

    return notTrashed;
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
