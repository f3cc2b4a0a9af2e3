#include "PatchManager.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

namespace halvane::ptb
{
namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
} // namespace

PatchManager::PatchManager (juce::AudioProcessorValueTreeState& tree, InstrumentIdentity instrumentIdentity)
    : parameterTree (tree), identity (std::move (instrumentIdentity))
{
}

PatchManager::~PatchManager()
{
    cancelPendingUpdate();
}

juce::ValueTree PatchManager::getState()
{
    return parameterTree.copyState();
}

void PatchManager::createCurrentPatchTree (juce::ValueTree& target)
{
    if (const auto metadata = currentPatch.getChildWithName (ids::metadata); metadata.isValid())
    {
        auto copy = metadata.createCopy();
        copy.setProperty (ids::path, currentPatchFile.getFullPathName(), nullptr);
        target.appendChild (copy, nullptr);
    }

    target.appendChild (getState(), nullptr);
}

void PatchManager::loadParameterData (juce::ValueTree& parameterData)
{
    if (auto* undo = getUndoManager(); undo != nullptr && undo->isPerformingUndoRedo())
        return;

    for (const auto& child : parameterData)
        setParameterValue (child.getProperty (idProperty).toString(), (float) child.getProperty (valueProperty));
}

void PatchManager::loadPatch (juce::ValueTree& patch)
{
    const auto path = patch.getChildWithName (ids::metadata).getProperty (ids::path).toString();
    const bool isFile = path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    applyPatchTree (patch, isFile ? path : juce::String());
}

void PatchManager::applyPatchTree (juce::ValueTree& patch, const juce::String& path)
{
    cancelPendingUpdate();
    listeners.call ([&] (Listener& l) { l.patchLoadStarted (patch, path); });

    const auto* undo = getUndoManager();

    if (undo == nullptr || ! undo->isPerformingUndoRedo())
    {
        auto parameterData = patch.getChildWithName (ids::parameterData);
        loadParameterData (parameterData);
        setCurrentPatchTree (patch);
    }

    currentPatchFile = path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void PatchManager::setCurrentPatchTree (const juce::ValueTree& patch)
{
    if (! currentPatch.isValid())
        currentPatch = PatchFile::createPatchTree (identity);

    currentPatch.copyPropertiesAndChildrenFrom (patch, getUndoManager());

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void PatchManager::setParameterFromPatch (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto* parameter = tree.getParameter (id);

    if (parameter == nullptr)
        return;

    auto stored = tree.getParameterAsValue (id);

    if ((double) stored.getValue() == (double) value)
    {
        // Same value: tell the parameter's listeners and the host again, change nothing.
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        return;
    }

    if (const auto* flags = dynamic_cast<const halvane::ProcessorParameterBase*> (parameter))
        if (flags->isLocked() || ! flags->shouldRestoreFromPatch())
            return;

    stored.setValue (value);
}

void PatchManager::setParameterValue (const juce::String& id, float value)
{
    setParameterFromPatch (parameterTree, id, value);
}

void PatchManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void PatchManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

juce::String PatchManager::getCurrentPatchName() const
{
    return currentPatch.getChildWithName (ids::metadata).getProperty (ids::name).toString();
}

void PatchManager::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.patchLoadFinished(); });
}
} // namespace halvane::ptb
