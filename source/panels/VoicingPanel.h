#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "components/IncButton.h"
#include "components/SegmentDisplay.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "parameters/ActiveLayerManager.h"

namespace osmira::panels
{
/** Voicing: glide and glide mode, the voice count, the voice mode, unison and detune. The voice-count
    display is disabled and shows its first frame while the mode is not Poly and unison is off, since
    the count then has no effect. Message thread. */
class VoicingPanel : public juce::Component, public ActiveLayerManager::LayerListener
{
public:
    explicit VoicingPanel (Parameters& parameters);
    ~VoicingPanel() override;

    void resized() override;
    void activeLayerChanged (int layer) override;

private:
    Parameters& parameters;

public:
    components::Slider glide;
    components::IncButton glideMode;
    components::SegmentDisplay voiceCount;
    components::ToggleButton poly;
    components::ToggleButton mono;
    components::ToggleButton legato;
    components::ToggleButton unison;
    components::Slider detune;

private:
    void attachParameterListeners();
    void onPolyModeChanged (float value);
    void onUnisonChanged (float value);
    void updateControlStates();

    int polyMode = 0;
    bool unisonOn = false;
    halvane::AsyncAudioParameterListener polyModeListener;
    halvane::AsyncAudioParameterListener unisonListener;
};
} // namespace osmira::panels
