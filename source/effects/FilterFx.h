#pragma once

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "effects/LinearRamp.h"
#include "effects/MasterFxBase.h"
#include "effects/ParameterBinding.h"

namespace osmira::dsp
{
/** Slot effect 4: a two-pole state-variable filter (low-pass, band-pass, high-pass, notch) with a cutoff
    on an exponential 16 Hz .. 20 kHz scale, resonance and key tracking of the layer's latest note.
    Construction on the message thread; the rest on the audio thread inside the layer's block. */
class FilterFx : public MasterFxBase
{
public:
    enum class Mode
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2,
        notch = 3
    };

    explicit FilterFx (EffectParameterSource& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the filter states. */
    void reset() override;

    /** Audio thread: the layer's latest note-on (key tracking keeps it after release). */
    void setKeyTrackNote (int note) noexcept { keyTrackNote = (float) note; }

    /** Cutoff in Hz for a control value 0..1: 16 x 1250^(c^0.5625645). */
    static float cutoffForControl (float control) noexcept;

    /** The highest cutoff the filter is given at a sample rate (below Nyquist at every rate). */
    static float maximumCutoff (double sampleRate) noexcept { return (float) (0.45 * sampleRate); }

    float getCutoffTarget() const noexcept { return cutoff.getTarget(); }

private:
    void updateSettings();
    void setFilter (int mode, float cutoffHz, float q);

    juce::dsp::StateVariableTPTFilter<float> filter;
    LinearRamp cutoff, resonance;
    float outputGain = 1.0f;
    int lastMode = -1;
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    float keyTrackNote = 0.0f;
    ParameterBinding cutoffBinding, modeBinding, resonanceBinding, keyTrackBinding;
};
} // namespace osmira::dsp
