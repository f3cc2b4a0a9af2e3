#include "synth/VoiceModeSwitchLink.h"

#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "parameters/Parameters.h"

namespace osmira::synth
{
namespace
{
    constexpr int polyMode = 0;
    constexpr float legatoMode = 2.0f;

    void setAsCompleteGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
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

void VoiceModeSwitchLink::Watcher::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Hosts open no gestures on the instrument's parameters: only its own controls do, on this thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        editing = gestureIsStarting;
}

void VoiceModeSwitchLink::Watcher::parameterValueChanged (int, float)
{
    // A patch or host state sets both switches itself: what was moved before it no longer counts.
    if (halvane::ptb::PatchManager::isSettingParameterFromPatch())
    {
        link.forgetMoves();
        return;
    }

    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // The link's own answers and what it tells the host move nothing.
    if (onMessageThread && link.applying)
        return;

    moved = true;

    if (onMessageThread)
        link.answer (editing ? HostHears::withTheAnswer : HostHears::afterTheCallReturns);
    else
        link.triggerAsyncUpdate();
}

void VoiceModeSwitchLink::handleAsyncUpdate()
{
    // Runs from the message loop, never inside a host's call: everything done here reaches the host.
    answer (HostHears::withTheAnswer);

    if (voiceModeToTell.exchange (false))
        tellHost (*voiceMode);
    if (unisonToTell.exchange (false))
        tellHost (*unison);
}

void VoiceModeSwitchLink::answer (HostHears when)
{
    if (applying)
        return;

    const auto modeMoved = voiceModeMoved.exchange (false);
    const auto unisonWasMoved = unisonMoved.exchange (false);
    const auto poly = (int) voiceMode->convertFrom0to1 (voiceMode->getValue()) == polyMode;
    const auto unisonOn = unison->getValue() > 0.5f;

    if (! poly || ! unisonOn || ! (modeMoved || unisonWasMoved))
        return;

    auto& answered = modeMoved ? *unison : *voiceMode;
    const auto value = modeMoved ? 0.0f : voiceMode->convertTo0to1 (legatoMode);
    const juce::ScopedValueSetter<bool> answering (applying, true);

    if (when == HostHears::withTheAnswer)
    {
        setAsCompleteGesture (answered, value);
        return;
    }

    // No gesture now: inside a host's call its ends would reach the host without the value between them.
    answered.setValueNotifyingHost (value);
    (&answered == unison ? unisonToTell : voiceModeToTell) = true;
    triggerAsyncUpdate();
}

void VoiceModeSwitchLink::tellHost (juce::RangedAudioParameter& parameter)
{
    // The value it holds now: a later move or the other switch's answer may have changed it since.
    const juce::ScopedValueSetter<bool> telling (applying, true);
    setAsCompleteGesture (parameter, parameter.getValue());
}
} // namespace osmira::synth
