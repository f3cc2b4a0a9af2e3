#pragma once

#include "processor/GlobalTuningProvider.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace osmira::dsp
{
/** The tuning reference tone: while switched on, adds a triangle wave of peak 0.5 at the global
    tuning frequency to the output, after every gain stage, so it is heard whatever the volume. */
class ReferenceTone : public GlobalTuningProvider::Listener
{
public:
    static constexpr int tableSize = 65536;

    /** The phase wraps at the last table index, so one period lasts 65535 table steps. */
    static constexpr float phaseWrap = 65535.0f;

    static constexpr float peakLevel = 0.5f;

    /** Message thread. Registers with the provider for the tone's lifetime. */
    explicit ReferenceTone (GlobalTuningProvider& provider);
    ~ReferenceTone() override;

    /** Called from prepareToPlay (audio or message thread, never during process). */
    void prepare (float sampleRate);

    /** Audio thread. */
    void tuningChanged (GlobalTuningProvider::TuningState state) override;

    /** Audio thread: adds the tone into every channel of the block; does nothing while off. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    bool isOn() const noexcept { return toneOn.load(); }
    float getFrequency() const noexcept { return frequency.load(); }
    float getPhaseIncrement() const noexcept { return phaseIncrement.load(); }
    float getTableValue (int index) const noexcept { return table->values[(size_t) index]; }

private:
    struct alignas (32) Table
    {
        std::array<float, tableSize> values;
    };

    void updatePhaseIncrement() noexcept;

    GlobalTuningProvider& provider;
    std::atomic<bool> toneOn { false };
    std::atomic<float> phaseIncrement { 0.0f };
    std::atomic<float> frequency { GlobalTuningProvider::defaultFrequency };
    std::atomic<float> sampleRate { 44100.0f };
    float phase = 0.0f;
    std::unique_ptr<Table> table;

    JUCE_DECLARE_NON_COPYABLE (ReferenceTone)
};
} // namespace osmira::dsp
