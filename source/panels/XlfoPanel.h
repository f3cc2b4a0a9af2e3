#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "components/Labeled.h"
#include "components/ToggleButton.h"
#include "components/XlfoScope.h"
#include "panels/XmodEditorPanel.h"

namespace osmira::panels
{
/** The cross-modulation LFO editor of one target: retrigger and sync switches, amount and rate knobs,
    fade-in time, sample and hold, noise, phase and phase lock, and the scope with its waveform selector.
    While the amount is 0 everything but AMOUNT and the title is dimmed. The fade-in menu opens only
    while the LFO is synced. Message thread. */
class XlfoPanel : public XmodEditorPanel
{
public:
    explicit XlfoPanel (Parameters& parameters);
    ~XlfoPanel() override;

    /** Rebinds every control to the sub-parameters of the target id. */
    void setTargetParameter (juce::String id);
    void setControlsAlpha (float alpha) override;
    void resized() override;

    juce::Label title;
    components::ToggleButton retrigger;
    components::ToggleButton sync;
    components::Labeled<components::Slider> amount;
    components::Labeled<components::Slider> rate;
    components::Labeled<components::Dropdown> fadeIn;
    components::Labeled<components::Slider> sampleAndHold;
    components::Labeled<components::Slider> noise;
    components::Labeled<components::Slider> phase;
    components::Labeled<components::Dropdown> lock;
    components::XlfoScope scope;

private:
    halvane::AsyncAudioParameterListener syncListener;
};
} // namespace osmira::panels
