#pragma once

#include <cstdint>

namespace osmira::xmod
{
/** The waveform of a cross-modulation LFO with its sample-and-hold stage. The phase advances by
    n × increment in one step; the filtered noise draws one value per 256 samples. Changing the
    waveform keeps the phase. Audio thread (prepare-time setters on the message thread). */
class LfoCore
{
public:
    enum Type
    {
        sine = 0,
        triangle = 1,
        square = 2,
        saw = 3,
        halfCosine = 4,
        brownNoise = 6,
        unipolarSquare = 8,
        randomSine = 10
    };

    LfoCore();

    void setSampleRate (float newSampleRate) noexcept;
    void setCycleTime (float seconds) noexcept;
    float getCycleTime() const noexcept { return cycleTime; }

    /** Replaces the waveform, keeping the phase. */
    void setType (int newType) noexcept;
    int getType() const noexcept { return type; }

    /** Jumps to a phase (0..1); the hold clock follows and the held value is taken at once. */
    void setPhase (double newPhase) noexcept;
    double getPhase() const noexcept { return phase; }

    /** The hold length as a fraction of a cycle; 0 switches the stage off. */
    void setSampleAndHold (float fractionOfCycle) noexcept;
    float getSampleAndHold() const noexcept { return holdAmount; }

    void advance (int numSamples) noexcept;
    /** As advance, but when the hold clock wraps inside the block the value is held at the last wrap. */
    void advanceSplit (int numSamples) noexcept;

    /** The held value while sample-and-hold is on, else the waveform's value. */
    float getValue() const noexcept;
    /** The waveform's own value at the current phase. */
    float getWaveValue() const noexcept;

    /** The sine built from one cubic per quarter cycle, exact at 0, 1/4, 1/2 and 3/4. */
    static float sineOf (double phase) noexcept;

private:
    void updateIncrement() noexcept;
    void updateSampleAndHold() noexcept;
    void updateNoiseCoefficients() noexcept;
    void advanceWave (int numSamples) noexcept;
    void advanceRandomSine (int numSamples) noexcept;
    std::int32_t nextSeed() noexcept;

    float sampleRate = 44100.0f;
    float cycleTime = 1.0f;
    int type = sine;
    double phase = 0.0;
    double increment = 1.0 / 44100.0;

    float holdAmount = 0.0f;
    double holdPhase = 0.0;
    double holdIncrement = 0.0;
    float heldValue = 0.0f;
    bool holdOn = false;

    // Random generator and the filtered noise.
    std::int32_t seed = 1;
    float noiseGain = 0.0f;
    float noiseCoefficient = 0.0f;
    float noiseValue = 0.0f;
    int noiseCounter = 0;

    // Random sine: phase offset events.
    int waitLength = 256;
    int waitCounter = 0;
    float ramp = 0.0f;
    float rampIncrement = 0.0f;
    float offset = 0.0f;
    float bumpHeight = 1.0f;
    int eventKind = 0;
    int direction = 0;
    bool eventActive = false;
};
} // namespace osmira::xmod
