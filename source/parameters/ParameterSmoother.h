#pragma once

#include <atomic>

namespace osmira
{
/** Linear smoothing of a float parameter in the normalised domain. Every new target starts a full ramp
    of 0.05 s from wherever the smoothed value stands; with a sample rate of 0 changes are immediate.

    setTarget may be called from any thread; reset runs in prepareToPlay; advance and the readers of
    the ramp state run on the audio thread only.
*/
class ParameterSmoother
{
public:
    static constexpr float rampSeconds = 0.05f;
    static constexpr float defaultSampleRate = 48000.0f;

    /** Starts at value with nothing ramping and a pending target (so the first advance latches it). */
    explicit ParameterSmoother (float initialNormalisedValue = 0.0f) noexcept;

    /** Puts value, target and smoothed value at normalisedValue, nothing ramping, target pending.
        Construction only, before any other thread sees the smoother. */
    void resetTo (float normalisedValue) noexcept;

    /** Publishes a new normalised target. Any thread, lock-free. */
    void setTarget (float normalisedTarget) noexcept;
    float getTarget() const noexcept { return target.load(); }

    /** Sets the ramp length to floor (rate x 0.05) samples (0 for a rate that is not positive and
        finite) and jumps to the present target. prepareToPlay, never during a block. */
    void reset (float sampleRate) noexcept;

    /** Advances by numSamples and returns the smoothed normalised value. Audio thread. */
    float advance (int numSamples) noexcept;

    bool isRamping() const noexcept { return stepsRemaining > 0; }
    float getCurrent() const noexcept { return current; }
    int getRampLength() const noexcept { return rampLength; }
    int getStepsRemaining() const noexcept { return stepsRemaining; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    std::atomic<float> target;
    std::atomic<bool> pending { true };
    float current;
    float latchedTarget;
    float sampleRate = defaultSampleRate;
    int stepsRemaining = 0;
    int rampLength = static_cast<int> (defaultSampleRate * rampSeconds);
    float step = 0.0f;
};
} // namespace osmira
