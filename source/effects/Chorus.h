#pragma once

#include "effects/ChorusIntReference.h"
#include "effects/MasterFxBase.h"
#include "effects/ParameterBinding.h"

#include <memory>
#include <vector>

namespace osmira::dsp
{
/** Slot effect 1: a stereo bucket-brigade-style chorus run at twice the sample rate. Taps sweep as
    triangles around 9.5 ms; four modes choose the tap structure, filters and cross-mix. It blends wet and
    dry itself, so its slot mix stays 1. Construction and prepare on the message thread; the rest on the
    audio thread inside the layer's block. */
class Chorus : public MasterFxBase
{
public:
    explicit Chorus (EffectParameterSource& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the work buffers, the oversampler and the engine, then re-applies every setting (the wet
        signal fades in again over 0.1 s). */
    void reset() override;

    const ChorusIntReference& getEngine() const noexcept { return engine; }

    /** Latency of the two-times oversampler round trip, in samples. */
    float getLatencySamples() const noexcept { return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f; }

private:
    void applyAll();

    ChorusIntReference engine;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::vector<float> interleavedIn, interleavedOut;
    int maximumBlockSize = 0;
    ParameterBinding depth, mode, rate, mixBinding;
};
} // namespace osmira::dsp
