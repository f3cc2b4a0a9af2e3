#pragma once

#include <atomic>
#include <functional>

/** Watches one raw parameter value (a pointer from the parameter tree's getRawParameterValue) and calls
    its callback when the value moved since the last check. The last value seen starts at 0, so a
    parameter that stays at 0 never calls back.

    check() runs on its owner's thread (the audio thread in the engine) and calls the callback there;
    keep the callback allocation-free when that is the audio thread.
*/
class ParameterValueWatcher
{
public:
    ParameterValueWatcher (const std::atomic<float>* valueToWatch, std::function<void (float)> onChange);

    /** Reads the value; when it is not approximately the last value seen, stores it and calls back.
        Inline with an exact-equality shortcut: the engine checks every watcher every sub-block. */
    void check()
    {
        if (value == nullptr)
            return;

        const auto current = value->load (std::memory_order_relaxed);
        if (current != lastValue)
            checkChanged (current);
    }

    float getLastValue() const noexcept { return lastValue; }

private:
    void checkChanged (float current);

    const std::atomic<float>* value;
    std::function<void (float)> callback;
    float lastValue = 0.0f;
};
