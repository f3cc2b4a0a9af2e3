#pragma once

#include "utils/Enums.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace osmira
{
class Parameters;
}

namespace osmira::synth
{
/** Keeps a layer's "ControlsPolyMode" and "ControlsUnison" apart on the parameter side: choosing Poly
    turns unison off, and turning unison on in Poly chooses Legato, each as one complete gesture so that
    hosts record it like a user edit. Values set by a patch or a host state are left as they are, so
    a restore is exact. The layer's engine applies the same rule on its own. Message thread. */
class VoiceModeSwitchLink
{
public:
    VoiceModeSwitchLink (Parameters& parameters, Enums::Layer layer);

private:
    std::unique_ptr<juce::ParameterAttachment> voiceMode, unison;
};
} // namespace osmira::synth
