/*
 * Ties a parameter to its place in a change queue, so that marking it needs no lookup.
 */
#include "parameters/ParameterBase.h"

#include "parameters/ParameterChangeQueue.h"

namespace osmira
{
void ParameterBase::markChanged()
{
    if (auto* queue = changeQueue.load (std::memory_order_acquire))
        queue->markChanged (queueIndex);
}

void ParameterBase::registerWith (Parameters* newOwner, ParameterChangeQueue& queue, size_t newQueueIndex) noexcept
{
    queueIndex = newQueueIndex;
    owner.store (newOwner);
    // Stored last, with release: a thread that sees the queue in markChanged also sees the index
    // and owner.
    changeQueue.store (&queue, std::memory_order_release);
}
} // namespace osmira
