#pragma once

#include "dsp/PolyModBus.h"
#include "dsp/WheelModulationSource.h"
#include "HV_Shared_Lib/dsp/RandomSource.h"

#include <vector>

namespace osmira::dsp
{
class Vintage;

/** One of a voice's two oscillators: the sum of a sawtooth, a variable-width pulse and a triangle,
    band-limited with PolyBLEP at every discontinuity. Oscillator 1 can be hard-synced to oscillator 2
    through oscillator 2's phase record, and takes the voice's poly-mod.

    Each voice index has fixed tolerances (detune, pulse-width limits) like the parts of a real
    instrument. Audio thread only, except construction and prepare(), which allocate. */
class VoiceOscillator
{
public:
    /** The phase and frequency of one rendered sample, read by a synced oscillator. */
    struct PhaseRecord
    {
        float phase = 0.0f;
        float frequency = 0.0f;
    };

    static constexpr float maximumFrequency = 11500.0f;

    VoiceOscillator (int oscillatorIndex, int voiceIndex);

    /** Sizes the buffers and starts at a random phase. */
    void prepare (float sampleRate, int maximumBlockSize);

    /** The phase each prepare starts from is drawn from a sequence started at seed; unseeded, from a
        fresh seed. Not during a block. */
    void setRandomSeed (std::uint64_t seed) noexcept { phaseSource = halvane::RandomSource (seed); }

    /** Renders samples start .. start + n - 1 of the output, modulation and phase-record buffers. */
    void process (int start, int n) noexcept;

    /** The played pitch in note numbers; stored with the keyboard's small stretch away from its middle. */
    void setPitch (float note) noexcept;
    void setFrequencyValue (float v) noexcept { frequencyValue = v; }
    void setFine (float semitones) noexcept { fine = semitones; }
    void setBend (float semitones) noexcept { bend = semitones; }
    /** v in control units; mapped onto this voice's pulse-width limits (the top 7/127 saturates). */
    void setPulseWidth (float v) noexcept;
    void setSawtooth (bool on) noexcept { sawtoothOn = on; }
    void setSquare (bool on) noexcept { squareOn = on; }
    /** The triangle is integrated only while it is on; switched on again, it continues from where it
        stopped (the leaky integrator forgets that within about one cycle). */
    void setTriangle (bool on) noexcept { triangleOn = on; }
    void setLowFrequency (bool on) noexcept { lowFrequency = on; }
    void setKeyboardTracking (bool on) noexcept { keyboardTracking = on; }
    void setSync (bool on) noexcept { sync = on; }
    void setReferenceFrequency (float hz) noexcept { referenceFrequency = hz; }
    void setSyncSource (const PhaseRecord* record) noexcept { syncSource = record; }
    void setPolyModInput (const PolyModBus* bus) noexcept { polyMod = bus; }
    void setWheelSource (WheelModulationSource* source) noexcept { wheel = source; }
    void setVintage (const Vintage* v) noexcept { vintage = v; }

    const float* getOutput() const noexcept { return output.data(); }
    const float* getModulationOutput() const noexcept { return modulationOutput.data(); }
    const PhaseRecord* getPhaseRecord() const noexcept { return phaseRecord.data(); }
    float getPulseWidthMinimum() const noexcept { return pulseWidthMinimum; }
    float getPulseWidthMaximum() const noexcept { return pulseWidthMaximum; }
    float getDetune() const noexcept { return detune; }
    float getPitch() const noexcept { return pitch; }
    /** The frequency of the last rendered sample, Hz. */
    float getFrequency() const noexcept { return frequency; }
    int getCapacity() const noexcept { return static_cast<int> (output.size()); }

    /** The level roll-off for a frequency: 1 at 0 Hz falling to almost 0 at the 11,500 Hz limit. */
    static float getRollOff (float frequencyHz) noexcept;

private:
    struct BlockInputs;
    float computeBaseSemitones() const noexcept;
    void fillFrequencies (const BlockInputs&, int start, int n) noexcept;
    void fillPulseWidths (const BlockInputs&, int start, int n) noexcept;

    /** The sample loop, one copy per waveform set, sync and modulation so that no switch is tested
        per sample and nothing is computed for a waveform that is off. */
    template <bool synced, bool sawtoothIsOn, bool squareIsOn, bool triangleIsOn, bool perSampleFrequency>
    void render (int start, int n) noexcept;

    const int oscillatorIndex, voiceIndex;
    float pulseWidthMinimum, pulseWidthMaximum, detune;

    std::vector<float> output, modulationOutput;
    std::vector<PhaseRecord> phaseRecord;
    std::vector<float> wheelFrequencyValues, wheelPulseWidthValues;
    // The sub-block's per-sample frequency, increment, level and effective pulse width, by sample position.
    std::vector<float> frequencies, increments, levels, pulseWidths;

    float sampleRate = 44100.0f, inverseSampleRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float frequency = 0.0f, increment = 0.0f, level = 1.0f;
    float pitch = 0.0f, frequencyValue = 0.5f, pulseWidth = 0.5f, effectivePulseWidth = 0.5f;
    float bend = 0.0f, fine = 0.0f;
    float sawtooth = 0.0f, secondSawtooth = 0.0f, pulse = 0.0f, triangle = 0.0f, triangleState = 0.0f;
    float referenceFrequency = 440.0f;
    bool sawtoothOn = true, squareOn = false, triangleOn = false;
    bool lowFrequency = false, keyboardTracking = true, sync = false;

    const PhaseRecord* syncSource = nullptr;
    const PolyModBus* polyMod = nullptr;
    WheelModulationSource* wheel = nullptr;
    const Vintage* vintage = nullptr;

    halvane::RandomSource phaseSource; // the phase each prepare starts from
};
} // namespace osmira::dsp
