/*
 * Keeps a second tree of layer entries in step with the metadata library and records which patch
 * feeds each layer. Entries come from the stored file at start, from the listing steps handed to
 * updateDerivedLibraries, or from one patch file through refreshLayerEntries; the latter two build
 * them in createLayerEntries. Picks are stored as properties on the metadata entries, and a change
 * of loadLayerId is what announces a layer to load. layerRebuildDue links loading and listing: it
 * is set by loadLibrary and cleared only by a complete listing.
 */
#include "patches/LibraryManager.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"
#include "patches/ParameterDataIds.h"

#include <map>
#include <unordered_set>

namespace osmira
{
namespace
{
namespace ptbIds = halvane::ptb::ids;

using parameterdata::idKey;
using parameterdata::isExistingFile;
using parameterdata::parameterLayerType;

// A missing or non-numeric id converts to 0 and is refused like any other number.
bool acceptsLibraryLayer (int id) { return id == 1 || id == 2; }
} // namespace

juce::Identifier LibraryManager::getLayerMark (int layer)
{
    return "selected_patch_layer_id_" + juce::String (layer);
}

LibraryManager::LibraryManager (juce::File metadataLibraryFile, juce::File layerFile, juce::UndoManager& undo,
                                halvane::ptb::InstrumentIdentity identity)
    : MDL_Manager (std::move (metadataLibraryFile), undo, std::move (identity)), layerLibraryFile (std::move (layerFile))
{
    // The layer entries are built from the layers' start tags, which the scans keep.
    setListedSections ({ parameterLayerType.toString() });
}

LibraryManager::~LibraryManager() = default;

bool LibraryManager::saveLibrary()
{
    // Kept in a variable so that the layer library is still written when the metadata save fails.
    const auto metadataSaved = MDL_Manager::saveLibrary();
    return saveLayerLibrary() && metadataSaved;
}

bool LibraryManager::saveLayerLibrary()
{
    const auto saved = halvane::saveCompressedValueTree (layerLibrary, layerLibraryFile);

    // Only the first failure is reported, as the flag is never cleared; later ones still return
    // false.
    if (saved.failed() && ! std::exchange (layerSaveFailureReported, true))
        reportProblem ("ERROR", "The layer library cannot be stored in " + layerLibraryFile.getFullPathName() + " ("
                                    + saved.getErrorMessage() + "), so it is built again from the patch folders at every start.");

    return saved.wasOk();
}

void LibraryManager::loadLibrary()
{
    layerLibrary.removeAllChildren (nullptr);

    // Only a regular file is read, so a FIFO or a device in its place cannot block.
    const auto stored = halvane::isRegularFile (layerLibraryFile) ? halvane::loadCompressedValueTree (layerLibraryFile) : juce::ValueTree();
    // Anything present at the path that does not yield a tree of the expected type counts as
    // damaged, a folder or device included. Only a path with nothing there counts as missing.
    const bool damaged = layerLibraryFile.exists() && ! stored.hasType (layerLibraryType);
    const bool missing = ! layerLibraryFile.exists();

    if (stored.hasType (layerLibraryType))
        for (const auto& entry : stored)
            if (isExistingFile (entry[ptbIds::path].toString()) && entry[ptbIds::collection].toString().isNotEmpty())
                layerLibrary.appendChild (entry.createCopy(), nullptr);

    // Has to come before the flag below is set, because that test counts the metadata entries
    // loaded here.
    MDL_Manager::loadLibrary();

    // Without its layer library a stored metadata library would leave the layer browser empty.
    layerRebuildDue = damaged || (missing && getLibrary().getNumChildren() > 0);

    if (damaged && ! isLibraryFileDamaged())
        reportProblem ("WARNING", "The layer library could not be read (" + halvane::UnusableFile::describe (layerLibraryFile)
                                      + "), so it is built again from the patch folders. The layer browser lists every layer "
                                        "again as soon as that is done; no patch was lost.");
}

// Old entries of the affected files are moved into `before`, grouped by path, and new ones are
// appended. Comparing the two groups file by file tells whether anything changed, so a file read
// again with the same layers does not count as a change, although its entries move to the end of
// the tree.
bool LibraryManager::updateDerivedLibraries (const ListingStep& step)
{
    // Replaced: every file read (listed again or not); dropped: entries that went, and at the end of
    // a listing whatever the metadata library does not list.
    std::unordered_set<std::string> replaced, listed;

    for (const auto& [path, cached] : step.read)
        replaced.insert (path);
    for (const auto& path : step.removedPaths)
        replaced.insert (path.toStdString());

    // Only a complete listing can show that a path is gone; after a partial step, entries of files
    // not yet reached must stay.
    if (step.complete)
        for (const auto& entry : getLibrary())
            listed.insert (entry[ptbIds::path].toString().toStdString());

    std::map<juce::String, juce::ValueTree> before;

    // Runs backwards because each removal shifts the entries after it.
    for (int i = layerLibrary.getNumChildren(); --i >= 0;)
    {
        const auto entry = layerLibrary.getChild (i);
        const auto path = entry[ptbIds::path].toString().toStdString();

        if (replaced.count (path) > 0 || (step.complete && listed.count (path) == 0))
        {
            // Removed before it is added to the old group, since a ValueTree node can have only
            // one parent.
            layerLibrary.removeChild (i, nullptr);
            auto& old = before[entry[ptbIds::path].toString()];
            if (! old.isValid())
                old = juce::ValueTree (layerLibraryType);
            // Inserting at the front undoes the backward walk: layer 2 is met first, then layer 1
            // goes in before it. The comparison below depends on child order.
            old.addChild (entry, 0, nullptr);
        }
    }

    bool changed = false;

    // A file that was read but is not listed gets no new entries, so its old ones stay in `before`
    // and count as a change.
    for (const auto& path : step.listedReadPaths)
    {
        const auto cached = step.read.find (path.toStdString());

        if (cached == step.read.end())
            continue;

        const auto entries = createLayerEntries (path, cached->second.parsed.metadata, cached->second.parsed.sections, acceptsLibraryLayer);

        for (const auto& entry : entries)
            layerLibrary.appendChild (entry.createCopy(), nullptr);

        const auto old = before.find (path);
        // A file without old entries changes the library only if it brings at least one layer.
        changed = changed || (old != before.end() ? ! old->second.isEquivalentTo (entries) : entries.getNumChildren() > 0);

        if (old != before.end())
            before.erase (old);
    }

    // What remains in `before` belonged to files that are not listed any more.
    changed = changed || ! before.empty();

    // A stopped listing leaves the flag set, so the next one reads every file again.
    if (step.complete)
        layerRebuildDue = false;

    return changed;
}

void LibraryManager::setSelected (juce::String path, bool notify)
{
    auto entry = getLibrary().getChildWithProperty (ptbIds::path, path);

    // Removed without the undo manager, so this step is not recorded for undo.
    if (entry.hasProperty (loadLayerId))
        entry.removeProperty (loadLayerId, nullptr);

    MDL_Manager::setSelected (path, notify);
}

void LibraryManager::setLayerSelection (int layer, const juce::String& path, int sourceLayerId, bool notify)
{
    const auto mark = getLayerMark (layer);
    auto entry = getLibrary().getChildWithProperty (ptbIds::path, path);
    // Looked up before the new mark is set, or the search could find the new entry instead. It may
    // be the same entry, whose marks are then cleared and set again.
    auto previous = findEntrySelectedInLayer (layer);

    // A pick by the user is its own undo step; a silent mark joins the load or copy that made it.
    if (entry.isValid() && notify)
        undoManager.beginNewTransaction();

    if (previous.isValid())
    {
        previous.removeProperty (loadLayerId, &undoManager);
        previous.removeProperty (mark, &undoManager);
    }

    if (! entry.isValid())
        return;

    // Picking layer 2 of a patch for layer A stores 2 under selected_patch_layer_id_1, while
    // load_layer_id below becomes 1.
    entry.setPropertyExcludingListener (this, mark, sourceLayerId, &undoManager);

    // Re-picking the same layer must announce again, so the old value goes first.
    entry.removeProperty (loadLayerId, nullptr);

    // Set last, so the mark with the source layer id is already in place when listeners hear of
    // the pick.
    if (notify)
        entry.setProperty (loadLayerId, layer, &undoManager);
    else
        entry.setPropertyExcludingListener (this, loadLayerId, layer, &undoManager);
}

juce::ValueTree LibraryManager::findEntrySelectedInLayer (int layer)
{
    const auto mark = getLayerMark (layer);

    for (const auto& entry : getLibrary())
        if (entry.hasProperty (mark))
            return entry;

    return {};
}

juce::ValueTree LibraryManager::buildLayerEntries (const juce::String& path, const std::function<bool (int)>& accept)
{
    if (! isExistingFile (path))
        return {};

    const auto xml = halvane::ptb::PatchFile::readXml (juce::File (path));

    if (xml == nullptr)
        return {};

    const auto patch = halvane::ptb::PatchFile::toTree (*xml);
    std::vector<juce::ValueTree> layers;

    // A patch without parameter data gives an invalid tree here, the loop does nothing and the
    // result is an empty list.
    for (const auto& child : patch.getChildWithName (ptbIds::parameterData))
        if (child.hasType (parameterLayerType))
            layers.push_back (child);

    return createLayerEntries (path, patch.getChildWithName (ptbIds::metadata), layers, accept);
}

juce::ValueTree LibraryManager::createLayerEntries (const juce::String& path, const juce::ValueTree& metadata,
                                                    const std::vector<juce::ValueTree>& layers, const std::function<bool (int)>& accept)
{
    const juce::File file (path);
    const auto collection = metadata[ptbIds::collection].toString();

    auto name = metadata[ptbIds::name].toString();
    if (name.isEmpty())
        name = file.getFileNameWithoutExtension();

    juce::ValueTree entries (layerLibraryType);

    // The empty tree returned here is still valid, so callers can compare it and loop over it.
    if (! metadata.isValid() || collection.isEmpty())
        return entries;

    for (const auto& layer : layers)
    {
        if (! layer.hasType (parameterLayerType) || (accept && ! accept ((int) layer[idKey])))
            continue;

        // The layer's own attributes only: its parameters are read when the layer is loaded.
        juce::ValueTree entry (layerEntryType);
        // Must precede the setProperty calls, because copying replaces all properties the entry
        // already has.
        entry.copyPropertiesFrom (layer, nullptr);

        entry.setProperty (ptbIds::path, file.getFullPathName(), nullptr);
        entry.setProperty (sourceName, name, nullptr);
        entry.setProperty (listData, name, nullptr);
        entry.setProperty (ptbIds::category, layer[ptbIds::category], nullptr);
        entry.setProperty (ptbIds::collection, collection, nullptr);
        // A layer without the flag is stored as not empty, so every entry carries a value.
        entry.setProperty (empty, layer.hasProperty (empty) ? layer[empty] : juce::var (false), nullptr);
        entries.appendChild (entry, nullptr);
    }

    return entries;
}

void LibraryManager::refreshLayerEntries (const juce::String& path)
{
    // If the file is gone or unreadable this is an invalid tree, and the call only removes the old
    // entries.
    const auto entries = buildLayerEntries (path, acceptsLibraryLayer);

    // Paths are compared exactly, so `path` must be spelled as the full path that
    // createLayerEntries stored.
    for (int i = layerLibrary.getNumChildren(); --i >= 0;)
        if (layerLibrary.getChild (i)[ptbIds::path].toString() == path)
            layerLibrary.removeChild (i, nullptr);

    for (const auto& entry : entries)
        layerLibrary.appendChild (entry.createCopy(), nullptr);

    saveLayerLibrary();
}

bool LibraryManager::announcesEntryChange (const juce::Identifier& property) const
{
    return property == loadLayerId || MDL_Manager::announcesEntryChange (property);
}

bool LibraryManager::isSelectionMark (const juce::Identifier& property) const
{
    // The layer marks are named one by one, so a further layer would need its mark added here.
    return property == loadLayerId || property == getLayerMark (1) || property == getLayerMark (2) || MDL_Manager::isSelectionMark (property);
}
} // namespace osmira
