#pragma once

#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace osmira::components
{
/** The patch browser's place in the editor until the browser itself is built: it keeps the state the
    header drives (save page or list, font scale) and steps through the library's patches through
    the patch manager. Message thread. */
class PatchBrowserStandIn : public juce::Component
{
public:
    explicit PatchBrowserStandIn (halvane::ptb::PatchManager& patchManager);

    bool isSaveMenuVisible() const noexcept { return saveMenuVisible; }
    void showSaveMenu();
    void hideSaveMenu();
    void doQuickSave() { ++quickSaveCount; }
    bool loadInitPatch();
    void setBrowserScale (float scale) { browserScale = scale; }
    float getBrowserScale() const noexcept { return browserScale; }
    juce::ValueTree findLibraryEntry (const juce::String& path) const;
    void setPatchFavState (juce::ValueTree entry, bool favourite);
    void selectPreviousPatch() { ++previousPatchCount; }
    void selectNextPatch() { ++nextPatchCount; }

    void paint (juce::Graphics& g) override;

    std::function<void()> onCloseRequest;
    std::function<void()> onInitPatchRequest;

    int quickSaveCount = 0;
    int previousPatchCount = 0;
    int nextPatchCount = 0;

private:
    halvane::ptb::PatchManager& patchManager;
    bool saveMenuVisible = false;
    float browserScale = 1.0f;
};
} // namespace osmira::components
