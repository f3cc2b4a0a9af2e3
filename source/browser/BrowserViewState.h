#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace halvane::ptb
{
class PatchManager;
}

namespace osmira::components
{
/** The per-instance view state of the product's patch and layer browsers (`GUIProperties`). */
struct BrowserViewState
{
    /** A new `GUIProperties` tree with its 14 keys at their defaults and its `IVT_State` child. */
    static std::shared_ptr<juce::ValueTree> createGuiProperties();

    /** The save dialog's field values at their defaults, as a tree of the given type. */
    static juce::ValueTree createDefaultPatchMetadata (const juce::Identifier& type);

    /** The instance's tree: the patch manager's when it holds one, else a new one handed to it, so
        the patch and the layer browser of one instance share a single tree. */
    static std::shared_ptr<juce::ValueTree> obtain (halvane::ptb::PatchManager& patchManager);
};
} // namespace osmira::components
