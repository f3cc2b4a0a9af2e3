#include "effects/Distortion.h"

#include <cmath>
#include <numbers>
#include <type_traits>

namespace osmira::dsp
{
Distortion::Distortion (EffectParameterSource& parameters)
{
    drive.bind (parameters, "DistDrive");
    type.bind (parameters, "DistType", ParameterBinding::Kind::integer);
    tone.bind (parameters, "DistTone");
    mixBinding.bind (parameters, "DistMix");

    drive.onChange = [this] (float v) { fillDrive (std::pow (v, 1.6f)); };
    type.onChange = [this] (float v)
    {
        const auto index = (int) v;
        if (index >= 0 && index <= (int) Type::harmonic)
            shaperType = index;
    };
    tone.onChange = [this] (float v) { applyTone (v); };
    mixBinding.onChange = [this] (float v) { setMix (v); };
    reset();
}

float Distortion::shape (Type shaper, float x) noexcept
{
    switch (shaper)
    {
        case Type::soft:
            if (x < -1.0f)
                return -0.666666f;
            if (x > 1.0f)
                return 0.666666f;
            return x - x * x * x * 0.333333f;
        case Type::hard:
            return std::clamp (x, -1.0f, 1.0f);
        case Type::exponential:
            return x > 0.0f ? 1.0f - std::exp (-x) : std::exp (x) - 1.0f;
        case Type::harmonic:
        {
            // Arches of a sine: rises to +-1 at |x| = pi/4, back to 0 at pi/2, and repeats.
            const auto sign = x < 0.0f ? -1.0f : 1.0f;
            return sign * std::sin (std::fmod (2.0f * std::abs (x), std::numbers::pi_v<float>));
        }
    }
    return x;
}

float Distortion::toneCoefficient (float toneValue, double rate) noexcept
{
    // Cutoff label 200 Hz .. 20 kHz, rising with the fourth power of the setting. The one-pole stage's
    // coefficient is the exponential form of pi fc / fs: identical at low settings (corner near fc / 2),
    // but it stays inside 0..1 at any rate, so it neither boosts near Nyquist nor runs away.
    const auto t = toneValue * toneValue;
    const auto cutoff = 200.0 + 19800.0 * t * t;
    return (float) (1.0 - std::exp (-std::numbers::pi * cutoff / rate));
}

void Distortion::applyTone (float v)
{
    toneSetting = v;
    const auto coefficient = toneCoefficient (v, sampleRate);
    for (auto& pair : toneStages)
        for (auto& stage : pair)
            stage.coefficient = coefficient;
}

void Distortion::fillDrive (float value)
{
    for (int channel = 0; channel < driveBuffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (driveBuffer.getWritePointer (channel), value, driveBuffer.getNumSamples());
}

void Distortion::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    for (auto& oversampler : oversamplers)
        oversampler.prepare (spec.sampleRate);
    toneStages.assign (spec.numChannels, {});
    offsetBlockers.assign (spec.numChannels, {});
    offsetPole = (float) std::exp (-2.0 * std::numbers::pi * offsetCornerHz / spec.sampleRate);
    driveBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    reset();
}

void Distortion::reset()
{
    for (auto& oversampler : oversamplers)
        oversampler.reset();
    driveBuffer.clear();
    std::fill (offsetBlockers.begin(), offsetBlockers.end(), OffsetBlocker {});
    drive.apply();
    type.apply();
    tone.apply();
    mixBinding.apply();
}

void Distortion::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    drive.update();
    type.update();
    tone.update();
    mixBinding.update();

    if (isBypassed() && isMixerSettled())
        return;

    auto& block = context.getOutputBlock();
    pushDrySamples (block);

    const auto samples = std::min ((int) block.getNumSamples(), driveBuffer.getNumSamples());
    const auto stereo = block.getNumChannels() == 2 && driveBuffer.getNumChannels() >= 2;
    // The shaper's type is chosen once per block, so each oversampled sample runs its curve directly.
    const auto oversample = [&] (auto curve)
    {
        const auto shape = [] (float x) { return Distortion::shape (decltype (curve)::value, x); };
        if (stereo) // both channels' oversampling filters side by side: the same result in half the time
        {
            Oversampler4x::processPair (oversamplers[0], oversamplers[1], block.getChannelPointer (0), block.getChannelPointer (1),
                                        driveBuffer.getReadPointer (0), driveBuffer.getReadPointer (1), samples, shape);
            return;
        }
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto driveChannel = std::min ((int) channel, driveBuffer.getNumChannels() - 1);
            oversamplers[channel == 0 ? 0 : 1].process (block.getChannelPointer (channel), driveBuffer.getReadPointer (driveChannel),
                                                        samples, shape);
        }
    };
    switch ((Type) shaperType.load())
    {
        case Type::soft: oversample (std::integral_constant<Type, Type::soft> {}); break;
        case Type::hard: oversample (std::integral_constant<Type, Type::hard> {}); break;
        case Type::exponential: oversample (std::integral_constant<Type, Type::exponential> {}); break;
        case Type::harmonic: oversample (std::integral_constant<Type, Type::harmonic> {}); break;
    }

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* data = block.getChannelPointer (channel);
        if (channel < toneStages.size())
        {
            auto& [first, second] = toneStages[channel];
            auto& blocker = offsetBlockers[channel];
            for (int i = 0; i < samples; ++i)
            {
                first.state = (1.0f - first.coefficient) * first.state + first.coefficient * data[i];
                second.state = (1.0f - second.coefficient) * second.state + second.coefficient * first.state;

                // An odd curve still shifts a wave that is not symmetric (a narrow pulse's short peaks
                // are squashed more than its long troughs), so only the changes pass.
                blocker.state = second.state - blocker.previousInput + offsetPole * blocker.state;
                blocker.previousInput = second.state;
                data[i] = blocker.state;
            }
        }
    }

    mixWetSamples (block);
}
} // namespace osmira::dsp
