#pragma once

#include <juce_dsp/juce_dsp.h>

/** Base of the send effects Delay and Reverb: the block is replaced by the wet signal and then
    dry + level x wet is formed, the level gliding over 0.05 s. Everything but construction runs on the
    audio thread inside the layer's block. */
class AuxFxBase
{
public:
    AuxFxBase();
    virtual ~AuxFxBase() = default;

    /** Prepares the level gain (current gain jumps to its target) and sizes the dry work buffer. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec);

    /** The level gain jumps to its target and the work buffer is cleared; derived effects extend it. */
    virtual void reset();

    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }
    bool isBypassed() const noexcept { return bypassed; }

    /** The level as last seen. */
    float getLevel() const noexcept { return level; }

    /** The level gain's target (0 while switched off); reached over 0.05 s. */
    void setLevelTarget (float target) noexcept { levelGain.setGainLinear (target); }
    bool isLevelRamping() const noexcept { return levelGain.isSmoothing(); }

protected:
    /** Copies the block's channels into the work buffer. */
    void storeDry (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Block (holding the wet signal) x ramped level, plus the stored dry signal. */
    void mixWithDry (const juce::dsp::ProcessContextReplacing<float>& context);

    juce::dsp::Gain<float> levelGain;
    juce::AudioBuffer<float> workBuffer;
    float level = 0.0f;
    bool bypassed = false;
};
