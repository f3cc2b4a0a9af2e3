#pragma once

#include "dsp/DawSyncHandler.h"
#include "dsp/WheelModState.h"
#include "dsp/WheelModulationSource.h"
#include "HV_Shared_Lib/dsp/RandomSource.h"

#include <array>
#include <vector>

namespace osmira::dsp
{
/** The layer LFO, shared by the ten voices of a layer: a sum of a rising or falling sawtooth, a
    triangle and a square read from wave tables, smoothed per sample, optionally replaced by a
    sample-and-hold of itself at a second rate, running free (0.04762 .. 28 Hz over the rate knob) or
    synced to the host tempo (16 beats .. 1/32 note).

    It renders one value per sample of the layer's sub-block into a buffer that the voices read by
    sample index, and it is the voices' wheel-modulation source: the mod wheel mixes the LFO with the
    layer's smoothed noise and sends it to the destinations switched on in its WheelModState.

    The phases accumulate in double precision and synced cycles are not rounded to whole samples, so a
    synced LFO keeps its place against the host over any length of playing.

    Threads: construction and destruction on the message thread (they register with the tempo
    handler); prepare never concurrently with rendering; everything else on the audio thread. */
class LFO : public DawSyncHandler::Listener,
            public WheelModulationSource
{
public:
    static constexpr int tableSize = 65536;
    static constexpr float smoothingCoefficient = 0.125f; // share of the difference taken per sample
    static constexpr int numSyncLengths = 18;

    enum SawMode
    {
        sawOff = 0,
        sawRising = 1,
        sawFalling = 2
    };

    explicit LFO (DawSyncHandler& tempoHandler);
    ~LFO() override;

    /** Allocates the buffer for the largest sub-block and recomputes both rates for the sample rate. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Rate knob position 0..1 (clamped): Hz through the LFO rate curve, or a note length when synced.
        Unless forced, a value approximately equal to the last one changes nothing. */
    void setFrequency (float value, bool force = false);
    /** The sample-and-hold clock's position 0..1, on the same curve and sync list as the rate. */
    void setSampleAndHoldRate (float value, bool force = false);
    /** A change recomputes both rates in the new mode. */
    void setSync (bool shouldSync);

    void setSawMode (int mode) noexcept { sawMode = mode; }
    void setTriangle (bool on) noexcept { triangleOn = on; }
    void setSquare (bool on) noexcept { squareOn = on; }
    void setSampleAndHold (bool on) noexcept { sampleAndHoldOn = on; }

    /** Renders n samples into the buffer (n is limited to the prepared block size). */
    void render (int numSamples) noexcept;

    /** While no voice reads it: both phases move on by n samples (a wrap of the sample-and-hold clock
        takes the current output), the buffer and the smoothed output stay as they are; once rendering
        resumes, the output glides to the waves' value at its usual rate. */
    void advance (int numSamples) noexcept;

    /** The sum of the enabled waves at a table index 0 .. 65535. */
    float getValue (int tableIndex) const noexcept;

    const float* getBuffer() const noexcept { return buffer.data(); }
    int getBufferSize() const noexcept { return static_cast<int> (buffer.size()); }
    float getOutput() const noexcept { return output; }
    double getCycleLength() const noexcept { return cycleLength; }
    double getSampleAndHoldStepLength() const noexcept { return holdStepLength; }
    bool isSynced() const noexcept { return synced; }
    float getRateValue() const noexcept { return rateValue; }
    float getSampleAndHoldRateValue() const noexcept { return holdRateValue; }

    WheelModState& getWheelModState() noexcept { return wheelState; }
    const WheelModState& getWheelModState() const noexcept { return wheelState; }

    /** Starts the wheel noise's random source from seed (unseeded: a fresh one). Not during a block. */
    void setRandomSeed (std::uint64_t seed) noexcept { wheelRandom = halvane::RandomSource (seed); }

    /** Audio thread (start of a block): synced rates follow the new tempo at once. */
    void tempoChanged (double bpm) override;

    // WheelModulationSource
    bool isWheelModulationEnabled (WheelDestination destination) const noexcept override;
    float getWheelModulation (WheelDestination destination, int sampleIndex) noexcept override;
    void fillWheelModulation (WheelDestination first, WheelDestination second, int start, int n, float* firstOut,
                              float* secondOut) noexcept override;

private:
    /** One step of the shared wheel noise (a new random value through the four smoothing stages). */
    static float stepWheelNoise (WheelModState& state, halvane::RandomSource& random) noexcept;
    /** fillWheelModulation's loop over LFO values that are already in range. */
    void fillWheelPart (bool firstOn, bool secondOn, const float* lfoValues, int n, float* firstOut, float* secondOut) noexcept;

    /** Samples per cycle for a rate position in the current mode, at least one. */
    double computeCycleLength (float value) const noexcept;
    double getTempo() const noexcept;

    DawSyncHandler& tempoHandler;
    const float* rampTable = nullptr;     // the process-wide wave tables, tableSize entries each
    const float* triangleTable = nullptr;
    const float* squareTable = nullptr;
    double sampleRate = 0.0;
    std::array<float, numSyncLengths> syncLengths {}; // beats
    std::vector<float> buffer;

    float output = 0.0f;
    bool synced = false;
    int sawMode = sawOff;
    bool triangleOn = false, squareOn = false, sampleAndHoldOn = false;

    float rateValue = 0.0f;
    double cycleLength = 1.0, phase = 0.0, phaseIncrement = 0.0; // phase in table units, 0 .. 65536

    float holdRateValue = 0.0f, heldValue = 0.0f;
    double holdStepLength = 1.0, holdPhase = 0.0, holdIncrement = 0.0;

    WheelModState wheelState;
    halvane::RandomSource wheelRandom; // the wheel noise's own: its draws depend on nothing else

    JUCE_DECLARE_NON_COPYABLE (LFO)
};
} // namespace osmira::dsp
