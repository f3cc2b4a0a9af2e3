#pragma once

#include "effects/MasterFxBase.h"
#include "effects/Oversampler4x.h"
#include "effects/ParameterBinding.h"

#include <atomic>
#include <vector>

namespace osmira::dsp
{
/** Slot effect 3: drives the signal into one of four waveshapers at four times the sample rate, softens
    the result with a two-stage tone low-pass, takes out the offset the shapers give an asymmetric wave
    (a pulse, a resonant filter's output) and blends it with the dry signal by its mix. Construction
    on the message thread; the rest on the audio thread inside the layer's block. */
class Distortion : public MasterFxBase
{
public:
    enum class Type
    {
        soft = 0,
        hard = 1,
        exponential = 2,
        harmonic = 3
    };

    explicit Distortion (EffectParameterSource& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the oversampling filters and re-applies every setting with its current value. */
    void reset() override;

    /** The waveshaper's curve for one of the four types (shared by the effect and its tests). */
    static float shape (Type type, float x) noexcept;

    /** The tone low-pass coefficient of one stage for a tone setting 0..1 at a sample rate. */
    static float toneCoefficient (float tone, double sampleRate) noexcept;

    /** The corner of the one-pole high-pass that removes the shaped signal's offset: low enough to
        leave a 50 Hz wave's shape as it is (its flat tops tilt by under 0.2 %). */
    static constexpr double offsetCornerHz = 2.0;

private:
    struct ToneStage
    {
        float state = 0.0f;
        float coefficient = 0.0f;
    };

    struct OffsetBlocker
    {
        float previousInput = 0.0f;
        float state = 0.0f;
    };

    void applyTone (float tone);
    void fillDrive (float drive);

    std::array<Oversampler4x, 2> oversamplers;
    std::vector<std::array<ToneStage, 2>> toneStages;
    std::vector<OffsetBlocker> offsetBlockers;
    float offsetPole = 1.0f;
    juce::AudioBuffer<float> driveBuffer;
    std::atomic<int> shaperType { (int) Type::soft };
    float toneSetting = 0.5f;
    ParameterBinding drive, type, tone, mixBinding;
};
} // namespace osmira::dsp
