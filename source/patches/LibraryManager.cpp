#include "patches/LibraryManager.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "patches/ParameterDataIds.h"

namespace osmira
{
namespace
{
namespace ids = halvane::ptb::ids;
using parameterdata::idKey;
using parameterdata::isExistingFile;
using parameterdata::parameterLayerType;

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
}

LibraryManager::~LibraryManager() = default;

bool LibraryManager::saveLibrary()
{
    const auto metadataSaved = MDL_Manager::saveLibrary();
    return halvane::saveCompressedValueTree (layerLibrary, layerLibraryFile).wasOk() && metadataSaved;
}

void LibraryManager::loadLibrary()
{
    layerLibrary.removeAllChildren (nullptr);
    const auto stored = halvane::loadCompressedValueTree (layerLibraryFile);

    if (stored.hasType (layerLibraryType))
        for (const auto& entry : stored)
            if (isExistingFile (entry[ids::path].toString()) && entry[ids::collection].toString().isNotEmpty())
                layerLibrary.appendChild (entry.createCopy(), nullptr);

    MDL_Manager::loadLibrary();
}

void LibraryManager::rescanFromPatchFiles (halvane::BackgroundJob* job, juce::Array<juce::File>& files, std::function<bool (juce::File)>& skip)
{
    MDL_Manager::rescanFromPatchFiles (job, files, skip);

    if (job != nullptr && job->threadShouldExit())
        return;

    // The paths are taken on the message thread, the files read here, the result swapped in there.
    juce::StringArray paths;
    if (! halvane::BackgroundJob::runOnMessageThread (job, [this, &paths] {
            for (const auto& entry : getLibrary())
                paths.add (entry[ids::path].toString());
        }))
        return;

    juce::ValueTree rebuilt (layerLibraryType);

    for (const auto& path : paths)
    {
        if (job != nullptr && job->threadShouldExit())
            return;

        for (const auto& entry : buildLayerEntries (path, acceptsLibraryLayer))
            rebuilt.appendChild (entry.createCopy(), nullptr);
    }

    halvane::BackgroundJob::runOnMessageThread (job, [this, &rebuilt] {
        layerLibrary.removeAllChildren (nullptr);
        layerLibrary.copyPropertiesAndChildrenFrom (rebuilt, nullptr);
        saveLibrary();
    });
}

void LibraryManager::setSelected (juce::String path, bool notify)
{
    auto entry = getLibrary().getChildWithProperty (ids::path, path);

    if (entry.hasProperty (loadLayerId))
        entry.removeProperty (loadLayerId, nullptr);

    MDL_Manager::setSelected (path, notify);
}

void LibraryManager::setLayerSelection (int layer, const juce::String& path, int sourceLayerId, bool notify)
{
    const auto mark = getLayerMark (layer);
    auto entry = getLibrary().getChildWithProperty (ids::path, path);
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

    entry.setPropertyExcludingListener (this, mark, sourceLayerId, &undoManager);

    // Re-picking the same layer must announce again, so the old value goes first.
    entry.removeProperty (loadLayerId, nullptr);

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

    const juce::File file (path);
    const auto xml = halvane::ptb::PatchFile::readXml (file);

    if (xml == nullptr)
        return {};

    const auto patch = halvane::ptb::PatchFile::toTree (*xml);
    const auto parameterData = patch.getChildWithName (ids::parameterData);
    const auto metadata = patch.getChildWithName (ids::metadata);
    const auto collection = metadata[ids::collection].toString();

    auto name = metadata[ids::name].toString();
    if (name.isEmpty())
        name = file.getFileNameWithoutExtension();

    juce::ValueTree entries (layerLibraryType);

    if (! metadata.isValid() || collection.isEmpty())
        return entries;

    for (const auto& layer : parameterData)
    {
        if (! layer.hasType (parameterLayerType) || (accept && ! accept ((int) layer[idKey])))
            continue;

        juce::ValueTree entry (layerEntryType);
        entry.copyPropertiesFrom (layer, nullptr);
        entry.setProperty (ids::path, file.getFullPathName(), nullptr);
        entry.setProperty (sourceName, name, nullptr);
        entry.setProperty (listData, name, nullptr);
        entry.setProperty (ids::category, layer[ids::category], nullptr);
        entry.setProperty (ids::collection, collection, nullptr);
        entry.setProperty (empty, layer.hasProperty (empty) ? layer[empty] : juce::var (false), nullptr);
        entries.appendChild (entry, nullptr);
    }

    return entries;
}

void LibraryManager::refreshLayerEntries (const juce::String& path)
{
    const auto entries = buildLayerEntries (path, acceptsLibraryLayer);

    for (int i = layerLibrary.getNumChildren(); --i >= 0;)
        if (layerLibrary.getChild (i)[ids::path].toString() == path)
            layerLibrary.removeChild (i, nullptr);

    for (const auto& entry : entries)
        layerLibrary.appendChild (entry.createCopy(), nullptr);

    halvane::saveCompressedValueTree (layerLibrary, layerLibraryFile);
}

bool LibraryManager::announcesEntryChange (const juce::Identifier& property) const
{
    return property == loadLayerId || MDL_Manager::announcesEntryChange (property);
}
} // namespace osmira
