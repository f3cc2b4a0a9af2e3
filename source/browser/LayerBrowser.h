#pragma once

#include "browser/LayerBrowserBottomBar.h"
#include "browser/LayerLibrary.h"
#include "browser/PatchBrowser.h"

namespace osmira
{
class PatchManager;
}

namespace osmira::components
{
using LayerBrowserBase = halvane::ptb::PatchBrowser<LayerLibrary, LayerBrowserBottomBar, halvane::ptb::MetadataDisplay,
                                                    halvane::ptb::DirectoryMenu, halvane::ptb::SaveMenu>;

/** The browser of single layers inside the layers section: the layer library page over a short
    bottom bar. Choosing a row loads that layer into the active layer; "Init Layer" loads the Init
    patch's layer; a layer's favourite mark is written into that layer's element of its patch file.
    It follows the patch browser's library refreshes. Message thread. */
class LayerBrowser : public LayerBrowserBase, public components::PatchLibrary::Listener
{
public:
    LayerBrowser (osmira::PatchManager& patchManager, components::PatchBrowser& patchBrowser);
    ~LayerBrowser() override;

    void setPatchFavState (bool favourite, juce::ValueTree entry) override;
    void patchLibraryRefreshed() override;
    void resized() override;
    void visibilityChanged() override;

    /** Loads the factory Init patch's layer of the same number into the active layer. */
    bool loadInitLayer();
    /** Puts each layer's library mark back on the patch it came from, loading nothing. */
    void restoreLayerSelections();

    static juce::ValueTree findLayerEntry (const juce::ValueTree& parent, const juce::String& path, int layer);

protected:
    /** The patch browser's parent, the whole panel: the layers section is too small for an alert. */
    juce::Component* getAlertParent() override;

private:
    /** Rewrites the layer's element of the patch file, then every tree that lists the entry. False,
        with an "ERROR", when the file could not be rewritten, or with a "WARNING" for a factory
        patch, which is never rewritten: then nothing else changes. */
    bool modifyLayerMetadata (juce::ValueTree entry, std::function<void (juce::ValueTree)> change);
    int activeLayer() const;

    osmira::PatchManager& layerPatchManager;
    components::PatchBrowser& patchBrowser;
    lookandfeel::PatchBrowser layerLookAndFeel;
    bool revertingFavourite = false;
};
} // namespace osmira::components
