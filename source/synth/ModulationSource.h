#pragma once

#include "parameters/LayerDestinations.h"
#include "parameters/ParameterValueWatcher.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace osmira::synth
{
/** Velocity, release velocity, aftertouch, MPE timbre and MPE pressure of a layer or of one voice,
    smoothed, and summed with the layer's amount parameters into one modulation amount for each of the
    fifteen destinations.

    With MPE off only velocity and aftertouch count; with MPE on velocity, release velocity, timbre
    (through the aftertouch/timbre amounts) and the pressure follower, a peak follower whose rise and
    fall times are "PressureRise" and "PressureFall" in milliseconds.

    Threads: bind and the destructor on the message thread; the MPE flag follows "enableMpe" on the
    message thread (atomic); everything else on the audio thread, after prepare. */
class ModulationSource : private juce::ValueTree::Listener
{
public:
    /** Destination numbers of the amount table. */
    enum Destination
    {
        filterCutoff = 0,
        amplifier = 1,
        amplifierRelease = 2,
        oscillator1Level = 3,
        oscillator2Level = 4,
        noiseLevel = 5,
        filterResonance = 6,
        filterEnvelopeAmount = 7,
        lfoAmount = 8,
        polyModFilterEnvelope = 9,
        polyModOscillator2 = 10,
        lfoFrequency = 11,
        sourceMix = 12,
        oscillator1PulseWidth = 13,
        oscillator2PulseWidth = 14,
        numDestinations = 15
    };

    /** The smoothed sources the owner sets directly. */
    enum Source
    {
        velocity = 0,
        releaseVelocity = 1,
        aftertouch = 2,
        timbre = 3,
        numSmoothedSources = 4
    };

    static constexpr double velocityRampSeconds = 0.0005;
    static constexpr double aftertouchRampSeconds = 0.05;

    /** Unbound: every amount is 0 until bind. */
    ModulationSource();
    ~ModulationSource() override;

    /** Message thread, before playing. The layer's amount table (may be null: no amounts); the instance
        settings whose "enableMpe" the MPE flag follows (read now and on every change); the raw values of
        the layer's "PressureRise" and "PressureFall" (ms, may be null), applied now and whenever they move. */
    void bind (const LayerDestinations* destinations, juce::ValueTree instanceSettings,
               const std::atomic<float>* pressureRise, const std::atomic<float>* pressureFall);

    /** Never concurrent with process: ramp lengths and the follower take the sample rate; every
        smoothed value jumps to its target. */
    void prepare (double sampleRate);

    /** Once per block before the amounts are read: smoothers advance, the rise and fall times are
        polled and the pressure follower runs numSamples steps. */
    void process (int numSamples) noexcept;

    /** The summed amount for one destination from the current (smoothed) source values. */
    float getDestinationAmount (int destination) const noexcept;

    /** Sets a smoothed source at once (current and target) or as a ramp of the source's usual length
        (velocityRampSeconds or aftertouchRampSeconds) to the value. */
    void set (Source source, float value, bool ramp) noexcept;
    /** Moves a smoothed source from its current value to value over seconds along a half cosine, so
        the move starts and ends without a corner (at once before prepare or for a move shorter than
        a sample). A later set() ramps linearly again. */
    void easeTo (Source source, float value, double seconds) noexcept;
    float getCurrent (Source source) const noexcept;
    float getTarget (Source source) const noexcept;

    /** The latest MPE pressure 0 .. 1; restart starts the follower again from silence. */
    void setPressure (float x, bool restart) noexcept;
    float getPressure() const noexcept { return pressure; }
    float getPressureInput() const noexcept { return pressureInput; }

    /** Follower times in milliseconds; below 0.001 ms the follower jumps. */
    void setRiseTime (float milliseconds) noexcept;
    void setFallTime (float milliseconds) noexcept;

    /** Whether an amount table is bound (an unbound source gives no amounts). */
    bool isBound() const noexcept { return destinations != nullptr; }

    bool isMpeEnabled() const noexcept { return mpeEnabled.load (std::memory_order_relaxed); }

private:
    /** A linear ramp, read as it is or eased along a half cosine from where an eased move began. */
    struct Smoothed
    {
        juce::LinearSmoothedValue<float> ramp;
        float easedFrom = 0.0f;
        bool eased = false;

        float getCurrentValue() const noexcept;
        float getTargetValue() const noexcept { return ramp.getTargetValue(); }
        void moveTo (float value, int numSteps) noexcept;
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const LayerDestinations* destinations = nullptr;
    juce::ValueTree settings;
    std::array<Smoothed, numSmoothedSources> smoothed;
    std::unique_ptr<ParameterValueWatcher> riseWatcher, fallWatcher;
    juce::dsp::BallisticsFilter<float> follower;
    float pressureInput = 0.0f, pressure = 0.0f;
    double sampleRate = 44100.0;
    bool prepared = false;
    std::atomic<bool> mpeEnabled { false };

    JUCE_DECLARE_NON_COPYABLE (ModulationSource)
};
} // namespace osmira::synth
