#pragma once

#include "HV_Shared_Lib/dsp/LfoOscChaosin.h"
#include "HV_Shared_Lib/dsp/LfoOscHalfCos.h"
#include "HV_Shared_Lib/dsp/LfoOscInterface.h"
#include "HV_Shared_Lib/dsp/LfoOscNoiseBrown.h"
#include "HV_Shared_Lib/dsp/LfoOscNoiseRed.h"
#include "HV_Shared_Lib/dsp/LfoOscNoiseWhite.h"
#include "HV_Shared_Lib/dsp/LfoOscNPhase.h"
#include "HV_Shared_Lib/dsp/LfoOscSaw.h"
#include "HV_Shared_Lib/dsp/LfoOscSin.h"
#include "HV_Shared_Lib/dsp/LfoOscSquare.h"
#include "HV_Shared_Lib/dsp/LfoOscTriangle.h"
#include "HV_Shared_Lib/dsp/LfoOscUnipolarSqr.h"
#include "HV_Shared_Lib/dsp/RandomSource.h"

#include <algorithm>
#include <cstddef>

namespace osmira::xmod
{
/** The waveform of a cross-modulation LFO with its sample-and-hold and smoothing stages. It holds one
    waveform object in place and swaps it for another shape keeping the phase, so a shape change never
    allocates. Audio thread (prepare-time setters on the message thread, never during a block). */
class LfoCore
{
public:
    /** The waveform types, in the numbering of the waveform family. */
    enum Type
    {
        sine = 0,
        triangle = 1,
        square = 2,
        saw = 3,
        halfCosine = 4,
        whiteNoise = 5,
        brownNoise = 6,
        redNoise = 7,
        unipolarSquare = 8,
        steppedPhase = 9,
        randomSine = 10,
        numTypes
    };

    LfoCore() noexcept;
    ~LfoCore();

    void setSampleRate (float newSampleRate) noexcept;
    void setCycleTime (float seconds) noexcept;
    float getCycleTime() const noexcept { return cycleTime; }

    /** Seeds the random shapes: the current one at once, and each one made later from the same
        sequence, so every shape object draws numbers of its own. Not during a block. */
    void setRandomSeed (std::uint64_t seed) noexcept;

    /** Replaces the waveform (an unknown type gives the sine), keeping the phase. */
    void makeLfoOsc (int newType) noexcept;
    int getType() const noexcept { return type; }

    /** Shape settings (the stepped phase's speed and count); kept across shape changes. */
    void setOscParameter (int index, float value) noexcept;

    /** Jumps to a phase (0..1); the hold clock follows and the held value is taken at once. */
    void setPhase (double newPhase) noexcept;
    double getPhase() const noexcept { return osc().getPhase(); }

    /** The hold length as a fraction of a cycle; 0 switches the stage off. */
    void setSampleAndHold (float fractionOfCycle) noexcept;
    float getSampleAndHold() const noexcept { return holdAmount; }

    /** The smoothing time as a fraction of a cycle; 0 switches the stage off. */
    void setSmoothing (float fractionOfCycle) noexcept;
    float getSmoothing() const noexcept { return smoothingAmount; }

    void advance (int numSamples) noexcept;
    /** As advance, but when the hold clock wraps inside the block the value is held at the last wrap. */
    void advanceSplit (int numSamples) noexcept;

    /** The smoothed value while smoothing is on, else the held value while sample-and-hold is on, else
        the waveform's value. */
    float getValue() const noexcept;
    /** The waveform's own value at the current phase. */
    float getWaveValue() const noexcept { return osc().getValue(); }

    const halvane::varn::dsp::LfoOscInterface& getOsc() const noexcept { return osc(); }

    /** The sine shared by the sine-based shapes (phase 0..1). */
    static float sineOf (double phase) noexcept { return halvane::varn::dsp::LfoOscSin::sineOf (phase); }

private:
    halvane::varn::dsp::LfoOscInterface& osc() noexcept;
    const halvane::varn::dsp::LfoOscInterface& osc() const noexcept;
    void constructOsc (int newType) noexcept;
    void reapplySettings() noexcept;
    void updateSampleAndHold() noexcept;
    void updateSmoothing() noexcept;

    static constexpr std::size_t storageSize = std::max ({ sizeof (halvane::varn::dsp::LfoOscSin),
        sizeof (halvane::varn::dsp::LfoOscTriangle), sizeof (halvane::varn::dsp::LfoOscSquare),
        sizeof (halvane::varn::dsp::LfoOscSaw), sizeof (halvane::varn::dsp::LfoOscHalfCos),
        sizeof (halvane::varn::dsp::LfoOscNoiseWhite), sizeof (halvane::varn::dsp::LfoOscNoiseBrown),
        sizeof (halvane::varn::dsp::LfoOscNoiseRed), sizeof (halvane::varn::dsp::LfoOscUnipolarSqr),
        sizeof (halvane::varn::dsp::LfoOscNPhase), sizeof (halvane::varn::dsp::LfoOscChaosin) });

    alignas (std::max_align_t) std::byte storage[storageSize];
    halvane::RandomSource shapeSeeds; // seeds each new shape object's generator
    float sampleRate = 44100.0f;
    float cycleTime = 1.0f;
    float oscParameters[2] {};
    float holdAmount = 0.0f;
    float smoothingAmount = 0.0f;
    int type = -1;
    double holdPhase = 0.0;
    double holdIncrement = 0.0;
    float heldValue = 0.0f;
    float smoothedValue = 0.0f;
    float smoothingCoefficient = 0.0f;
    bool holdOn = false;
    bool smoothingOn = false;

    LfoCore (const LfoCore&) = delete;
    LfoCore& operator= (const LfoCore&) = delete;
};
} // namespace osmira::xmod
