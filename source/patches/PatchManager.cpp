#include "PatchManager.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"
#include "parameters/Parameters.h"
#include "patches/LibraryManager.h"
#include "patches/ParameterDataIds.h"
#include "patches/PatchFormat.h"
#include "utils/DataFolders.h"

namespace osmira
{
namespace
{
using namespace parameterdata;

const juce::String fxSlot1 { "FxSlot1" };
const juce::String fxSlot2 { "FxSlot2" };

/** A copy of a parameter's stored entry whose value is a finite number: a saved patch or state never
    carries a NaN or an infinity, whatever reached the live tree. */
juce::ValueTree copyWithFiniteValue (const juce::ValueTree& param, const juce::AudioProcessorValueTreeState& tree)
{
    auto copy = param.createCopy();

    if (! halvane::ptb::PatchManager::readStoredValue (param[valueKey]))
        if (const auto* parameter = tree.getParameter (param[idKey].toString()))
            copy.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);

    return copy;
}

bool isLocked (const juce::RangedAudioParameter* parameter)
{
    const auto* flags = dynamic_cast<const halvane::ProcessorParameterBase*> (parameter);
    return flags != nullptr && flags->isLocked();
}

} // namespace

namespace
{
/** The metadata library; selections share the parameters' undo manager, so without one there is none. */
std::unique_ptr<halvane::ptb::MDL_Manager> createLibrary (Parameters& parameters)
{
    auto* undo = parameters.getValueTreeState().undoManager;

    if (undo == nullptr)
        return {};

    return std::make_unique<LibraryManager> (getPatchMetadataLibraryFile(), getLayerLibraryFile(), *undo, getInstrumentIdentity());
}

halvane::ptb::PatchManager::Folders getPatchFolders()
{
    const auto& folders = getDataFolders();
    juce::Array<juce::File> factoryData;

    // Every place factory data may lie, not only the one in use: none of them is ever written.
    for (const auto& root : folders.getFactoryFolders())
        factoryData.add (root.getChildFile ("Patches"));

    return { folders.findFactoryItem ("Patches"), folders.getUserPatchFolder(), factoryData };
}
} // namespace

PatchManager::PatchManager (Parameters& parametersToUse)
    : halvane::ptb::PatchManager (parametersToUse.getValueTreeState(), osmira::getInstrumentIdentity(),
                                  getDataFolders().getUserDataFolder().getChildFile ("props.halvane"), createLibrary (parametersToUse),
                                  getPatchFolders()),
      parameters (parametersToUse)
{
    // The base built its browser properties before this class existed; build them again with the
    // layer browser's node.
    loadGuiProperties();

    // A load fades each layer out and then resets its voices; the audition note starts after that.
    getAudition().setStartDelayMs (auditionStartDelayMs);
}

juce::ValueTree PatchManager::initialiseGuiProperties()
{
    auto props = halvane::ptb::PatchManager::initialiseGuiProperties();
    props.appendChild (juce::ValueTree (LibraryManager::layerSortStateType, { { idKey, (int) halvane::ptb::PTB_Props::sortAToZ } }), nullptr);
    return props;
}

PatchManager::~PatchManager()
{
    // The library's update calls back into this class; it ends while this class still exists.
    stopLibraryUpdate();
}

juce::ValueTree PatchManager::getLayerMetadata (int layer) const
{
    return juce::isPositiveAndBelow (layer - 1, numLayers) ? layerMetadata[(size_t) (layer - 1)] : juce::ValueTree();
}

juce::ValueTree PatchManager::getState()
{
    const juce::ScopedLock sl (getLoadLock()); // a host thread may ask while a load runs
    const auto mainCopy = parameters.getValueTreeState().copyState();
    const auto internalCopy = parameters.getInternalValueTreeState().copyState();

    juce::ValueTree result (halvane::ptb::ids::parameterData);
    juce::ValueTree internal (internalParametersType);

    const auto isGlobal = [this] (const juce::String& id) { return ! parameters.isLayeredParameter (id.substring (2)); };

    auto& mainTree = parameters.getValueTreeState();
    auto& internalTree = parameters.getInternalValueTreeState();

    for (const auto& param : mainCopy)
        if (param.hasType (paramType) && isGlobal (param[idKey].toString()))
            result.appendChild (copyWithFiniteValue (param, mainTree), nullptr);

    for (const auto& param : internalCopy)
        if (param.hasType (paramType) && isGlobal (param[idKey].toString()))
            internal.appendChild (copyWithFiniteValue (param, internalTree), nullptr);

    result.appendChild (internal, nullptr);

    for (int layer = 1; layer <= numLayers; ++layer)
    {
        juce::ValueTree layerTree (parameterLayerType);
        const auto metadata = getLayerMetadata (layer);

        layerTree.setProperty (idKey, layer, nullptr);
        layerTree.setProperty (categoryKey, metadata[categoryKey].toString(), nullptr);
        layerTree.setProperty (emptyKey, (bool) metadata[emptyKey], nullptr);

        if (isSaving || ! metadata.isValid() || isLayerFromCurrentPatch (layer))
        {
            layerTree.setProperty (sourcePathKey, juce::String(), nullptr);
            layerTree.setProperty (sourceIdKey, 0, nullptr);
        }
        else
        {
            layerTree.setProperty (sourcePathKey, toFullPath (metadata[sourcePathKey].toString()), nullptr);
            layerTree.setProperty (sourceIdKey, (int) metadata[sourceIdKey], nullptr);

            if (metadata.hasProperty (sourceNameKey))
                layerTree.setProperty (sourceNameKey, metadata[sourceNameKey], nullptr);
        }

        result.appendChild (layerTree, nullptr);

        const auto prefix = Parameters::getLayerPrefix (layer);

        for (const auto& [copy, tree] : { std::pair (&mainCopy, &mainTree), std::pair (&internalCopy, &internalTree) })
        {
            for (const auto& param : *copy)
            {
                const auto id = param[idKey].toString();

                if (! param.hasType (paramType) || ! id.startsWith (prefix))
                    continue;

                const auto baseId = id.substring (prefix.length());

                if (! parameters.isLayeredParameter (baseId))
                    continue;

                auto layerParam = copyWithFiniteValue (param, *tree);
                layerParam.setProperty (idKey, baseId, nullptr);
                layerTree.appendChild (layerParam, nullptr);
            }
        }
    }

    return result;
}

void PatchManager::loadParameterData (juce::ValueTree& parameterData)
{
    const auto metadata = parameterData.getChildWithName (halvane::ptb::ids::metadata);
    const auto metadataPath = metadata[halvane::ptb::ids::path].toString();
    const auto patchPath = metadataPath.isNotEmpty() ? metadataPath : lastPatchPath;
    const auto patchCategory = metadata[halvane::ptb::ids::category].toString();

    // A layer's description holds texts from outside too (its source's name).
    for (int i = 0; i < parameterData.getNumChildren(); ++i)
        if (auto layerTree = parameterData.getChild (i); layerTree.hasType (parameterLayerType))
            reportCutTexts (halvane::ptb::PatchFile::limitMetadata (layerTree));

    std::array<bool, numLayers> applied {};

    // Each source file's name is read once per load: both layers usually name the same file.
    std::map<juce::String, juce::String> sourceNames;
    const auto nameOfSource = [&sourceNames] (const juce::String& path)
    {
        auto known = sourceNames.find (path);

        if (known == sourceNames.end())
            known = sourceNames.emplace (path, readPatchNameFromFile (path)).first;

        return known->second;
    };

    for (auto child : parameterData)
    {
        if (child.hasType (parameterLayerType))
        {
            const int storedLayer = (int) child[idKey];
            const auto sourcePath = child[sourcePathKey].toString();
            const auto effectivePath = sourcePath.isNotEmpty() ? sourcePath : patchPath;
            const bool isEmpty = (bool) child[emptyKey];

            if (sourcePath.isEmpty() && effectivePath.isNotEmpty())
                child.setProperty (sourcePathKey, effectivePath, nullptr);
            if (child[sourceNameKey].toString().isEmpty() && effectivePath.isNotEmpty())
                child.setProperty (sourceNameKey, nameOfSource (effectivePath), nullptr);
            if ((int) child[sourceIdKey] < 1)
                child.setProperty (sourceIdKey, storedLayer, nullptr);
            if (child[categoryKey].toString().isEmpty() && patchCategory.isNotEmpty())
                child.setProperty (categoryKey, patchCategory, nullptr);
            child.setProperty (emptyKey, isEmpty, nullptr);

            // Only an id that is exactly 1 or 2 names a layer: "3", "12", "q" or "nan" is a damaged
            // one, and a second layer of one id is one whose id was damaged into the other's.
            const auto storedId = readStoredValue (child[idKey]);
            const int layer = storedId && (*storedId == 1.0f || *storedId == 2.0f) ? (int) *storedId : 0;

            if (layer == 0 || applied[(size_t) layer - 1])
            {
                reportUnusedPart ((layer == 0 ? "a layer with the id \"" : "a second layer with the id \"") + child[idKey].toString() + "\"");
                continue;
            }

            applied[(size_t) layer - 1] = true;

            markLayerSource (layer, effectivePath, (int) child[sourceIdKey]);
            applyLayerTree (child, layer, effectivePath, isEmpty, true);
        }
        else if (child.hasType (internalParametersType))
        {
            loadInternalParameters (child);
        }
        else if (child.hasProperty (idKey))
        {
            setParameterValue (child[idKey].toString(), child[valueKey]);
        }
    }
}

bool PatchManager::loadPatchFile (const juce::String& path)
{
    const juce::ScopedLock sl (getLoadLock());
    const auto previous = lastPatchPath;
    lastPatchPath = path;

    if (halvane::ptb::PatchManager::loadPatchFile (path))
        return true;

    lastPatchPath = previous;
    return false;
}

void PatchManager::loadPatch (juce::ValueTree& patch)
{
    const juce::ScopedLock sl (getLoadLock());
    lastPatchPath = patch.getChildWithName (halvane::ptb::ids::metadata)[halvane::ptb::ids::path].toString();
    halvane::ptb::PatchManager::loadPatch (patch);
}

void PatchManager::loadInternalParameters (const juce::ValueTree& internalParameters)
{
    restoreFxSlots (internalParameters);

    for (const auto& param : internalParameters)
        if (param.hasType (paramType))
            setInternalParameterValue (param[idKey].toString(), param[valueKey]);
}

void PatchManager::restoreFxSlots (const juce::ValueTree& internalParameters)
{
    auto& tree = parameters.getInternalValueTreeState();
    auto* slot1 = tree.getParameter (fxSlot1);
    auto* slot2 = tree.getParameter (fxSlot2);

    if (slot1 == nullptr || slot2 == nullptr)
        return;

    // A slot value that cannot be read gives the slot its default, as for every parameter.
    const auto readSlot = [this] (const juce::var& stored, juce::RangedAudioParameter& slot)
    {
        const auto& range = slot.getNormalisableRange();
        const auto value = readStoredValue (stored);

        if (! value)
            reportReplacedValue (slot);

        return juce::roundToInt (range.snapToLegalValue (value ? *value : range.convertFrom0to1 (slot.getDefaultValue())));
    };

    std::optional<int> found1, found2;
    for (const auto& param : internalParameters)
    {
        if (! found1 && param[idKey].toString() == fxSlot1)
            found1 = readSlot (param[valueKey], *slot1);
        if (! found2 && param[idKey].toString() == fxSlot2)
            found2 = readSlot (param[valueKey], *slot2);
    }

    if (! found1 || ! found2)
        return;

    int stored1 = *found1, stored2 = *found2;

    // Links between the slots (the editor's one-effect-per-slot rule) leave these values alone.
    const ScopedSettingFromPatch fromPatch;
    auto value1 = tree.getParameterAsValue (fxSlot1);
    auto value2 = tree.getParameterAsValue (fxSlot2);

    // The two slots must not fight over one effect while they are restored one after the other.
    if (isLocked (slot1))
    {
        stored1 = (int) value1.getValue();
        if (stored1 == stored2)
            stored2 = 0;
    }

    if (isLocked (slot2))
    {
        stored2 = (int) value2.getValue();
        if (stored2 == stored1)
            stored1 = 0;
    }

    if (! isLocked (slot1))
        value1.setValue (0);
    if (! isLocked (slot2))
        value2.setValue (0);

    value1.setValue (stored1);
    value2.setValue (stored2);
}

void PatchManager::setInternalParameterValue (const juce::String& id, const juce::var& value)
{
    if (id == fxSlot1 || id == fxSlot2)
        return;

    setParameterFromPatch (parameters.getInternalValueTreeState(), id, value);
}

} // namespace osmira
