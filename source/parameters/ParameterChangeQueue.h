#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace osmira
{
class Parameters;
class ParameterBase;

/** The queue of changed parameters between every thread that changes a parameter and the audio thread.

    Producers (host automation, editor, MIDI mapping, voice callbacks, the audio thread itself) mark a
    parameter by index; a per-parameter pending flag keeps each parameter in the ring at most once, so
    the ring (one slot per parameter, rounded up to a power of two) never overflows. Producers claim
    slots with a compare-and-swap and never wait for each other or for the consumer; the single
    consumer on the audio thread takes no lock either. A slot a producer has claimed but not yet filled
    simply ends the current drain; the parameter is visited by the next one.
*/
class ParameterChangeQueue
{
public:
    ParameterChangeQueue();
    ~ParameterChangeQueue();

    /** Sizes the queue for these parameters (in registration order), registers each with owner and
        this queue and queues every one once, so the first drain gives all their block values.
        Message thread, while no drain runs. Null entries are allowed and skipped. */
    void setParameters (std::vector<ParameterBase*> parametersToUse, Parameters* owner);

    /** Queues the parameter at index unless it is queued already. Returns false only for an index
        that names no parameter. Any thread; lock-free and allocation-free. */
    bool markChanged (size_t index) noexcept;

    /** The drain: visits the entries queued when it starts, clearing each one's pending flag before
        calling its updateForBlock (numSamples), so a parameter that re-marks itself there is handled by
        the next drain. Audio thread only (single consumer). */
    void processChangedParameters (int numSamples) noexcept;

    size_t getNumParameters() const noexcept { return parameters.size(); }
    bool isQueued (size_t index) const noexcept;

    /** Parameters marked but not yet drained. Any thread (a snapshot). */
    size_t getNumQueued() const noexcept;
private:
    struct Slot
    {
        std::atomic<uint64_t> sequence { 0 };
        uint32_t index = 0;
    };

    bool push (uint32_t index) noexcept;

    std::vector<ParameterBase*> parameters;
    std::unique_ptr<std::atomic<int32_t>[]> pendingFlags;
    std::unique_ptr<Slot[]> slots;
    uint64_t mask = 0;

    alignas (64) std::atomic<uint64_t> writePos { 0 };
    alignas (64) std::atomic<uint64_t> readPos { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeQueue)
};
} // namespace osmira
