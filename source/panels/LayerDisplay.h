#pragma once

#include "components/Button.h"
#include "panels/LayerBrowserAccess.h"
#include "patches/PatchManager.h"
#include "processor/InstanceSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace osmira::panels
{
/** The name plate of one layer: the name of the patch its sound came from, a badge for the layer of
    that patch, in italics once the layer has been edited since; a click opens or closes the layer
    browser, the arrows step through it. Changing the layer's patch is an undoable step of its own
    (undo shows the previous name and badge again). Message thread. */
class LayerDisplay : public juce::Component,
                     public PatchManager::Listener,
                     public ActiveLayerManager::LayerListener,
                     private juce::AsyncUpdater,
                     private juce::ValueTree::Listener
{
public:
    LayerDisplay (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                  const LayerBrowserAccess& browser, int layer);
    ~LayerDisplay() override;

    void activeLayerChanged (int layer) override;
    void layerPatchChanged (int layer) override;
    void layerEditedChanged (int layer) override;
    void resized() override;

    /** How far the name may be narrowed to fit before it is shortened with an ellipsis. */
    static constexpr float minimumNameScale = 0.85f;

    bool isEdited() const { return edited.get(); }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    bool isBadgeShown (int sourceLayer) const;

    /** Applies a pending edit mark at once (what the posted update does). */
    void handleAsyncUpdate() override;

    components::Button layerButton { "layer_display", components::Button::LayerDisplay };
    components::Button arrowUp { "arrow_up", components::Button::ArrowUp };
    components::Button arrowDown { "arrow_down", components::Button::ArrowDown };

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void show (int sourceId, const juce::String& text, bool isEdited);
    /** The name the plate shows for the layer's current sound. */
    juce::String plateText() const;
    void updateLabelFont();
    void selectThisLayer();
    std::unique_ptr<juce::Drawable> makeBadge (const juce::String& name);

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    PatchManager& patchManager;
    const LayerBrowserAccess& browser;
    juce::UndoManager* undoManager;
    juce::Label nameLabel;
    std::unique_ptr<juce::Drawable> badgeA, badgeB;
    int selectedLayer = 1;
    int layer;
    juce::CachedValue<bool> edited;
    int editGeneration = 0;
    int pendingGeneration = 0;
    std::atomic<bool> editPending { false };
    bool trackEdits = false;
};
} // namespace osmira::panels
