#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "components/Button.h"
#include "components/Image.h"
#include "helpers/XmodClipboard.h"
#include "panels/XadsrPanel.h"
#include "panels/XlfoPanel.h"

namespace osmira
{
class InstanceSettings;
class PatchManager;
} // namespace osmira

namespace osmira::panels
{
/** The cross-modulation section: the name of the target parameter, copy, paste and clear of its
    cross-modulation, and its LFO and envelope editors side by side. It follows the instance setting
    "selectedXmodParamId", the active layer and patch loads; a target that is not cross-modulated
    leaves the section as it was. It has the size of its background's place in the layout, whether
    that picture decodes or not. Message thread. */
class XmodPanel : public juce::Component,
                  private juce::ValueTree::Listener,
                  public halvane::ptb::PatchManager::Listener,
                  public ActiveLayerManager::LayerListener
{
public:
    static constexpr int lfoPanelWidth = 500;
    static constexpr juce::Point<int> layoutSize { 1200, 271 };

    XmodPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
               halvane::gui::AlertManager& alertManager, dsp::DawSyncHandler& dawSync);
    ~XmodPanel() override;

    /** Shows the stored target id. */
    void setTargetParameter();

    void resized() override;
    void activeLayerChanged (int layer) override;
    void patchLoadFinished() override;

    const juce::String& getTargetId() const noexcept { return targetId; }
    juce::Colour getTitleColour() const noexcept { return titleColour; }

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    PatchManager& patchManager;
    XlfoPanel xlfoPanel;
    XadsrPanel xadsrPanel;
    components::Button copyButton;
    components::Button pasteButton;
    components::Button clearButton;
    components::Image background;
    juce::Label title;
    juce::Label targetName;
    helpers::XmodClipboard clipboard;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void updateTitleColour();

    juce::String targetId { "Osc1Freq" };
    juce::Colour titleColour { 0xfff73a3a };
};
} // namespace osmira::panels
