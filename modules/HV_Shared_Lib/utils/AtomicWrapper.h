#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace halvane
{
/** A std::atomic with value semantics, so that it can be the value type of a juce::CachedValue:
    the message thread refreshes the cached copy when the tree changes, and the audio thread reads
    it with get() without touching the tree. Copying and comparing load the other side atomically. */
template <typename Type>
class AtomicWrapper
{
public:
    AtomicWrapper() = default;

    AtomicWrapper (Type initial) noexcept : value (initial) {}

    AtomicWrapper (const AtomicWrapper& other) noexcept : value (other.get()) {}

    AtomicWrapper& operator= (const AtomicWrapper& other) noexcept
    {
        value.store (other.get());
        return *this;
    }

    AtomicWrapper& operator= (Type newValue) noexcept
    {
        value.store (newValue);
        return *this;
    }

    /** Any thread. */
    Type get() const noexcept { return value.load(); }

    /** Any thread. */
    operator Type() const noexcept { return value.load(); }

    bool operator== (const AtomicWrapper& other) const noexcept { return get() == other.get(); }
    bool operator!= (const AtomicWrapper& other) const noexcept { return get() != other.get(); }

private:
    std::atomic<Type> value { Type() };
};
} // namespace halvane

namespace juce
{
/** Lets juce::CachedValue<halvane::AtomicWrapper<T>> convert to and from the tree's var. */
template <typename Type>
struct VariantConverter<halvane::AtomicWrapper<Type>>
{
    static halvane::AtomicWrapper<Type> fromVar (const var& v) { return { VariantConverter<Type>::fromVar (v) }; }
    static var toVar (const halvane::AtomicWrapper<Type>& wrapper) { return VariantConverter<Type>::toVar (wrapper.get()); }
};
} // namespace juce
