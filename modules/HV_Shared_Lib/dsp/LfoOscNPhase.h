#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

namespace halvane::varn::dsp
{
/** A sine run at 1/N of the cycle rate whose phase jumps by whole steps of 1/N, driven by a step
    counter k: S(frac(phase + floor(k) / N)). Parameter 0 sets the step speed (2^(8 × p0) steps per
    cycle), parameter 1 the count N = round(6 × p1 + 2), 2..8. */
class LfoOscNPhase : public LfoOscPhasor
{
public:
    LfoOscNPhase() noexcept { cycleChanged(); }

    void setPhase (double newPhase) noexcept override;
    void setParameter (int index, float value) noexcept override;
    bool isParameterIndexValid (int index) const noexcept override { return index == 0 || index == 1; }
    void advance (int numSamples) noexcept override;
    float getValue() const noexcept override;

    int getStepCount() const noexcept { return static_cast<int> (count); }

protected:
    void cycleChanged() noexcept override;

private:
    double baseIncrement = 0.0;
    double k = 0.0;
    double stepIncrement = 0.0;
    float speedParameter = 0.0f;
    float countParameter = 0.0f;
    float speed = 1.0f;          // 2^(8 × parameter 0)
    float inverseCount = 0.5f;   // 1 / N
    float count = 2.0f;          // N
};
} // namespace halvane::varn::dsp
