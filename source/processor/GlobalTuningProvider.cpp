/*
 * Keeps a tuning frequency and a tone switch together in one atomic 64-bit word and passes changes
 * on to registered listeners. Setters store the new word, then raise a flag; the audio thread
 * later takes the flag and delivers whatever the word holds by then, so several changes between
 * two blocks arrive as one.
 */
#include "GlobalTuningProvider.h"

#include <cmath>
#include <cstring>

// The float's bits fill the low 32 bits and the switch is bit 32: 440 Hz with the tone on gives
// 0x143DC0000.
std::uint64_t GlobalTuningProvider::TuningState::pack() const noexcept
{
    std::uint32_t frequencyBits = 0;
    std::memcpy (&frequencyBits, &frequency, sizeof (frequencyBits));
    return (std::uint64_t) frequencyBits | ((std::uint64_t) (referenceToneOn ? 1 : 0) << 32);
}

GlobalTuningProvider::TuningState GlobalTuningProvider::TuningState::unpack (std::uint64_t bits) noexcept
{
    TuningState result;
    const auto frequencyBits = (std::uint32_t) (bits & 0xffffffffu);
    std::memcpy (&result.frequency, &frequencyBits, sizeof (frequencyBits));
    result.referenceToneOn = ((bits >> 32) & 1u) != 0;
    return result;
}

void GlobalTuningProvider::setTuning (float frequencyHz)
{
    if (! std::isfinite (frequencyHz))
        return;

    // Clamping comes before the comparison, so asking for 700 while at 600 raises no change.
    frequencyHz = juce::jlimit (minFrequency, maxFrequency, frequencyHz);
    auto current = getState();

    if (juce::approximatelyEqual (frequencyHz, current.frequency))
        return;

    current.frequency = frequencyHz;
    // The state is stored before the flag is raised, so a thread that takes the flag reads the new
    // value.
    state.store (current.pack());
    changed.exchange (1);
}

void GlobalTuningProvider::setReferenceToneOn (bool shouldBeOn)
{
    auto current = getState();

    if (current.referenceToneOn == shouldBeOn)
        return;

    current.referenceToneOn = shouldBeOn;
    state.store (current.pack());
    changed.exchange (1);
}

void GlobalTuningProvider::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);

    if (! listeners.contains (listener))
    {
        ++listener->registrationCount;
        listeners.add (listener);
    }

    listener->lastState.store (state.load());
}

void GlobalTuningProvider::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    const auto index = listeners.indexOf (listener);

    if (index < 0)
        return;

    --listener->registrationCount;
    listeners.remove (index);

    // Stepping back keeps the loop in deliverTo from skipping an entry: if the listener at 1
    // removes itself, the index drops to 0 and the loop's increment returns to 1, now the next
    // listener. Outside a delivery the index is -1 and stays so.
    if (index <= deliveryIndex)
        --deliveryIndex;
}

bool GlobalTuningProvider::deliverPendingChange()
{
    // A plain read first: an exchange is a locked instruction, and almost every block has no change.
    if (changed.load (std::memory_order_relaxed) == 0 || changed.exchange (0) == 0)
        return false;

    const juce::ScopedTryLock lock (listenerLock);

    if (! lock.isLocked())
    {
        // The exchange above already cleared the flag, so it is raised again for a later block.
        changed.store (1);
        return false;
    }

    deliverTo (getState());
    return true;
}

void GlobalTuningProvider::callListeners()
{
    const juce::ScopedLock lock (listenerLock);
    deliverTo (getState());
}

void GlobalTuningProvider::deliverTo (const TuningState& current)
{
    const auto packed = current.pack();

    for (deliveryIndex = 0; deliveryIndex < listeners.size(); ++deliveryIndex)
    {
        auto* listener = listeners.getUnchecked (deliveryIndex);
        // Updated before the callback, so getLastState already agrees with the argument inside
        // tuningChanged.
        listener->lastState.exchange (packed);
        listener->tuningChanged (current);
    }

    deliveryIndex = -1;
}
