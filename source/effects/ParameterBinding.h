#pragma once

#include "effects/EffectParameterSource.h"

#include <functional>

namespace osmira::dsp
{
/** One effect parameter as an effect follows it: the per-block value found by plain id, the value last
    handed on, and a callback run when the value changes. Construction on the message thread; everything
    else on the audio thread inside the layer's block. */
class ParameterBinding
{
public:
    /** How a change is detected: floats by approximate equality, choices as integers, switches as flags. */
    enum class Kind
    {
        floating,
        integer,
        toggle
    };

    ParameterBinding() = default;

    /** Looks the parameter up; the last value starts at 0 and the callback stays empty. */
    void bind (EffectParameterSource& source, const juce::String& id, Kind kind = Kind::floating);

    /** The current per-block value (0 when the parameter does not exist). */
    float getValue() const noexcept { return value.get(); }
    int getIntValue() const noexcept { return (int) getValue(); }
    bool getFlag() const noexcept { return getValue() != 0.0f; }

    /** Runs the callback when the value differs from the last one handed on, and stores it. While the
        source's version stands still the value cannot have changed, and nothing is compared (inline:
        every effect updates all its bindings every block). */
    void update()
    {
        if (value.version != nullptr)
        {
            const auto version = value.version->load (std::memory_order_relaxed);
            if (version == seenVersion)
                return;
            seenVersion = version;
        }
        compareAndDeliver();
    }

    /** Runs the callback with the current value whatever the last one was, and stores it. Used at prepare
        and reset so that a value equal to the binding's start value (0) still takes effect. */
    void apply();

    /** The value as the callback receives it: the float, the truncated integer or 0/1 for a switch. */
    float getDeliveredValue() const noexcept;

    std::function<void (float)> onChange;

    /** How many times any binding has handed a value on (update with a change, or apply), over all
        instances: while it stands still no effect setting has moved. Any thread reads it. */
    static std::uint64_t getDeliveryCount() noexcept { return deliveries.load (std::memory_order_relaxed); }

private:
    void compareAndDeliver();

    static constexpr std::uint64_t unseenVersion = ~std::uint64_t { 0 };
    static std::atomic<std::uint64_t> deliveries;

    BlockValue value;
    Kind kind = Kind::floating;
    float lastValue = 0.0f;
    std::uint64_t seenVersion = unseenVersion; // the source's version at the last full comparison
};
} // namespace osmira::dsp
