#pragma once

#include "components/AlertManager.h"
#include "components/Image.h"
#include "panels/DelayPanel.h"
#include "panels/FxSlotPanel.h"
#include "panels/ReverbPanel.h"
#include "panels/XmodPanel.h"

namespace osmira
{
class PatchManager;
namespace dsp
{
class DawSyncHandler;
}
} // namespace osmira

namespace osmira::panels
{
/** The extended section of the editor, from left to right: the cross-modulation section, the two
    effect slots, the Delay and the Reverb, over a background and a separator. It only builds and
    places them: each keeps the size of its own background. Message thread. */
class ExtensionPanel : public juce::Component
{
public:
    ExtensionPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager, ::AlertManager& alertManager,
                    dsp::DawSyncHandler& dawSyncHandler);

    void resized() override;

    XmodPanel xmodPanel;
    FxSlotPanel slot1, slot2;
    DelayPanel delayPanel;
    ReverbPanel reverbPanel;
    components::Image background { "backgrounds/extended-panel.png" };
    components::Image separator { "backgrounds/extended-panel-separator.png" };
};
} // namespace osmira::panels
