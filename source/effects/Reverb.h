#pragma once

#include "HV_Shared_Lib/utils/ValueTreeListener.h"
#include "effects/AuxFxBase.h"
#include "effects/ParameterBinding.h"
#include "effects/ReverbCore.h"

#include <array>
#include <atomic>

namespace osmira::dsp
{
/** The last send effect of a layer's chain: a feedback-delay-network reverb whose wet signal, scaled by
    the level, is added to the dry one. Follows the instance setting "reverbPreset" and then applies one of
    five built-in presets to the shared reverb parameters. Construction, presets and the preset listener
    on the message thread (the thread that changes the instance settings); prepare and reset as the
    layer is prepared and reset; process on the audio thread. */
class Reverb : public AuxFxBase
{
public:
    static constexpr int numPresets = 5;

    explicit Reverb (EffectParameterSource& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;

    /** Called by the chain every block, switched on or off (a finished fade-out returns at once). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Message thread: sets the seven reverb parameters of preset 0..4 (Slapback, Small, Medium, Large,
        Huge); other indices are ignored. */
    void applyPreset (int index);

    /** Any thread: while set (around a host-state restore), a changed "reverbPreset" applies nothing. */
    void setLoading (bool isLoading) noexcept { loading = isLoading; }
    bool isLoading() const noexcept { return loading; }

    /** The parsed preset (root "savedParams" with seven "PARAM" children), for inspection. */
    const juce::ValueTree& getPreset (int index) const { return presets[(size_t) index]; }

private:
    EffectParameterSource& parameters;
    ReverbCore core;
    ParameterBinding preDelay, size, modulationFrequency, modulationDepth, decay, filter, levelBinding;
    std::array<juce::ValueTree, numPresets> presets;
    halvane::ValueTreeListener presetListener;
    std::atomic<bool> loading { false };
    float sampleRate = 44100.0f;
};
} // namespace osmira::dsp
