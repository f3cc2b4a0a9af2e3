/*
 * Checks, sample for sample and without tolerance, that VoiceOversampler matches JUCE's own
 * oversampler and that voices processed together match the same voices processed alone. Each test
 * cuts a repeatable signal into uneven blocks and runs it up, through a gain at the high rate, and
 * down again, overwriting the input. An oversampler carries filter state from block to block, so
 * both sides of a comparison need their own instances, fed the same blocks in the same order.
 * Within a block the order is up, gain, down, with the gain written into the buffer that down then
 * reads.
 */
#include "dsp/VoiceOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

using osmira::dsp::VoiceOversampler;

namespace
{
// Used both as the size given to prepare and as the upper bound in makeBlocks, so no block can
// exceed what the oversamplers were prepared for.
constexpr int oversamplerMaximumBlock = 64;

/** A voice's signal: a loud saw with noise, and stretches of near silence where the denormal guard acts. */
std::vector<float> makeSignal (unsigned seed, int length)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    std::vector<float> signal ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // Every third run of 700 samples is quiet: samples 1400 to 1399 + 700 = 2099, then 3500 to
        // 4199, and so on. A signal must therefore be longer than 1400 samples to contain a quiet
        // stretch at all.
        const auto quiet = (i / 700) % 3 == 2;
        // The seed shifts the saw's phase as well as the noise, so signals with different seeds
        // differ in both parts.
        const auto saw = 2.0f * std::fmod (0.013f * (float) (i + (int) seed), 1.0f) - 1.0f;
        signal[(size_t) i] = quiet ? 1.0e-12f * noise (generator) : 0.8f * saw + noise (generator);
    }
    return signal;
}

/** Block sizes that vary, as the voices' sub-blocks do. */
std::vector<int> makeBlocks (int length)
{
    std::vector<int> blocks;
    for (int done = 0, k = 0; done < length; ++k)
    {
        // Gives 1, 38, 11, 48 and so on. As 37 and 64 share no factor, 64 uncut blocks in a row
        // take each size from 1 to 64 once, 2080 samples in total. The min trims the last block so
        // that the sizes add up to exactly length.
        const auto n = std::min (length - done, 1 + (k * 37) % oversamplerMaximumBlock);
        blocks.push_back (n);
        done += n;
    }
    return blocks;
}

/** Up, a gain at the high rate (the filter's place), then down, block by block, through the framework. */
std::vector<float> throughFramework (std::vector<float> signal, const std::vector<int>& blocks)
{
    // The second argument is an exponent: two stages of doubling, so four times the sample rate.
    // The last two ask for the maximum quality filters and no rounding of the latency to whole
    // samples.
    juce::dsp::Oversampling<float> oversampling (1, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling.initProcessing (oversamplerMaximumBlock);
    oversampling.reset();
    int done = 0;
    for (auto n : blocks)
    {
        // The block is only a view of the signal at the current offset, so processSamplesDown
        // writes its result straight back into it.
        float* channels[] { signal.data() + done };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
        auto high = oversampling.processSamplesUp (block);
        // The returned block refers to the oversampler's own buffer, which processSamplesDown
        // reads next, so the gain has to be applied in place.
        high.multiplyBy (0.7f);
        oversampling.processSamplesDown (block);
        done += n;
    }
    return signal;
}
} // namespace

// The voices' oversampler replaces the framework's: it must sound exactly the same.
TEST (VoiceOversampler, GivesExactlyWhatTheFrameworkOversamplerGives)
{
    const auto length = 6000;
    const auto blocks = makeBlocks (length);
    auto signal = makeSignal (3, length);
    // The signal is passed by value, so this leaves the original untouched as input for the second
    // run.
    const auto expected = throughFramework (signal, blocks);

    VoiceOversampler oversampler;
    oversampler.prepare (oversamplerMaximumBlock);
    int done = 0;
    for (auto n : blocks)
    {
        // down gets no high-rate pointer, so the gain reaches it only by changing the samples that
        // up returned.
        auto* high = oversampler.up (signal.data() + done, n);
        juce::FloatVectorOperations::multiply (high, 0.7f, VoiceOversampler::factor * n);
        oversampler.down (signal.data() + done, n);
        done += n;
    }

    // Two silent outputs would also be equal, so this makes sure that the comparison has a real
    // signal to work on.
    ASSERT_GT (*std::max_element (expected.begin(), expected.end()), 0.5f);
    for (int i = 0; i < length; ++i)
        ASSERT_EQ (signal[(size_t) i], expected[(size_t) i]) << i;
}

// Voices run together in lanes (one to four of them) sound exactly as each run alone.
TEST (VoiceOversampler, VoicesInLanesSoundAsEachAlone)
{
    const auto length = 3000;
    const auto blocks = makeBlocks (length);

    for (int count = 1; count <= 4; ++count)
    {
        // Created anew for each count, so no filter state from a smaller group carries over.
        std::array<VoiceOversampler, 4> alone, together;
        std::array<std::vector<float>, 4> aloneSignals, togetherSignals;
        for (int v = 0; v < count; ++v)
        {
            alone[(size_t) v].prepare (oversamplerMaximumBlock);
            together[(size_t) v].prepare (oversamplerMaximumBlock);
            // Each voice gets its own seed, so samples that ended up in the wrong lane would not
            // match. The two copies start out identical.
            aloneSignals[(size_t) v] = togetherSignals[(size_t) v] = makeSignal ((unsigned) (10 + v), length);
        }

        int done = 0;
        for (auto n : blocks)
        {
            // Entries from count upwards stay null; count tells the joint calls how many to use.
            std::array<VoiceOversampler*, 4> list {};
            std::array<float*, 4> samples {};
            for (int v = 0; v < count; ++v)
            {
                // Gains run from 0.5 for voice 0 to 0.8 for voice 3. The joint run repeats the
                // same expression, since a differently rounded gain would already break the exact
                // comparison.
                const auto gain = 0.5f + 0.1f * (float) v;
                auto* high = alone[(size_t) v].up (aloneSignals[(size_t) v].data() + done, n);
                juce::FloatVectorOperations::multiply (high, gain, VoiceOversampler::factor * n);
                alone[(size_t) v].down (aloneSignals[(size_t) v].data() + done, n);
                list[(size_t) v] = &together[(size_t) v];
                samples[(size_t) v] = togetherSignals[(size_t) v].data() + done;
            }

            // All lanes go up before any gain is applied, and all gains are in place before the
            // joint way down.
            VoiceOversampler::upTogether (list.data(), samples.data(), count, n);
            for (int v = 0; v < count; ++v)
                juce::FloatVectorOperations::multiply (together[(size_t) v].getHighRateSamples(), 0.5f + 0.1f * (float) v,
                                                       VoiceOversampler::factor * n);
            VoiceOversampler::downTogether (list.data(), samples.data(), count, n);
            done += n;
        }

        for (int v = 0; v < count; ++v)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (togetherSignals[(size_t) v][(size_t) i], aloneSignals[(size_t) v][(size_t) i])
                    << count << " voices, voice " << v << ", sample " << i;
    }
}

// Up to sixteen voices in one pass (registers side by side, SSE or AVX), with block lengths that are
// and are not multiples of four, sound exactly as each voice run alone.
TEST (VoiceOversampler, ManyVoicesInOnePassSoundAsEachAlone)
{
    const auto length = 2000;
    const auto blocks = makeBlocks (length);
    constexpr auto most = VoiceOversampler::maximumLanes;
    // The register choice is static and outlives the test. A failing ASSERT returns from the
    // function early, and the destructor then still switches wider registers back on for later
    // tests.
    struct RestoreWider
    {
        ~RestoreWider() { VoiceOversampler::allowWiderRegisters (true); }
    } restore;

    // Both register settings run with counts that are multiples of four (8, 12, 16) and counts
    // that leave one voice over (5, 9, 13).
    for (const auto wider : { true, false })
    for (const auto count : { 5, 8, 9, 12, 13, 16 })
    {
        VoiceOversampler::allowWiderRegisters (wider);
        std::array<VoiceOversampler, most> alone, together;
        std::array<std::vector<float>, most> aloneSignals, togetherSignals;
        for (int v = 0; v < count; ++v)
        {
            alone[(size_t) v].prepare (oversamplerMaximumBlock);
            together[(size_t) v].prepare (oversamplerMaximumBlock);
            aloneSignals[(size_t) v] = togetherSignals[(size_t) v] = makeSignal ((unsigned) (20 + v), length);
        }

        int done = 0;
        for (auto n : blocks)
        {
            std::array<VoiceOversampler*, most> list {};
            std::array<float*, most> samples {};
            for (int v = 0; v < count; ++v)
            {
                // Gains rise by 0.05 per voice, from 0.4 to 1.15 for the sixteenth.
                const auto gain = 0.4f + 0.05f * (float) v;
                auto* high = alone[(size_t) v].up (aloneSignals[(size_t) v].data() + done, n);
                juce::FloatVectorOperations::multiply (high, gain, VoiceOversampler::factor * n);
                alone[(size_t) v].down (aloneSignals[(size_t) v].data() + done, n);
                list[(size_t) v] = &together[(size_t) v];
                samples[(size_t) v] = togetherSignals[(size_t) v].data() + done;
            }

            VoiceOversampler::upTogether (list.data(), samples.data(), count, n);
            for (int v = 0; v < count; ++v)
                juce::FloatVectorOperations::multiply (together[(size_t) v].getHighRateSamples(), 0.4f + 0.05f * (float) v,
                                                       VoiceOversampler::factor * n);
            VoiceOversampler::downTogether (list.data(), samples.data(), count, n);
            done += n;
        }

        for (int v = 0; v < count; ++v)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (togetherSignals[(size_t) v][(size_t) i], aloneSignals[(size_t) v][(size_t) i])
                    << count << " voices" << (wider ? "" : " (SSE)") << ", voice " << v << ", sample " << i;
    }
}
