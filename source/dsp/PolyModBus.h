#pragma once

namespace osmira::dsp
{
/** The voice's poly-mod routing: the active filter envelope and oscillator 2 modulate oscillator 1's
    frequency and pulse width and the filter cutoff. Filled by the voice once per block, read per
    sample by oscillator 1 and both filter models (audio thread only). */
struct PolyModBus
{
    static constexpr float envelopeToFilter = 1.9f;
    static constexpr float envelopeToFrequency = 2.675f;
    static constexpr float envelopeToPulseWidth = 2.1f;
    static constexpr float oscillator2ToFilter = 0.55f;
    static constexpr float oscillator2ToFrequency = 0.62f;
    static constexpr float oscillator2ToPulseWidth = 0.5f;
    static constexpr float minimumEnvelopeAmount = 0.0003f;

    const float* envelopeBuffer = nullptr;    // active filter envelope, per sample position
    const float* oscillator2Buffer = nullptr; // oscillator 2's modulation output, per sample position
    float envelopeAmount = minimumEnvelopeAmount;
    float oscillator2Amount = 0.0f;
    bool toFilter = false;
    bool toFrequency1 = false;
    bool toPulseWidth1 = false;
};
} // namespace osmira::dsp
