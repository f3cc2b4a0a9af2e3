#pragma once

#include "effects/LinearRamp.h"
#include "effects/MasterFxBase.h"
#include "effects/ParameterBinding.h"

namespace osmira::dsp
{
/** Slot effect 6: a downward compressor (the framework's peak detector and hard-knee gain computer) with
    make-up gain and a dry/wet mix; threshold, ratio and make-up glide over 1 ms. Construction on the
    message thread; the rest on the audio thread inside the layer's block. */
class Compressor : public MasterFxBase
{
public:
    explicit Compressor (EffectParameterSource& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the envelope states. */
    void reset() override;

private:
    void updateParameters();

    juce::dsp::Compressor<float> compressor;
    LinearRamp threshold, ratio, makeUp;
    float appliedThreshold = 0.0f, appliedRatio = 1.0f, appliedAttack = 1.0f, appliedRelease = 100.0f;
    ParameterBinding attack, release, ratioBinding, thresholdBinding, gain, mixBinding;
};
} // namespace osmira::dsp
