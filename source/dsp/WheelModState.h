#pragma once

#include <array>

namespace osmira::dsp
{
/** What the mod wheel does to the voices of one layer: the wheel position, the LFO amount and the
    LFO/noise mix (refreshed by the layer once per sub-block), the five destination switches, and the
    shared noise smoother that every enabled wheel-modulation step of any voice advances. Audio thread
    only, inside the layer's block. */
struct WheelModState
{
    /** Switch order: filter, oscillator 1 frequency, oscillator 1 pulse width, oscillator 2
        frequency, oscillator 2 pulse width (the order of WheelDestination). */
    static constexpr int numDestinations = 5;

    static constexpr float filterAmount = 2.3f;      // octaves of cutoff at full modulation
    static constexpr float frequencyAmount = 1.333f; // octaves of oscillator pitch
    static constexpr float pulseWidthAmount = 1.5f;
    static constexpr float noisePole = 0.96f;        // each of the four noise smoothing stages
    static constexpr float noiseGain = 0.04f;
    static constexpr float noiseSpan = 6.1f;         // white noise drawn in -6.1 .. 6.1

    float modWheel = 0.0f;  // controller 1 / 127
    float lfoAmount = 0.0f; // 0 .. 1
    float sourceMix = 0.0f; // 0 = LFO only, 1 = noise only
    std::array<bool, numDestinations> enabled {};

    // The four cascaded one-pole stages of the wheel noise; never reset.
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
};
} // namespace osmira::dsp
