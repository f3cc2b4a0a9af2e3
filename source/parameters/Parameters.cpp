#include "parameters/Parameters.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "parameters/Identifiers.h"
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"
#include "parameters/XmoddedParameterBase.h"
#include "parameters/XmoddedParameterPoly.h"
#include "xmod/Xadsr.h"
#include "xmod/Xlfo.h"

#include <cmath>

namespace osmira
{
const juce::Colour Parameters::layerAColour { juce::Colour::fromString ("FFF73A3A") };
const juce::Colour Parameters::layerBColour { juce::Colour::fromString ("FFFF8A2D") };

namespace
{
const juce::StringArray xadsrSuffixes { ids::xadsr::Loop, ids::xadsr::Sync, ids::xadsr::Amnt, ids::xadsr::Vel,
                                        ids::xadsr::Del, ids::xadsr::Att, ids::xadsr::AttCrv, ids::xadsr::Dec,
                                        ids::xadsr::DecCrv, ids::xadsr::Sus, ids::xadsr::Rel, ids::xadsr::RelCrv };
const juce::StringArray xlfoSuffixes { ids::xlfo::Rtrg, ids::xlfo::Sync, ids::xlfo::Amnt, ids::xlfo::Rate, ids::xlfo::Shp,
                                       ids::xlfo::Int, ids::xlfo::Sh, ids::xlfo::Noi, ids::xlfo::Phs, ids::xlfo::PhsLck };
} // namespace

Parameters::Parameters (juce::AudioProcessor& processorToUse, const juce::ValueTree& instanceSettingsToUse,
                        const juce::ValueTree& userSettingsToUse, juce::UndoManager* undoManager,
                        dsp::DawSyncHandler& dawSyncHandlerToUse)
    : instanceSettings (instanceSettingsToUse),
      userSettings (userSettingsToUse),
      dawSyncHandler (dawSyncHandlerToUse),
      processor (processorToUse),
      internalTree (internalProcessor, undoManager, ids::keys::internal_parameters, createInternalParameterLayout()),
      mainTree (processor, undoManager, "parameter_data", createParameterLayout())
{
    layerOfParameterId = { { getLayerParameterId (ids::LayerVolume, 1), 1 },
                           { getLayerParameterId (ids::LayerVolume, 2), 2 },
                           { ids::LayersPanA, 1 },
                           { ids::LayersPanB, 2 } };
    treesBuilt = true;

    resetAllParametersToDefault();
    registerParameters();

    // A trigger steps to another patch when it rises: a value stored in a patch or a state would
    // press it while that load runs, so loads leave the triggers at rest.
    for (const auto& id : { ids::PreviousPreset, ids::NextPreset })
        if (auto* flags = dynamic_cast<halvane::ProcessorParameterBase*> (internalTree.getParameter (id)))
            flags->setRestoreFromPatch (false);

    if (auto* selectedLayer = getParameter (ids::SelectedLayer))
        activeLayerManager.bindLayerParameter (selectedLayer);
}

Parameters::~Parameters()
{
    activeLayerManager.unbindLayerParameter();
    treesBuilt = false;
}

template <typename Function>
void Parameters::forEachParameter (Function&& function) const
{
    for (auto* parameter : processor.getParameters())
        function (*parameter);

    for (auto* parameter : internalProcessor.getParameters())
        function (*parameter);
}

void Parameters::registerParameters()
{
    forEachParameter ([this] (juce::AudioProcessorParameter& parameter)
    {
        if (auto* product = dynamic_cast<ParameterBase*> (&parameter))
            registeredParameters.push_back (product);
    });

    // Every parameter is queued once, so the first drain gives each its first per-block value.
    changeQueue.setParameters (registeredParameters, this);
}

//==============================================================================
juce::String Parameters::getLayerPrefix (int layer)
{
    return "L" + juce::String (layer);
}

juce::String Parameters::getLayerName (int layer)
{
    if (layer == 1)
        return "Layer A";
    if (layer == 2)
        return "Layer B";
    return juce::String (layer);
}

juce::String Parameters::getLayerParameterId (const juce::String& id, int layer) const
{
    if (! isLayeredParameter (id))
        return id;

    return getLayerPrefix (layer > 0 ? layer : activeLayerManager.getActiveLayer()) + id;
}

LayerParameterId Parameters::splitLayerParameterId (const juce::String& id)
{
    const auto length = id.length();
    int digitsEnd = 1;

    if (length > 1 && id[0] == 'L')
        while (digitsEnd < length && juce::CharacterFunctions::isDigit (id[digitsEnd]))
            ++digitsEnd;

    if (digitsEnd == 1)
        return { 0, id };

    return { id.substring (1, digitsEnd).getIntValue(), id.substring (digitsEnd) };
}

bool Parameters::isLayeredParameter (const juce::String& baseId) const
{
    return layeredIds.find (baseId) != layeredIds.end();
}

bool Parameters::isLayerParameterId (const juce::String& id) const
{
    if (id.isEmpty() || layerOfParameterId.find (id) != layerOfParameterId.end())
        return false;

    const auto split = splitLayerParameterId (id);
    return isLayeredParameter (split.baseId.isNotEmpty() ? split.baseId : id);
}

void Parameters::addLayeredParameterId (const juce::String& baseId)
{
    layeredIds.insert (baseId);
}

void Parameters::addLayerGroups (LayerGroups& groups, const juce::String& groupId, const juce::String& groupName)
{
    for (int layer = 1; layer <= 2; ++layer)
        groups[(size_t) layer - 1] = std::make_unique<halvane::ProcessorParameterGroup> (groupId + getLayerPrefix (layer),
                                                                                          getLayerName (layer) + " " + groupName,
                                                                                          " ");
}

juce::String Parameters::getXadsrParameterId (const juce::String& id, int inlet)
{
    return id + "Xadsr" + xadsrSuffixes[inlet];
}

juce::String Parameters::getXlfoParameterId (const juce::String& id, int index)
{
    return id + "Xlfo" + xlfoSuffixes[index];
}

bool Parameters::isMidiLearnable (const juce::String& id)
{
    return id != ids::SelectedLayer && id != ids::FxSlot1 && id != ids::FxSlot2;
}

//==============================================================================
juce::RangedAudioParameter* Parameters::getParameter (const juce::String& id, int layer) const
{
    if (! treesBuilt)
        return nullptr;

    const auto fullId = getLayerParameterId (id, layer);

    if (auto* parameter = mainTree.getParameter (fullId))
        return parameter;

    return internalTree.getParameter (fullId);
}

float Parameters::getParameterValue (const juce::String& id, int layer) const
{
    if (auto* parameter = getParameter (id, layer))
        return parameter->convertFrom0to1 (parameter->getValue());

    return 0.0f;
}

float Parameters::getModulatedValue (const ParameterBase& parameter) noexcept
{
    return parameter.getEngineValue();
}

float Parameters::getModulatedValue (const juce::String& id) const
{
    if (auto* product = dynamic_cast<ParameterBase*> (getParameter (id)))
        return getModulatedValue (*product);

    return 0.0f;
}

bool Parameters::isParameterLocked (const juce::String& id, int layer) const
{
    if (auto* maker = dynamic_cast<halvane::ProcessorParameterBase*> (getParameter (id, layer)))
        return maker->isLocked();

    return false;
}

juce::Colour Parameters::getParameterColour (const juce::String& id) const
{
    if (isLayerParameterId (id))
        return activeLayerManager.getActiveLayer() == 2 ? layerBColour : layerAColour;

    if (const auto found = layerOfParameterId.find (id); found != layerOfParameterId.end())
        return found->second == 2 ? layerBColour : layerAColour;

    return layerAColour;
}

bool Parameters::isXmoddedParameter (const juce::String& id) const
{
    return dynamic_cast<XmoddedParameterBase*> (getParameter (id)) != nullptr;
}

xmod::Xlfo* Parameters::getXlfo (const juce::String& id) const
{
    if (auto* xmodded = dynamic_cast<XmoddedParameterBase*> (getParameter (id)))
        return xmodded->getXlfo (xmodded->getCurrentVoiceIndex());

    return nullptr;
}

xmod::Xadsr* Parameters::getXadsr (const juce::String& id) const
{
    if (auto* xmodded = dynamic_cast<XmoddedParameterBase*> (getParameter (id)))
        return xmodded->getXadsr (xmodded->getCurrentVoiceIndex());

    return nullptr;
}

bool Parameters::hasInternalParameter (const juce::String& id) const
{
    return treesBuilt && internalTree.getParameter (id) != nullptr;
}

//==============================================================================
void Parameters::setParameterValue (const juce::String& id, float plainValue)
{
    auto* parameter = getParameter (id);
    if (parameter == nullptr || ! std::isfinite (plainValue)) // a non-finite value names no value: nothing changes
        return;

    // A locked parameter keeps its value, and nobody is told of the rejected one.
    if (auto* maker = dynamic_cast<halvane::ProcessorParameterBase*> (parameter); maker != nullptr && maker->isLocked())
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (plainValue));
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void Parameters::resetToDefault (const juce::String& id)
{
    auto* parameter = getParameter (id);
    if (parameter == nullptr)
        return;

    if (auto* maker = dynamic_cast<halvane::ProcessorParameterBase*> (parameter); maker != nullptr && maker->isLocked())
        return;

    parameter->beginChangeGesture();
    const auto defaultValue = parameter->getDefaultValue();
    parameter->setValue (defaultValue);
    parameter->sendValueChangedMessageToListeners (defaultValue);
    parameter->endChangeGesture();
}

void Parameters::resetXmodParametersToDefault()
{
    forEachParameter ([this] (juce::AudioProcessorParameter& parameter)
    {
        auto* product = dynamic_cast<ParameterBase*> (&parameter);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter);

        // Full ids are not layered ids, so both layers' sub-parameters are reset.
        if (product != nullptr && withId != nullptr && product->isXmodSubParameter() && withId->getParameterID().isNotEmpty())
            resetToDefault (withId->getParameterID());
    });
}

void Parameters::resetAllParametersToDefault()
{
    for (auto* tree : { &mainTree, &internalTree })
    {
        for (const auto& child : tree->state)
        {
            if (auto* parameter = tree->getParameter (child.getProperty ("id").toString()))
            {
                const auto defaultValue = parameter->getDefaultValue();
                parameter->setValue (defaultValue);
                parameter->sendValueChangedMessageToListeners (defaultValue);
            }
        }
    }
}

void Parameters::setParameterLocked (const juce::String& id, bool locked, int layer)
{
    auto* parameter = getParameter (id, layer);
    if (parameter == nullptr)
        return;

    auto lock = [locked] (juce::AudioProcessorParameter* target)
    {
        if (auto* maker = dynamic_cast<halvane::ProcessorParameterBase*> (target))
            maker->setLocked (locked);
    };

    lock (parameter);

    if (! isXmoddedParameter (id))
        return;

    for (int index = 0; index < xlfoSuffixes.size(); ++index)
        lock (getParameter (getXlfoParameterId (id, index), layer));

    for (int inlet = 0; inlet < xadsrSuffixes.size(); ++inlet)
        lock (getParameter (getXadsrParameterId (id, inlet), layer));
}

//==============================================================================
void Parameters::prepareToPlay (double sampleRate, const VoiceListenerAdder& addToVoicesOfLayer)
{
    for (auto* parameter : registeredParameters)
        parameter->setSampleRate (static_cast<float> (sampleRate));

    for (auto* parameter : registeredParameters)
    {
        auto* xmodded = dynamic_cast<XmoddedParameterBase*> (parameter);
        if (xmodded == nullptr)
            continue;

        xmodded->connectModulators();

        if (addToVoicesOfLayer == nullptr)
            continue;

        // A layer's modulators (per-voice and Global alike) follow that layer's voices only, so notes of
        // the other layer never gate its envelopes or restart its fade-ins; Master ones follow all voices.
        const auto layer = splitLayerParameterId (xmodded->getParameterID()).layer;
        if (layer == 1 || layer == 2)
        {
            addToVoicesOfLayer (layer, *xmodded);
        }
        else if (dynamic_cast<XmoddedParameterPoly*> (xmodded) == nullptr)
        {
            addToVoicesOfLayer (1, *xmodded);
            addToVoicesOfLayer (2, *xmodded);
        }
    }
}

void Parameters::processChangedParameters (int numSamples) noexcept
{
    changeQueue.processChangedParameters (numSamples);
}

void Parameters::enqueueChange (ParameterBase& parameter) noexcept
{
    parameter.markChanged();
}

void Parameters::seedRandomSources (std::uint64_t seed) noexcept
{
    for (size_t index = 0; index < registeredParameters.size(); ++index)
        if (auto* xmodded = dynamic_cast<XmoddedParameterBase*> (registeredParameters[index]))
            xmodded->seedRandomSources (halvane::RandomSource::deriveSeed (seed, index));
}

void Parameters::removeXmodTempoListeners()
{
    for (auto* parameter : registeredParameters)
        if (auto* xmodded = dynamic_cast<XmoddedParameterBase*> (parameter))
            xmodded->removeTempoListeners();
}
} // namespace osmira
