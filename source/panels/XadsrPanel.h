#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "components/Labeled.h"
#include "components/ToggleButton.h"
#include "components/XadsrEditor.h"
#include "panels/XmodEditorPanel.h"

#include <array>
#include <optional>

namespace osmira
{
class PatchManager;
}

namespace osmira::panels
{
/** The cross-modulation envelope editor of one target: loop and sync switches, amount and velocity
    knobs, delay, attack, decay and release times with their curves, sustain, and the graphical envelope
    editor. While the amount is 0 everything but AMOUNT and the title is dimmed. Switching sync by hand
    moves the four times to the nearest note lengths (or back to seconds); a retarget or a patch load
    that changes the sync leaves the times as they are. Message thread. */
class XadsrPanel : public XmodEditorPanel, public halvane::ptb::PatchManager::Listener
{
public:
    XadsrPanel (Parameters& parameters, dsp::DawSyncHandler& dawSync, PatchManager& patchManager);
    ~XadsrPanel() override;

    void setTargetParameter (juce::String id);
    void setControlsAlpha (float alpha) override;
    void resized() override;

    void patchLoadStarted (juce::ValueTree& patch, const juce::String& path) override;
    void patchLoadFinished() override;

    /** DELAY, ATTACK, DECAY and RELEASE, in this order. */
    std::array<components::Dropdown*, 4> getTimeControls();

    PatchManager& patchManager;
    juce::Label title;
    components::ToggleButton loop;
    components::ToggleButton sync;
    components::Labeled<components::Slider> amount;
    components::Labeled<components::Slider> velocity;
    components::Labeled<components::Dropdown> delay;
    components::Labeled<components::Dropdown> attack;
    components::Labeled<components::Slider> attackCurve;
    components::Labeled<components::Dropdown> decay;
    components::Labeled<components::Slider> decayCurve;
    components::Labeled<components::Slider> sustain;
    components::Labeled<components::Dropdown> release;
    components::Labeled<components::Slider> releaseCurve;
    components::XadsrEditor editor;

private:
    void syncChanged (float value);

    halvane::AsyncAudioParameterListener syncListener;
    std::optional<bool> lastSyncState;
    bool loading = false;
};
} // namespace osmira::panels
