/*
 * Carries parameter indices from the threads that change parameters to the audio thread, through a
 * ring whose slots each hold a sequence number. markChanged sets the parameter's pending flag and
 * pushes its index; processChangedParameters frees the slot, clears the flag and then updates the
 * parameter. The sequence tells both sides whose turn a slot is, so neither needs a lock.
 * setParameters replaces all of this storage, so it must not overlap with marking or draining.
 */
#include "parameters/ParameterChangeQueue.h"

#include "parameters/ParameterBase.h"

namespace osmira
{
ParameterChangeQueue::ParameterChangeQueue()
{
    // Leaves a valid empty ring of two slots, so a drain before the real setup finds nothing to
    // do.
    setParameters ({}, nullptr);
}

ParameterChangeQueue::~ParameterChangeQueue() = default;

void ParameterChangeQueue::setParameters (std::vector<ParameterBase*> parametersToUse, Parameters* owner)
{
    parameters = std::move (parametersToUse);

    const auto count = parameters.size();
    pendingFlags = std::make_unique<std::atomic<int32_t>[]> (count == 0 ? 1 : count);
    for (size_t i = 0; i < count; ++i)
        pendingFlags[i].store (0);

    // One slot more than parameters, rounded up to a power of two so positions wrap by masking.
    uint64_t capacity = 2;
    // Four parameters need 5 slots and get 8, which makes the mask 7.
    while (capacity < count + 1)
        capacity <<= 1;

    slots = std::make_unique<Slot[]> (capacity);
    // A sequence equal to the position means the slot is free for the producer of that position.
    for (uint64_t i = 0; i < capacity; ++i)
        slots[i].sequence.store (i);

    mask = capacity - 1;
    writePos.store (0);
    readPos.store (0);

    for (size_t i = 0; i < count; ++i)
    {
        if (parameters[i] != nullptr)
        {
            parameters[i]->registerWith (owner, *this, i);
            markChanged (i);
        }
    }
}

bool ParameterChangeQueue::markChanged (size_t index) noexcept
{
    if (index >= parameters.size())
        return false;

    // Only the thread that turns the flag from 0 to 1 goes on to push.
    if (pendingFlags[index].exchange (1, std::memory_order_acq_rel) != 0)
        return true; // already queued: the pending update will read the newest value

    if (push (static_cast<uint32_t> (index)))
        return true;

    // Cannot happen while each parameter holds at most one slot; never leave the flag stuck.
    jassertfalse;
    pendingFlags[index].store (0, std::memory_order_release);
    return false;
}

bool ParameterChangeQueue::push (uint32_t index) noexcept
{
    auto position = writePos.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position & mask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        // Signed, so a slot still holding an entry from the previous lap gives a negative number,
        // not a huge one.
        const auto difference = static_cast<int64_t> (sequence - position);

        if (difference == 0)
        {
            // On failure the exchange reloads position, and the loop tries again from there.
            if (writePos.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                slot.index = index;
                // Published after the index is written, so a consumer that reads position + 1 here
                // also sees that index.
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // full
        }
        else
        {
            position = writePos.load (std::memory_order_relaxed);
        }
    }
}

void ParameterChangeQueue::processChangedParameters (int numSamples) noexcept
{
    auto position = readPos.load (std::memory_order_relaxed);
    // Fixed before the loop, so a ramping parameter that marks itself again cannot keep this drain
    // running.
    const auto count = writePos.load (std::memory_order_acquire) - position;

    for (uint64_t i = 0; i < count; ++i, ++position)
    {
        auto& slot = slots[position & mask];

        if (slot.sequence.load (std::memory_order_acquire) != position + 1)
            break; // claimed but not filled yet: the next drain takes it

        const auto index = slot.index;
        // Frees the slot for its next lap: with mask 7, position 3 stores 11, and 11 & 7 is slot 3
        // again.
        slot.sequence.store (position + mask + 1, std::memory_order_release);
        readPos.store (position + 1, std::memory_order_relaxed);

        // Cleared after the slot is freed, so a new mark finds room, and before the update, so a
        // change arriving during it is queued again.
        pendingFlags[index].exchange (0, std::memory_order_acq_rel);

        if (index < parameters.size() && parameters[index] != nullptr)
        {
            parameters[index]->updateForBlock (numSamples);
            parameters[index]->blockValueUpdated();
        }
    }
}

bool ParameterChangeQueue::isQueued (size_t index) const noexcept
{
    return index < parameters.size() && pendingFlags[index].load() != 0;
}

size_t ParameterChangeQueue::getNumQueued() const noexcept
{
    const auto read = readPos.load();
    const auto written = writePos.load();
    return written > read ? static_cast<size_t> (written - read) : 0;
}
} // namespace osmira
