#pragma once

#include <cstdint>

namespace halvane::varn::dsp
{
/** One waveform of a low-frequency oscillator, driven by a phase 0..1 that advances a whole block at a
    time. Implementations are small enough to live in place inside their host, which swaps one for
    another while keeping the phase. Audio thread. */
class LfoOscInterface
{
public:
    virtual ~LfoOscInterface() = default;

    virtual void setSampleRate (float rate) noexcept = 0;
    virtual void setCycleTime (float seconds) noexcept = 0;
    virtual void setPhase (double phase) noexcept = 0;
    /** Shape-specific settings; ignored for an index the shape does not know. */
    virtual void setParameter (int index, float value) noexcept = 0;
    virtual bool isParameterIndexValid (int index) const noexcept = 0;
    virtual void advance (int numSamples) noexcept = 0;
    virtual float getValue() const noexcept = 0;
    virtual double getPhase() const noexcept = 0;
    /** Returns a random shape to its first state; the plain shapes have none. */
    virtual void reset() noexcept = 0;
    /** Starts a random shape's generator from seed (its low 31 bits); the plain shapes ignore it. */
    virtual void setRandomSeed (std::int32_t seed) noexcept = 0;
};
} // namespace halvane::varn::dsp
