// The layer side of the instrument's patch manager: applying one layer, its metadata, the layer
// copy, one-layer loads from other patches and the layer stamps of a save.

#include "patches/PatchManager.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "parameters/Parameters.h"
#include "patches/LibraryManager.h"
#include "patches/ParameterDataIds.h"

namespace osmira
{
using namespace parameterdata;

namespace
{
bool isLayerNumber (int layer) { return layer == 1 || layer == 2; }
} // namespace

LibraryManager* PatchManager::getLibraryManager() const noexcept
{
    return dynamic_cast<LibraryManager*> (getLibrary());
}

void PatchManager::applyLayerTree (juce::ValueTree layerTree, int targetLayer, const juce::String& path,
                                   bool clearMetadataPath, bool keepSource)
{
    if (targetLayer < 3)
    {
        const auto prefix = Parameters::getLayerPrefix (targetLayer);
        auto& internalTree = parameters.getInternalValueTreeState();

        for (const auto& param : layerTree)
        {
            if (! param.hasType (paramType))
                continue;

            // Layer parameters live in the main tree; the few hidden ones in the internal tree.
            const auto id = prefix + param[idKey].toString();
            const auto& value = param[valueKey];

            if (getParameterTree().getParameter (id) == nullptr && internalTree.getParameter (id) != nullptr)
                setParameterFromPatch (internalTree, id, value);
            else
                setParameterValue (id, value);
        }
    }

    const bool hasName = layerTree[sourceNameKey].toString().isNotEmpty();

    if (! keepSource)
    {
        layerTree.setProperty (sourcePathKey, path, nullptr);
        layerTree.setProperty (sourceIdKey, layerTree[idKey], nullptr);
    }

    if (! hasName)
        layerTree.setProperty (sourceNameKey, readPatchNameFromFile (path), nullptr);

    setLayerMetadata (targetLayer, layerTree, clearMetadataPath ? juce::String() : path);
}

void PatchManager::setLayerMetadata (int layer, const juce::ValueTree& layerTree, const juce::String& path)
{
    if (! juce::isPositiveAndBelow (layer - 1, numLayers))
        return;

    auto& metadata = layerMetadata[(size_t) (layer - 1)];

    if (! metadata.isValid())
        metadata = juce::ValueTree (parameterLayerType);

    auto description = layerTree.createCopy();

    // A layer taken from the factory Init patch has no source.
    if (isSameFile (toFullPath (path), getInitPatchFile().getFullPathName()))
        for (const auto& key : { sourcePathKey, sourceIdKey, sourceNameKey })
            description.removeProperty (key, nullptr);

    previousLayerSourceIds[layer] = (int) metadata[sourceIdKey];

    // Only the layer's description is kept; its parameters live in the parameter trees. Recorded
    // with the parameter changes, so undoing a layer change restores where the layer came from.
    metadata.copyPropertiesFrom (description, getUndoManager());
    callLayerListeners (&Listener::layerPatchChanged, layer);
}

void PatchManager::callLayerListeners (void (Listener::*callback) (int), int layer)
{
    // Only listeners of this class hear the layer callbacks; the walk survives removals.
    callListeners ([callback, layer] (halvane::ptb::PatchManager::Listener& listener) {
        if (auto* own = dynamic_cast<Listener*> (&listener))
            (own->*callback) (layer);
    });
}

void PatchManager::notifyLayerEditedChanged (int layer)
{
    callLayerListeners (&Listener::layerEditedChanged, layer);
}

bool PatchManager::isLayerFromCurrentPatch (int layer) const
{
    const auto metadata = getLayerMetadata (layer);
    const auto currentPath = getCurrentPatchFile().getFullPathName();
    return isSameFile (currentPath, toFullPath (metadata[sourcePathKey].toString())) && (int) metadata[sourceIdKey] == layer;
}

juce::String PatchManager::readPatchNameFromFile (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);

        if (halvane::isRegularFile (file))
            if (const auto xml = halvane::ptb::PatchFile::readXml (file))
                if (const auto name = juce::ValueTree::fromXml (*xml).getChildWithName (halvane::ptb::ids::metadata)[halvane::ptb::ids::name].toString();
                    name.isNotEmpty())
                    return name.substring (0, halvane::ptb::PatchFile::maximumNameCharacters);
    }

    // The file name: after the last separator, up to the last dot after it.
    const auto fileName = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}

void PatchManager::markLayerSource (int layer, const juce::String& path, int sourceLayerId)
{
    // Library marks belong to the message thread; a host restoring its state elsewhere skips them.
    if (auto* layers = getLibraryManager(); layers != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        layers->setLayerSelection (layer, path, sourceLayerId, false);
}

void PatchManager::copyLayer (int sourceLayer, int targetLayer)
{
    const juce::ScopedLock sl (getLoadLock());
    if (! isLayerNumber (sourceLayer) || ! isLayerNumber (targetLayer) || sourceLayer == targetLayer)
        return;

    juce::ValueTree sourceTree;

    for (const auto& child : getState())
        if (child.hasType (parameterLayerType) && (int) child[idKey] == sourceLayer)
            sourceTree = child;

    if (! sourceTree.isValid())
        return;

    const auto sourcePath = getLayerSourcePath (sourceLayer);
    const auto sourceId = getLayerSourceId (sourceLayer);
    const auto sourceNameText = getLayerSourceName (sourceLayer);

    markLayerSource (targetLayer, sourcePath, sourceId);

    auto copy = sourceTree.createCopy();
    copy.setProperty (idKey, targetLayer, nullptr);
    copy.setProperty (sourcePathKey, sourcePath, nullptr);
    copy.setProperty (sourceIdKey, sourceId, nullptr);
    copy.setProperty (sourceNameKey, sourceNameText, nullptr);

    applyLayerTree (copy, targetLayer, sourcePath, false, true);
    notifyLayerEditedChanged (targetLayer);
}

void PatchManager::loadLayerFromFile (const juce::String& path, int sourceLayer, int targetLayer)
{
    const juce::ScopedLock sl (getLoadLock());
    if (sourceLayer < 1)
        return;

    const auto read = isExistingFile (path) ? halvane::ptb::PatchFile::read (juce::File (path)) : halvane::ptb::PatchFile::ReadResult();

    if (! read.wasRead())
    {
        reportUnloadablePatch (path);
        return;
    }

    applyLayerFromPatchTree (halvane::ptb::PatchFile::toTree (*read.xml), sourceLayer, path, targetLayer, read.replacedCharacters);
}

void PatchManager::applyLayerFromPatchTree (const juce::ValueTree& patch, int sourceLayer, const juce::String& path, int targetLayer,
                                            int replacedCharacters)
{
    const auto target = targetLayer > 0 ? targetLayer : parameters.getActiveLayerManager().getActiveLayer();

    if (! isLayerNumber (target))
        return;

    const auto patchName = patch.getChildWithName (halvane::ptb::ids::metadata)[halvane::ptb::ids::name].toString()
                               .substring (0, halvane::ptb::PatchFile::maximumNameCharacters);

    // What the layer holds that cannot be used is named as a whole load names it.
    applyAsReportedLoad (patchName, [&]
    {
        reportReplacedCharacters (replacedCharacters);

        for (const auto& child : patch.getChildWithName (halvane::ptb::ids::parameterData))
            if (child.hasType (parameterLayerType) && (int) child[idKey] == sourceLayer)
            {
                // The layer's description comes from outside: kept within the limits a whole load keeps.
                auto copy = child.createCopy();
                reportCutTexts (halvane::ptb::PatchFile::limitMetadata (copy));
                applyLayerTree (copy, target, path, false, false);
            }
    });
}

void PatchManager::libraryEntryChanged (juce::ValueTree& entry)
{
    const juce::ScopedLock sl (getLoadLock());
    const auto path = entry[halvane::ptb::ids::path].toString();

    if (entry.hasProperty (LibraryManager::loadLayerId))
    {
        const int layer = (int) entry[LibraryManager::loadLayerId];

        if (isLayerNumber (layer))
            loadLayerFromFile (path, (int) entry[LibraryManager::getLayerMark (layer)], layer);

        return;
    }

    lastPatchPath = path;
    halvane::ptb::PatchManager::libraryEntryChanged (entry);
}

bool PatchManager::savePatchToFile (const juce::ValueTree& metadata, const juce::File& target, bool replaceExisting)
{
    const juce::ScopedLock sl (getLoadLock());
    // The parameter's own value: the tree lags behind a change made through the parameter (host,
    // controller) until its next flush.
    const int mode = (int) parameters.getValueTreeState().getRawParameterValue ("LayerMode")->load();

    std::array<juce::ValueTree, numLayers> before;

    for (int layer = 1; layer <= numLayers; ++layer)
    {
        auto& layerTree = layerMetadata[(size_t) (layer - 1)];
        before[(size_t) (layer - 1)] = layerTree.createCopy();

        // A layer never applied is still a layer of the saved patch, with its category and silence.
        if (! layerTree.isValid())
            layerTree = juce::ValueTree (parameterLayerType, { { idKey, layer } });

        layerTree.setProperty (categoryKey, metadata[halvane::ptb::ids::category], nullptr);
        layerTree.setProperty (emptyKey, layer == 1 ? mode == 1 : mode == 0, nullptr);
        layerTree.setProperty (sourcePathKey, juce::String(), nullptr);
        layerTree.setProperty (sourceNameKey, juce::String(), nullptr);
        layerTree.setProperty (sourceIdKey, 0, nullptr);
    }

    bool saved = false;

    {
        const juce::ScopedValueSetter<bool> saving (isSaving, true);
        saved = halvane::ptb::PatchManager::savePatchToFile (metadata, target, replaceExisting);
    }

    if (! saved)
    {
        // A failed save changes no state: the layers keep their sources.
        for (size_t i = 0; i < before.size(); ++i)
        {
            if (before[i].isValid())
                layerMetadata[i].copyPropertiesFrom (before[i], nullptr);
            else
                layerMetadata[i] = juce::ValueTree();
        }

        return false;
    }

    lastPatchPath = target.getFullPathName();

    if (auto* layers = getLibraryManager())
        layers->refreshLayerEntries (lastPatchPath);

    return true;
}

juce::String PatchManager::getLayerCategory (int layer) const { return getLayerMetadata (layer)[categoryKey].toString(); }

bool PatchManager::isLayerEmpty (int layer) const { return (bool) getLayerMetadata (layer)[emptyKey]; }

juce::String PatchManager::getLayerSourcePath (int layer) const { return toFullPath (getLayerMetadata (layer)[sourcePathKey].toString()); }

int PatchManager::getLayerSourceId (int layer) const { return (int) getLayerMetadata (layer)[sourceIdKey]; }

juce::String PatchManager::getLayerSourceName (int layer) const
{
    const auto name = getLayerMetadata (layer)[sourceNameKey].toString();
    return name.isNotEmpty() ? name : readPatchNameFromFile (getLayerSourcePath (layer));
}

int PatchManager::getPreviousLayerSourceId (int layer) const
{
    const auto found = previousLayerSourceIds.find (layer);
    return found != previousLayerSourceIds.end() ? found->second : getLayerSourceId (layer);
}
} // namespace osmira
