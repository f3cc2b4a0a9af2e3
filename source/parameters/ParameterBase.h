#pragma once

#include "parameters/ParameterSmoother.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace osmira
{
class Parameters;
class ParameterChangeQueue;

/** How the audio thread sees a parameter: it listens to its own parameter, keeps the plain value the
    engine reads for the current block, smooths float parameters and marks the parameter changed in the
    change queue so that each sub-block visits only parameters that changed.

    Change notifications take the parameter's actual stored value, never the requested one, so a value
    rejected by the parameter's lock never reaches the engine.
*/
class ParameterBase : public juce::AudioProcessorParameter::Listener
{
public:
    ParameterBase() = default;
    ~ParameterBase() override = default;

    /** Framework callback on whichever thread changed the parameter: stores atomically and marks. */
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override = 0;
    void parameterGestureChanged (int, bool) override {}

    /** prepareToPlay, for every registered parameter; never concurrent with updateForBlock. */
    virtual void setSampleRate (float rate) = 0;

    /** Audio thread, from the change-queue drain: computes the block value. */
    virtual void updateForBlock (int numSamples) = 0;

    /** Queues the parameter once for the next drain (nothing while unregistered). Any thread, lock-free. */
    virtual void markChanged();

    /** Called once when the Parameters object registers the parameter (message thread, before audio). */
    void registerWith (Parameters* owner, ParameterChangeQueue& queue, size_t queueIndex) noexcept;

    /** The plain value the engine reads for the current sub-block. Audio thread, after the drain. */
    float getBlockValue() const noexcept { return blockValue; }

    /** Moves on at every drain that updated the block value: while it stands still the block value
        is unchanged, so a reader that saw it before may skip comparing values. Audio thread. */
    const std::atomic<std::uint64_t>& getBlockValueVersion() const noexcept { return blockValueVersion; }
    void blockValueUpdated() noexcept
    {
        blockValueVersion.store (blockValueVersion.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        anyBlockValueVersion.fetch_add (1, std::memory_order_relaxed);
    }

    /** Moves on whenever any parameter's block value may have changed, in any instance: a reader of
        many block values that saw this count before may keep what it read. Audio thread. */
    static std::uint64_t getAnyBlockValueVersion() noexcept { return anyBlockValueVersion.load (std::memory_order_relaxed); }

    /** The value the engine reads (Parameters::getModulatedValue): the block value here, a per-voice
        cross-modulated parameter's current voice value there. A virtual call instead of a type test,
        which costs a string comparison per call on the audio thread. Audio thread. */
    virtual float getEngineValue() const noexcept { return blockValue; }

    float getSampleRate() const noexcept { return sampleRate; }
    Parameters* getOwner() const noexcept { return owner.load(); }
    size_t getQueueIndex() const noexcept { return queueIndex; }

    /** Marks the settings of a cross-modulated parameter (its Xlfo and Xadsr sub-parameters). */
    bool isXmodSubParameter() const noexcept { return xmodSubParameter; }
    void setXmodSubParameter (bool isSubParameter) noexcept { xmodSubParameter = isSubParameter; }

    ParameterSmoother& getSmoother() noexcept { return smoother; }
    const ParameterSmoother& getSmoother() const noexcept { return smoother; }

protected:
    float sampleRate = 0.0f;
    float blockValue = 0.0f;
    static inline std::atomic<std::uint64_t> anyBlockValueVersion { 0 };
    std::atomic<float> latestValue { 0.0f };
    std::atomic<Parameters*> owner { nullptr };
    std::atomic<ParameterChangeQueue*> changeQueue { nullptr };
    size_t queueIndex = 0;
    std::atomic<std::uint64_t> blockValueVersion { 0 };
    bool xmodSubParameter = false;
    ParameterSmoother smoother;

private:
    JUCE_DECLARE_NON_COPYABLE (ParameterBase)
};
} // namespace osmira
