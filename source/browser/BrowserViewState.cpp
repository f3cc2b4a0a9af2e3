/*
 * Builds default view state and resolves the one tree that an instance's browsers share, creating
 * it on first demand.
 */
#include "BrowserViewState.h"

#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

namespace osmira::components
{
std::shared_ptr<juce::ValueTree> BrowserViewState::createGuiProperties()
{
    return std::make_shared<juce::ValueTree> (halvane::ptb::GUIProperties::createDefaults());
}

juce::ValueTree BrowserViewState::createDefaultPatchMetadata (const juce::Identifier& type)
{
    // Only properties are carried over, so the result has the caller's type and none of the input
    // state's children.
    auto metadata =
        halvane::ptb::GUIProperties::createDefaults().getChildWithName (halvane::ptb::GUIProperties::inputState).createCopy();
    juce::ValueTree result (type);
    result.copyPropertiesFrom (metadata, nullptr);
    return result;
}

std::shared_ptr<juce::ValueTree> BrowserViewState::obtain (halvane::ptb::PatchManager& patchManager)
{
    // A held tree that is invalid counts as missing and is replaced.
    if (auto existing = patchManager.getPerInstanceState(); existing != nullptr && existing->isValid())
        return existing;

    auto created = createGuiProperties();
    patchManager.setPerInstanceState (created);
    return created;
}
} // namespace osmira::components
