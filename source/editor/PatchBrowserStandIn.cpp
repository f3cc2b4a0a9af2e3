/*
 * Holds the browser state that the editor's header switches and shows it as a plain title, while
 * patch loading and lookup go to the patch manager. Changing the save page flag repaints, as paint
 * picks its title from it.
 */
#include "editor/PatchBrowserStandIn.h"

namespace osmira::components
{
PatchBrowserStandIn::PatchBrowserStandIn (halvane::ptb::PatchManager& manager) : patchManager (manager) {}

void PatchBrowserStandIn::showSaveMenu()
{
    saveMenuVisible = true;
    repaint();
}

void PatchBrowserStandIn::hideSaveMenu()
{
    saveMenuVisible = false;
    repaint();
}

bool PatchBrowserStandIn::loadInitPatch()
{
    patchManager.loadAlphaPatch();
    return true;
}

// Knows the current patch alone: any other path gives an invalid tree.
juce::ValueTree PatchBrowserStandIn::findLibraryEntry (const juce::String& path) const
{
    const auto& patch = patchManager.getCurrentPatch();
    return patchManager.getCurrentPatchFile().getFullPathName() == path ? patch.getChildWithName ("metadata")
                                                                         : juce::ValueTree();
}

// A ValueTree is a handle to shared data, so the change reaches the caller's entry; without an
// undo manager it cannot be undone.
void PatchBrowserStandIn::setPatchFavState (juce::ValueTree entry, bool favourite)
{
    if (entry.isValid())
        entry.setProperty ("favourite", favourite, nullptr);
}

void PatchBrowserStandIn::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xf01f201f));
    g.setColour (juce::Colour (0xffe8e2d8));
    g.setFont (juce::Font (40.0f));
    g.drawText (saveMenuVisible ? "Save patch" : "Patches", getLocalBounds(), juce::Justification::centred);
}
} // namespace osmira::components
