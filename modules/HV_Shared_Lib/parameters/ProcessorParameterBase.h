#pragma once

#include <atomic>

namespace halvane
{
/** The flags every maker parameter carries, placed after the framework base in each parameter class.
    Reach it from a `juce::RangedAudioParameter` with a dynamic_cast; parameters of other classes have
    neither flag. No virtual functions of its own. */
struct ProcessorParameterBase
{
    /** While locked, setValue ignores every change; patch loading and asynchronous listeners skip the
        parameter. Written on the message thread, read from any thread. */
    bool isLocked() const noexcept { return locked.load (std::memory_order_relaxed); }
    void setLocked (bool shouldBeLocked) noexcept { locked.store (shouldBeLocked, std::memory_order_relaxed); }

    /** Patch loading applies a stored value only when this is true and the parameter is not locked. */
    bool shouldRestoreFromPatch() const noexcept { return restoreFromPatch.load (std::memory_order_relaxed); }
    void setRestoreFromPatch (bool shouldRestore) noexcept { restoreFromPatch.store (shouldRestore, std::memory_order_relaxed); }

private:
    std::atomic<bool> locked { false };
    std::atomic<bool> restoreFromPatch { true };
};
} // namespace halvane
