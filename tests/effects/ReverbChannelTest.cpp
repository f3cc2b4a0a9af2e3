#include "EffectTestSupport.h"
#include "ReverbChannelReference.h"

#include "effects/ReverbChannel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace osmira::dsp::test
{
namespace
{
enum class Modulation
{
    none,
    sine,
    noise
};

struct ChannelCase
{
    float sampleRate;
    float size, filter, bias;
    Modulation modulation;
    float modulationSeconds; // swing
    bool varyingGain;
    int blockSize;
};

constexpr ChannelCase channelCases[] {
    { 48000.0f, 0.5f, 0.0f, -0.0005f, Modulation::none, 0.0f, false, 512 },
    { 48000.0f, 0.5f, 0.0f, 0.0005f, Modulation::none, 0.0f, false, 512 },
    { 48000.0f, 1.0f, 0.3f, 0.0005f, Modulation::sine, 0.001f, false, 256 },
    { 44100.0f, 0.0f, -0.5f, -0.0005f, Modulation::sine, 0.00035f, true, 333 },
    { 96000.0f, 0.7f, 0.21f, 0.0005f, Modulation::noise, 0.001f, true, 1 },
    { 192000.0f, 0.35f, -1.0f, -0.0005f, Modulation::sine, 0.00015f, false, 2048 },
    { 22050.0f, 0.61f, 1.0f, 0.0f, Modulation::none, 0.0f, true, 37 },
};

/** A signal with sustained tones, clicks and silences, so the lines fill, decay and refill. */
std::vector<float> makeInput (int numSamples, float sampleRate)
{
    std::vector<float> input ((size_t) numSamples);
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < numSamples; ++n)
    {
        const auto seconds = (float) n / sampleRate;
        const auto gate = std::fmod (seconds, 0.5f) < 0.2f ? 1.0f : 0.0f;
        input[(size_t) n] = gate * (0.5f * std::sin (2.0f * 3.14159265f * 220.0f * seconds) + 0.2f * noise (random));
    }
    input[0] = 1.0f;
    return input;
}
} // namespace

// The eight lines run side by side give bit for bit what the lines computed one after the other give:
// with and without modulation, with changing feedback, at several rates and block sizes, long enough to
// wrap every line several times.
TEST (ReverbChannel, LinesSideBySideMatchTheLineByLineChannelExactly)
{
    for (const auto& c : channelCases)
    {
        const auto numSamples = (int) (1.5f * c.sampleRate);
        const auto input = makeInput (numSamples, c.sampleRate);

        std::vector<float> gains ((size_t) numSamples), modulation ((size_t) numSamples);
        std::minstd_rand random (11);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        for (int n = 0; n < numSamples; ++n)
        {
            gains[(size_t) n] = c.varyingGain ? 0.3f + 0.05f * std::sin ((float) n * 0.001f) : 0.3f;
            const auto swing = c.modulation == Modulation::sine  ? std::sin ((float) n * 0.0002f)
                               : c.modulation == Modulation::noise ? unit (random)
                                                                   : 0.0f;
            modulation[(size_t) n] = swing * c.modulationSeconds;
        }

        ReverbChannel channel;
        ReverbChannelReference reference;
        channel.prepare (c.sampleRate);
        reference.prepare (c.sampleRate);
        auto fast = input, plain = input;
        for (int start = 0; start < numSamples; start += c.blockSize)
        {
            const auto count = std::min (c.blockSize, numSamples - start);
            channel.process (fast.data() + start, count, c.size, gains.data() + start, modulation.data() + start, c.filter, c.bias);
            reference.process (plain.data() + start, count, c.size, gains.data() + start, modulation.data() + start, c.filter, c.bias);
        }

        auto loudest = 0.0f;
        for (int n = 0; n < numSamples; ++n)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (fast[(size_t) n]), std::bit_cast<std::uint32_t> (plain[(size_t) n]))
                << c.sampleRate << " Hz, size " << c.size << ", sample " << n << ": " << fast[(size_t) n] << " vs "
                << plain[(size_t) n];
            loudest = std::max (loudest, std::abs (fast[(size_t) n]));
        }
        EXPECT_GT (loudest, 0.01f) << "the channel must ring for the comparison to mean something";
    }
}

// Clearing empties the lines: a cleared channel renders what a new one renders.
TEST (ReverbChannel, ClearedChannelRendersLikeANewOne)
{
    constexpr auto sampleRate = 48000.0f;
    const auto input = makeInput (20000, sampleRate);
    const std::vector<float> gains (input.size(), 0.34f), modulation (input.size(), 0.0f);

    ReverbChannel used, fresh;
    used.prepare (sampleRate);
    fresh.prepare (sampleRate);
    auto first = input;
    used.process (first.data(), (int) first.size(), 0.8f, gains.data(), modulation.data(), 0.0f, 0.0005f);
    used.clear();

    auto again = input, once = input;
    used.process (again.data(), (int) again.size(), 0.8f, gains.data(), modulation.data(), 0.0f, 0.0005f);
    fresh.process (once.data(), (int) once.size(), 0.8f, gains.data(), modulation.data(), 0.0f, 0.0005f);
    EXPECT_EQ (again, once);
}

// A modulation of zero times a sine gives zeros of either sign; read times and output do not depend on
// the sign, so a channel given plain zeros renders exactly what the line-by-line channel renders from
// the signed zeros.
TEST (ReverbChannel, SignedZeroModulationRendersLikePlainZeros)
{
    constexpr auto sampleRate = 48000.0f;
    const auto input = makeInput (30000, sampleRate);
    const std::vector<float> gains (input.size(), 0.33f), zeros (input.size(), 0.0f);
    std::vector<float> signedZeros (input.size());
    for (size_t n = 0; n < signedZeros.size(); ++n)
        signedZeros[n] = std::sin ((float) n * 0.01f) * 0.0f;

    for (const auto bias : { -0.0005f, 0.0005f })
    {
        ReverbChannel channel;
        ReverbChannelReference reference;
        channel.prepare (sampleRate);
        reference.prepare (sampleRate);
        auto fast = input, plain = input;
        for (size_t start = 0; start < input.size(); start += 512)
        {
            const auto count = (int) std::min<size_t> (512, input.size() - start);
            channel.process (fast.data() + start, count, 0.5f, gains.data() + start, zeros.data() + start, 0.0f, bias);
            reference.process (plain.data() + start, count, 0.5f, gains.data() + start, signedZeros.data() + start, 0.0f, bias);
        }
        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (fast[n]), std::bit_cast<std::uint32_t> (plain[n])) << "bias " << bias << ", sample " << n;
    }
}

// Silence into rings that hold only +0 (a new or cleared channel) is not computed; the output, through
// the silence and when sound comes in, and again after a clear, stays bit for bit what the line-by-line
// channel gives. Silent input may hold -0.
TEST (ReverbChannel, SilenceIntoEmptyRingsRendersExactlyAsComputedSilence)
{
    constexpr auto sampleRate = 22050.0f;
    constexpr int silence = 3 * 16384; // longer than the longest ring
    const auto length = silence + 20000;
    std::vector<float> input ((size_t) length, 0.0f);
    for (int n = 0; n < silence; n += 3)
        input[(size_t) n] = -0.0f;
    for (int n = 0; n < 4000; ++n)
        input[(size_t) (silence + n)] = 0.5f * std::sin (0.05f * (float) n);
    const std::vector<float> gains (input.size(), 0.3f), modulation (input.size(), 0.0f);

    ReverbChannel channel;
    ReverbChannelReference reference;
    channel.prepare (sampleRate);
    reference.prepare (sampleRate);
    for (const bool afterClear : { false, true })
    {
        if (afterClear)
        {
            channel.clear();
            reference = ReverbChannelReference();
            reference.prepare (sampleRate);
        }
        auto fast = input, plain = input;
        for (int start = 0; start < length; start += 256)
        {
            const auto count = std::min (256, length - start);
            channel.process (fast.data() + start, count, 1.0f, gains.data() + start, modulation.data() + start, 0.0f, 0.0005f);
            reference.process (plain.data() + start, count, 1.0f, gains.data() + start, modulation.data() + start, 0.0f, 0.0005f);
        }
        for (int n = 0; n < length; ++n)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (fast[(size_t) n]), std::bit_cast<std::uint32_t> (plain[(size_t) n]))
                << (afterClear ? "after a clear, " : "") << "sample " << n;
        EXPECT_NE (fast[(size_t) (silence + 3000)], 0.0f) << "the sound must come through";
    }
}
} // namespace osmira::dsp::test
