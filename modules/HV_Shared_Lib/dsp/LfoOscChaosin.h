#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

#include <cstdint>

namespace halvane::varn::dsp
{
/** Random sine: a sine whose phase is pushed by random events. After a wait of 2/3 of a cycle an event
    of 0.25 to 4 cycles either bumps the phase out and back (kind 0) or shifts it smoothly by a whole
    cycle (kind 1), forward or backward; then the wait starts again. */
class LfoOscChaosin : public LfoOscPhasor
{
public:
    LfoOscChaosin() noexcept : seed (seedFromAddress (&seed)) { cycleChanged(); }

    void advance (int numSamples) noexcept override;
    float getValue() const noexcept override;
    void reset() noexcept override;
    void setRandomSeed (std::int32_t newSeed) noexcept override { seed = toGeneratorSeed (newSeed); }

    bool isEventActive() const noexcept { return eventActive; }
    float getOffset() const noexcept { return offset; }

protected:
    void cycleChanged() noexcept override;

private:
    void startEvent() noexcept;

    int waitLength = 256;
    int waitCounter = 0;
    float ramp = 0.0f;
    float rampIncrement = 0.0f;
    float offset = 0.0f;
    float bumpHeight = 1.0f;
    std::int32_t seed;
    int eventKind = 0;
    int direction = 0;
    bool eventActive = false;
};
} // namespace halvane::varn::dsp
