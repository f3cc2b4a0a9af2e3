#pragma once

#include "synth/Arp.h"
#include "synth/Chords.h"
#include "synth/VoiceSettings.h"
#include "utils/Enums.h"

#include <array>
#include <atomic>

namespace osmira
{
class Parameters;
class ParameterBase;
class XmoddedParameterPoly;
} // namespace osmira

namespace osmira::synth
{
/** What a layer and its voices read of the parameter model, found once by id for the layer at
    construction (message thread) and read per block on the audio thread without any lookup. */
class LayerParameters
{
public:
    LayerParameters (Parameters& parameters, Enums::Layer layer);

    /** Audio thread, after the change queue was drained: this voice's values of the layer's
        cross-modulated parameters and the block values of the ordinary ones. */
    void fillVoiceSettings (VoiceSettings& settings, int voiceIndex) const noexcept;

    /** Audio thread, once per sub-block. */
    midi::Arp::Settings getArpSettings() const noexcept;
    midi::Chords::Settings getChordsSettings() const noexcept;

    /** "ControlsVintage", 0 .. 1. */
    float getVintageAmount() const noexcept;
    /** Stack (2) and Split (3) give each layer its own Vintage set. */
    bool isStackOrSplit() const noexcept;
    /** "ChordsPosition" approximately 0: the chord generator runs before the arpeggiator. */
    bool isChordsBeforeArp() const noexcept;

    /** The raw values the layer's per-block watchers poll (any thread reads them atomically). */
    const std::atomic<float>* getRawValue (const juce::String& baseId) const;

    /** The global "GlobalRel" switch's raw value, which each voice reads at its release. */
    const std::atomic<float>* getGlobalReleaseValue() const noexcept { return globalRelease; }

private:
    const ParameterBase* find (const juce::String& id) const;
    static float valueOf (const ParameterBase* parameter, float fallback) noexcept;

    Parameters& parameters;
    const Enums::Layer layer;

    std::array<const XmoddedParameterPoly*, VoiceSettings::perVoiceBindings.size()> perVoice {};
    std::array<const ParameterBase*, VoiceSettings::perVoiceBindings.size()> perVoiceBlock {};
    std::array<const ParameterBase*, VoiceSettings::perBlockBindings.size()> perBlock {};
    const ParameterBase* layerPan = nullptr;

    const ParameterBase *layerMode = nullptr, *vintage = nullptr;
    const ParameterBase *arpEnable = nullptr, *arpRate = nullptr, *arpOctave = nullptr, *arpGateLength = nullptr,
                        *arpSwing = nullptr, *arpMode = nullptr, *arpPattern = nullptr, *arpChance = nullptr;
    const ParameterBase *chordsEnable = nullptr, *chordsMode = nullptr, *chordsStrum = nullptr,
                        *chordsPosition = nullptr;
    const std::atomic<float>* globalRelease = nullptr;
};
} // namespace osmira::synth
