#include "synth/VoiceModeSwitchLink.h"

#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "parameters/Parameters.h"

namespace osmira::synth
{
namespace
{
    constexpr int polyMode = 0;
    constexpr float legatoMode = 2.0f;

    void setAsCompleteGesture (juce::RangedAudioParameter& parameter, float plainValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        parameter.endChangeGesture();
    }
} // namespace

VoiceModeSwitchLink::VoiceModeSwitchLink (Parameters& parameters, Enums::Layer layer)
{
    voiceMode = parameters.getParameter ("ControlsPolyMode", (int) layer);
    unison = parameters.getParameter ("ControlsUnison", (int) layer);
    if (voiceMode == nullptr || unison == nullptr)
        return;

    voiceMode->addListener (&voiceModeWatcher);
    unison->addListener (&unisonWatcher);
}

VoiceModeSwitchLink::~VoiceModeSwitchLink()
{
    if (voiceMode != nullptr && unison != nullptr)
    {
        voiceMode->removeListener (&voiceModeWatcher);
        unison->removeListener (&unisonWatcher);
    }
    cancelPendingUpdate();
}

void VoiceModeSwitchLink::Watcher::parameterValueChanged (int, float)
{
    // A patch or host state sets both switches itself: what was moved before it no longer counts.
    if (halvane::ptb::PatchManager::isSettingParameterFromPatch())
    {
        link.forgetMoves();
        return;
    }

    moved = true;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        link.cancelPendingUpdate();
        link.handleAsyncUpdate();
    }
    else
    {
        link.triggerAsyncUpdate();
    }
}

void VoiceModeSwitchLink::handleAsyncUpdate()
{
    // The link's own moves answer nothing.
    if (applying)
        return;

    const auto modeMoved = voiceModeMoved.exchange (false);
    const auto unisonWasMoved = unisonMoved.exchange (false);
    const auto poly = (int) voiceMode->convertFrom0to1 (voiceMode->getValue()) == polyMode;
    const auto unisonOn = unison->getValue() > 0.5f;

    if (! poly || ! unisonOn)
        return;

    const juce::ScopedValueSetter<bool> answering (applying, true);

    if (modeMoved)
        setAsCompleteGesture (*unison, 0.0f);
    else if (unisonWasMoved)
        setAsCompleteGesture (*voiceMode, legatoMode);
}
} // namespace osmira::synth
