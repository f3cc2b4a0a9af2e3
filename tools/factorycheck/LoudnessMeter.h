#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

namespace osmira::factorycheck
{
/** Integrated loudness after ITU-R BS.1770-4: each channel through the K-weighting filter (a high
    shelf of about +4 dB above 2 kHz, then a second-order high-pass near 38 Hz), mean squares over
    400 ms blocks that overlap by 75 %, an absolute gate at -70 LKFS and a relative gate 10 LU below
    the level of the blocks that passed it. Left and right weigh 1 each, so a full-scale 997 Hz sine
    in one channel reads -3.01 LUFS. */
class LoudnessMeter
{
public:
    /** One biquad section, normalised so that a0 is 1. */
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
    };

    /** The two K-weighting stages for a sample rate, derived from the analogue prototypes so that
        at 48 kHz they equal the coefficients the standard tabulates. */
    static std::array<Biquad, 2> getKWeighting (double sampleRate);

    /** The gated loudness of every channel of audio in LUFS, or nothing when no 400 ms block passes
        the gates (silence, or a signal shorter than one block). */
    static std::optional<double> measureIntegrated (const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Blocks of 400 ms start every stepSeconds (four steps a block). */
    static constexpr double stepSeconds = 0.1;
    static constexpr double absoluteGate = -70.0;
    static constexpr double relativeGate = -10.0;
};
} // namespace osmira::factorycheck
