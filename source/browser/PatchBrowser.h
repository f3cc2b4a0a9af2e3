#pragma once

#include "HV_Shared_Lib/browser/BottomBar.h"
#include "HV_Shared_Lib/browser/DirectoryMenu.h"
#include "HV_Shared_Lib/browser/MetadataDisplay.h"
#include "HV_Shared_Lib/browser/PatchBrowser.h"
#include "HV_Shared_Lib/browser/SaveMenu.h"
#include "browser/PatchBrowserLookAndFeel.h"
#include "browser/PatchLibrary.h"

#include <functional>

namespace osmira::components
{
using PatchBrowserBase = halvane::ptb::PatchBrowser<PatchLibrary, halvane::ptb::BottomBar, halvane::ptb::MetadataDisplay,
                                                    halvane::ptb::DirectoryMenu, halvane::ptb::SaveMenu>;

/** The patch browser over the editor's front panel, drawn as a framed panel in the product colours.
    The editor header drives it: Browse, Save (Ctrl: quick save), favourite, previous and next patch;
    its "Close" and "Init Patch" buttons go through the header's callbacks. Message thread. */
class PatchBrowser : public PatchBrowserBase, public juce::ValueTree::Listener
{
public:
    explicit PatchBrowser (halvane::ptb::PatchManager& patchManager);
    ~PatchBrowser() override;

    /** The library entry of a patch file, or an invalid tree. */
    juce::ValueTree findLibraryEntry (const juce::String& path) const;
    void selectPreviousPatch() { library.selectPreviousPatch(); }
    void selectNextPatch() { library.selectNextPatch(); }
    float getBrowserScale() const { return getBrowserLookAndFeel() != nullptr ? getBrowserLookAndFeel()->scale : 1.0f; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Brings the chosen patch's row into view whenever the browser is shown. */
    void visibilityChanged() override;

    /** Set by the editor header: "Close" and "Init Patch" of the bottom bar. */
    std::function<void()> onCloseRequest;
    std::function<void()> onInitPatchRequest;

private:
    lookandfeel::PatchBrowser productLookAndFeel;
};
} // namespace osmira::components
