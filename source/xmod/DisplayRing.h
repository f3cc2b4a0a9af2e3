#pragma once

#include <array>
#include <atomic>

namespace osmira::xmod
{
/** The values a modulator hands to the editor's view: a single-producer (audio thread), single-consumer
    (message thread) ring that is written only while the view has capture switched on. It keeps one slot
    free; a value that finds the ring full is dropped. No allocation, no lock. */
template <int Capacity>
class DisplayRing
{
public:
    static constexpr int capacity = Capacity;

    /** The editor's switch. Message thread. */
    void setCaptureEnabled (bool shouldCapture) noexcept { captureOn.store (shouldCapture, std::memory_order_release); }
    bool isCaptureEnabled() const noexcept { return captureOn.load (std::memory_order_acquire); }

    /** Stores the value when capture is on and the ring has room. Audio thread. */
    void offer (float value) noexcept
    {
        if (! isCaptureEnabled())
            return;

        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = (write + 1) % capacity;

        if (next == readIndex.load (std::memory_order_acquire))
            return;

        slots[(size_t) write] = value;
        writeIndex.store (next, std::memory_order_release);
    }

    /** Takes the oldest value; false when the ring is empty. Message thread. */
    bool pop (float& value) noexcept
    {
        const auto read = readIndex.load (std::memory_order_relaxed);

        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        value = slots[(size_t) read];
        readIndex.store ((read + 1) % capacity, std::memory_order_release);
        return true;
    }

    /** Values waiting to be read (a snapshot). Any thread. */
    int getNumReady() const noexcept
    {
        return (writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire) + capacity) % capacity;
    }

private:
    std::array<float, (size_t) Capacity> slots {};
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    std::atomic<bool> captureOn { false };
};
} // namespace osmira::xmod
