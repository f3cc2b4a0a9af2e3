#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "browser/LayerBrowser.h"
#include "components/Button.h"
#include "components/Image.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "panels/LayerBrowserAccess.h"
#include "panels/LayerDisplay.h"
#include "panels/LayerSelectorButton.h"
#include "parameters/OffsetEditManager.h"

namespace osmira::panels
{
/** The layers section of the front panel: which layer is edited, the layer mode, pans and volumes,
    solo, copying one layer onto the other, offset editing of both layers (EDIT), and a name plate
    per layer. The panel's own origin is front-panel point (1432, 414); what the front panel places
    elsewhere in that space (layer-mode switches, glass, layer browser) is placed from there. Message
    thread. */
class LayersPanel : public juce::Component,
                    public ActiveLayerManager::LayerListener,
                    public OffsetEditManager::OffsetEditListener,
                    public PatchManager::Listener
{
public:
    static constexpr int panelX = 1432, panelY = 414, panelWidth = 822, panelHeight = 682;
    /** Front-panel row at which the layer browser opens, under the row of layer controls. */
    static constexpr int layerBrowserY = 598;

    LayersPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager);
    ~LayersPanel() override;

    void resized() override;
    void activeLayerChanged (int layer) override;
    void offsetEditChanged (bool offsetEditOn, bool altHeld) override;
    void patchLoadFinished() override;
    void layerPatchChanged (int layer) override;
    void onLayerModeChanged (float value);

    /** Builds the layer browser, hidden, over the patch browser's library, and fills the hooks. */
    void attachLayerBrowser (components::PatchBrowser& patchBrowser);

    /** The layer browser hooks; the browser sets them when it is built. */
    LayerBrowserAccess layerBrowser;
    std::unique_ptr<components::LayerBrowser> layerBrowserView;

    components::Image background { "backgrounds/layers-glass.png" };
    components::ToggleButton selectA, selectB;
    components::Button editButton { "edit_both", components::Button::Both };
    LayerDisplay displayA, displayB;
    components::ToggleButton soloA, soloB;
    components::Button copyAToB { "copy", components::Button::CopyAToB };
    components::Button copyBToA { "copy", components::Button::CopyBToA };
    components::Slider panA, panB, volumeA, volumeB;
    LayerSelectorButton layerModeButton;
    components::ToggleButton splitButton, alternateButton;
    juce::Label editLabel, panLabel, ampLabel;

private:
    /** Places a child by front-panel coordinates. */
    static void placeInPanelSpace (juce::Component& child, int x, int y) { child.setTopLeftPosition (x - panelX, y - panelY); }

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    PatchManager& patchManager;
    halvane::AsyncAudioParameterListener layerModeListener;
};
} // namespace osmira::panels
