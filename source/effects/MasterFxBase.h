#pragma once

#include <juce_dsp/juce_dsp.h>

namespace osmira::dsp
{
/** Base of the six selectable slot effects: the dry/wet mixer through which a slot fades its effect in
    and out (linear rule, 0.05 s glides), the effect's stored mix and its bypass flag. Everything but
    construction runs on the audio thread inside the layer's block. */
class MasterFxBase
{
public:
    MasterFxBase();
    virtual ~MasterFxBase() = default;

    /** Stores the sample rate and prepares the mixer (dry buffer, gains jump to their targets). */
    virtual void prepare (const juce::dsp::ProcessSpec& spec);

    /** Processes one block in place (called by the slot dispatch every block while the type is selected). */
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context) = 0;

    /** Restores the state a layer reset clears (each effect says which). */
    virtual void reset() {}

    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }
    bool isBypassed() const noexcept { return bypassed; }

    /** The effect's own mix as last seen (1 for effects that blend internally). */
    float getMix() const noexcept { return mix; }

    /** Sets the mixer's wet proportion (clamped to 0..1); a changed proportion starts a 0.05 s glide. */
    void setWetProportion (float proportion);
    float getWetProportion() const noexcept { return wetProportion; }

    /** True when neither the dry nor the wet gain is still gliding. */
    bool isMixerSettled() const noexcept { return rampSamplesLeft <= 0; }

protected:
    /** Stores a new mix and, unless bypassed, makes it the wet proportion. */
    void setMix (float newMix);

    void pushDrySamples (const juce::dsp::AudioBlock<float>& block);
    void mixWetSamples (juce::dsp::AudioBlock<float>& block);

    double sampleRate = 44100.0;

private:
    float mix = 0.0f;
    bool bypassed = true;
    juce::dsp::DryWetMixer<float> mixer { 0 };
    float wetProportion = 0.0f;
    int mixerRampLength = 0;
    int rampSamplesLeft = 0;
};
} // namespace osmira::dsp
