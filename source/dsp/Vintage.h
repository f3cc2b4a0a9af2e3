#pragma once

#include <juce_core/juce_core.h>

namespace osmira::dsp
{
/** A layer's per-voice "Vintage" variance: fixed per-voice offsets for tuning, cutoff, envelope amount,
    envelope times and sustain, scaled by one amount so the ten voices differ like an ageing analogue
    instrument's. Voice 0 never deviates.

    Audio thread only: the layer sets the amount and layer-mode flag once per block, before the
    voices render; oscillators, filters and envelopes read the variances. */
class Vintage
{
public:
    /** What the variance is applied to; the value is the index of its scale in the constant table. */
    enum Kind
    {
        oscillator1Pitch = 0,
        oscillator2Pitch = 1,
        filterEnvelopeAmount = 3,
        filterEnvelope = 4,
        amplifierEnvelope = 5,
        polyModLeak = 6
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The amount or the offset set changed: recompute coefficients that depend on variances. */
        virtual void vintageChanged() = 0;
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** amount is the "ControlsVintage" value 0 .. 1; stackOrSplit selects the second offset set (layer
        mode Stack or Split). Listeners hear of a change of either. */
    void update (float amount, bool stackOrSplit);

    float getAmount() const noexcept { return amount; }
    bool isStackOrSplit() const noexcept { return stackOrSplit; }

    /** The variance of one kind for a voice (semitones for pitches, control units otherwise). */
    float getVariance (int kind, int voiceIndex) const noexcept;

    /** The cutoff-control variance, which stays 0 below an amount of 42 / 127. */
    float getVariance2 (int voiceIndex) const noexcept;

private:
    float getOffset (int voiceIndex) const noexcept;

    juce::ListenerList<Listener> listeners;
    float amount = 0.0f; // 0 .. 127
    bool stackOrSplit = false;
};
} // namespace osmira::dsp
