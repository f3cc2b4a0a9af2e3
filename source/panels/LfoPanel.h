#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/ValueTreeListener.h"
#include "components/Image.h"
#include "components/IncButton.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "components/ToggleButtonWithLed.h"

#include <atomic>

namespace osmira
{
class InstanceSettings;
class PatchManager;
} // namespace osmira

namespace osmira::panels
{
/** The layer LFO: initial amount, rate, wave switches and tempo sync, with a sample-and-hold view that
    takes the wave switches' place while "lfoSampleAndHoldVisible" is on. While the edited layer's
    "LfoSync" is on both rate knobs step through the 18 note lengths. Message thread. */
class LfoPanel : public juce::Component, public halvane::ptb::PatchManager::Listener
{
public:
    LfoPanel (Parameters& parameters, InstanceSettings& instanceSettings, osmira::PatchManager& patchManager);
    ~LfoPanel() override;

    void resized() override;
    void patchLoadStarted (juce::ValueTree& patch, const juce::String& path) override;
    void patchLoadFinished() override;

    /** Gives both rate knobs the note-length grid (synced) or a continuous range, snapping their shown
        positions unless a patch is loading. */
    void setRateKnobsSynced (bool synced);

private:
    void handleSettingChanged (juce::ValueTree& tree, const juce::Identifier& property);

    Parameters& parameters;
    osmira::PatchManager& patchManager;

public:
    components::Image sampleAndHoldBackground;
    components::ToggleButton sync;
    components::ToggleButtonWithLed sampleAndHoldView;
    components::Slider initialAmount;
    components::Slider rate;
    components::IncButton sawtooth;
    components::ToggleButton triangle;
    components::ToggleButton square;
    components::ToggleButton sampleAndHold;
    components::Slider sampleAndHoldRate;

private:
    halvane::ValueTreeListener settingsListener;
    halvane::AsyncAudioParameterListener syncListener;
    std::atomic<bool> patchLoading{false}; // a load may start off the message thread
};
} // namespace osmira::panels
