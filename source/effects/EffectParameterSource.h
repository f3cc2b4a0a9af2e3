#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>

namespace osmira::dsp
{
/** Reads one parameter's per-block plain value: the parameter object and a reader for it, so the effects
    need not know the parameter classes. Audio thread (once per block). */
struct BlockValue
{
    const void* parameter = nullptr;
    float (*read) (const void* parameter) noexcept = nullptr;
    /** Moves on whenever the value may have changed; null when the source cannot tell. */
    const std::atomic<std::uint64_t>* version = nullptr;

    bool exists() const noexcept { return read != nullptr; }
    float get() const noexcept { return read != nullptr ? read (parameter) : 0.0f; }
};

/** What the effects need of the parameter model: the per-block plain value of a parameter found by
    its plain id, setting a plain value (reverb presets) and the instance settings tree (reverb preset
    choice). The processor's parameter model is adapted to it; tests supply their own values. */
class EffectParameterSource
{
public:
    virtual ~EffectParameterSource() = default;

    /** Message thread, at construction of an effect: the reader of the parameter's per-block plain value,
        valid for the source's life and used on the audio thread once per block; empty when no parameter
        has that id. */
    virtual BlockValue findBlockValue (const juce::String& id) = 0;

    /** Message thread: snaps, normalises and sets a parameter's plain value with host notification;
        unknown ids are ignored. */
    virtual void setParameterValue (const juce::String& id, float plainValue) = 0;

    /** Message thread: the instance settings tree ("instanceSettings"). */
    virtual juce::ValueTree getInstanceSettings() = 0;
};
} // namespace osmira::dsp
