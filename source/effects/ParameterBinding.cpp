/*
 * Follows one parameter and runs a callback when the value it delivers has changed. bind has to
 * come before onChange is set, because it empties the callback; after that compareAndDeliver
 * measures against the last delivered value, while apply delivers regardless.
 */
#include "effects/ParameterBinding.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"


namespace osmira::dsp
{
std::atomic<std::uint64_t> ParameterBinding::deliveries { 0 };

void ParameterBinding::bind (EffectParameterSource& source, const juce::String& id, Kind newKind)
{
    value = source.findBlockValue (id);
    jassert (value.exists()); // every effect id exists in the parameter model
    kind = newKind;
    lastValue = 0.0f;
    // Makes the first update compare, whatever version the source has reached by then.
    seenVersion = unseenVersion;
    onChange = nullptr;
}

float ParameterBinding::getDeliveredValue() const noexcept
{
    switch (kind)
    {
        case Kind::integer:
            return (float) getIntValue();
        case Kind::toggle:
            return getFlag() ? 1.0f : 0.0f;
        case Kind::floating:
            break;
    }
    return getValue();
}

void ParameterBinding::compareAndDeliver()
{
    const auto delivered = getDeliveredValue();
    // Integers are compared after truncation, so a move from 2.1 to 2.7 delivers nothing.
    const auto changed = kind == Kind::floating ? ! halvane::approximatelyEqual (delivered, lastValue) : delivered != lastValue;
    if (! changed)
        return;

    lastValue = delivered;
    deliveries.fetch_add (1, std::memory_order_relaxed);
    if (onChange)
        onChange (delivered);
}

void ParameterBinding::apply()
{
    lastValue = getDeliveredValue();
    deliveries.fetch_add (1, std::memory_order_relaxed);
    if (onChange)
        onChange (lastValue);
}
} // namespace osmira::dsp
