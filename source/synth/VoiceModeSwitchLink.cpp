#include "synth/VoiceModeSwitchLink.h"

#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "parameters/Parameters.h"

namespace osmira::synth
{
namespace
{
    constexpr int polyMode = 0;
    constexpr float legatoMode = 2.0f;
} // namespace

VoiceModeSwitchLink::VoiceModeSwitchLink (Parameters& parameters, Enums::Layer layer)
{
    auto* modeParameter = parameters.getParameter ("ControlsPolyMode", (int) layer);
    auto* unisonParameter = parameters.getParameter ("ControlsUnison", (int) layer);
    if (modeParameter == nullptr || unisonParameter == nullptr)
        return;

    // A patch or host state sets both switches itself: its values are kept as they are.
    using halvane::ptb::PatchManager;

    voiceMode = std::make_unique<juce::ParameterAttachment> (*modeParameter, [this, unisonParameter] (float mode)
    {
        if (PatchManager::isSettingParameterFromPatch())
            return;

        if ((int) mode == polyMode && unisonParameter->getValue() > 0.5f)
            unison->setValueAsCompleteGesture (0.0f);
    });

    unison = std::make_unique<juce::ParameterAttachment> (*unisonParameter, [this, modeParameter] (float on)
    {
        if (PatchManager::isSettingParameterFromPatch())
            return;

        if (on > 0.5f && (int) modeParameter->convertFrom0to1 (modeParameter->getValue()) == polyMode)
            voiceMode->setValueAsCompleteGesture (legatoMode);
    });
}
} // namespace osmira::synth
