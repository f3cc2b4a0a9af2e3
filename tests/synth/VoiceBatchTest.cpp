#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "dsp/NoiseGenerator.h"
#include "dsp/VoiceFilterBatch.h"
#include "dsp/Vintage.h"
#include "synth/Sound.h"
#include "synth/Voice.h"
#include "synth/VoiceBatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>
#include <string>
#include <tuple>

using osmira::synth::Voice;
using osmira::synth::VoiceSettings;

namespace
{
constexpr int blockSize = 32;
constexpr double batchSampleRate = 48000.0;

/** A framework synthesiser whose voices render one by one (the plain way) or through VoiceBatch. */
struct LayerUnderTest : juce::Synthesiser
{
    explicit LayerUnderTest (bool batchedToUse) : batched (batchedToUse) {}

    using juce::Synthesiser::startVoice;

    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) override
    {
        if (! batched)
            return juce::Synthesiser::renderVoices (output, startSample, numSamples);

        Voice* list[10];
        for (int i = 0; i < 10; ++i)
            list[i] = dynamic_cast<Voice*> (getVoice (i));
        if (shared != nullptr)
            shared->add (list, 10, output, startSample, numSamples);
        else
            osmira::synth::VoiceBatch::render (list, 10, output, startSample, numSamples);
    }
    using juce::Synthesiser::renderVoices;

    bool batched;
    osmira::synth::VoiceBatch* shared = nullptr; // the batch both layers' voices join, when set
};

/** Ten voices wired as a layer wires them, seeded alike and prepared with copies of one noise
    generator, so two rigs differ only in how their voices are rendered. */
struct Rig
{
    Rig (bool batched, const osmira::dsp::NoiseGenerator& noiseSource) : synth (batched)
    {
        noise = std::make_unique<osmira::dsp::NoiseGenerator> (noiseSource);
        for (int i = 0; i < 10; ++i)
        {
            auto* voice = new Voice (i);
            voice->seedRandomSources (halvane::RandomSource::deriveSeed (1234, (std::uint64_t) i));
            voice->setVintage (&vintage);
            voice->setNoiseGenerator (noise.get());
            voice->setGlobalReleaseValue (&globalRelease);
            synth.addVoice (voice);
        }
        synth.addSound (sound);
        synth.setCurrentPlaybackSampleRate (batchSampleRate);
        noise->prepare (blockSize);
        for (int i = 0; i < 10; ++i)
            voice (i).prepare ({ batchSampleRate, (juce::uint32) blockSize, 2 });
        vintage.update (0.6f, false);
    }

    Voice& voice (int i) { return *dynamic_cast<Voice*> (synth.getVoice (i)); }

    void configure (float filterRev)
    {
        for (int i = 0; i < 10; ++i)
        {
            auto& s = voice (i).getSettings();
            s.filterRev = filterRev;
            s.osc1Square = 1.0f;
            s.osc1Sync = 1.0f;
            s.osc2Sawtooth = 1.0f;
            s.osc2Square = 1.0f;
            s.mixerOsc2Level = 0.8f;
            s.mixerNoiseLevel = 0.3f;
            s.filterCutoff = 0.5f;
            s.filterResonance = 0.9f;
            s.filterEnvAmount = 0.5f;
            s.filterDecay = 0.5f;
            s.filterSustain = 0.4f;
            s.filterRelease = 0.3f;
            s.amplifierRelease = 0.2f;
            s.polyModFilter = 1.0f;
            s.polyModFreq1 = 1.0f;
            s.polyModPulseWidth1 = 1.0f;
            s.polyModVolume = 0.2f;
            s.polyModOsc2Amount = 0.3f;
            s.filterQComp = 4.0f;
        }
    }

    /** The voices play, three of them end early: seven fill two registers of four lanes partly and then
        one, ten fill three and then two. */
    juce::AudioBuffer<float> play (int numSamples, int numVoices = 7)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        start (numVoices, 40);
        for (int done = 0; done < numSamples; done += blockSize)
        {
            renderBlock (done == numSamples / 3);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, block, c, 0, blockSize);
        }
        return out;
    }

    void start (int numVoices, int lowestNote)
    {
        for (int v = 0; v < numVoices; ++v)
            synth.startVoice (&voice (v), sound.get(), 1, lowestNote + 5 * v, 0.5f + 0.05f * (float) v);
    }

    /** One block into block; with release, three voices are released first. */
    void renderBlock (bool release)
    {
        if (release)
            for (int v = 0; v < 3; ++v)
                voice (v).stopNote (0.5f, true);

        block.clear();
        noise->process (blockSize);
        synth.renderNextBlock (block, midi, 0, blockSize);
    }

    LayerUnderTest synth;
    juce::SynthesiserSound::Ptr sound { new osmira::synth::Sound (1) };
    std::unique_ptr<osmira::dsp::NoiseGenerator> noise;
    osmira::dsp::Vintage vintage;
    std::atomic<float> globalRelease { 1.0f };
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};

/** Two layers of ten voices, their voices rendered one by one or all in one batch across the layers;
    the layers' filter models may differ. */
struct TwoLayers
{
    TwoLayers (bool batched, const osmira::dsp::NoiseGenerator& noise, float filterRevA, float filterRevB)
        : a (batched, noise), b (batched, noise), isBatched (batched)
    {
        a.configure (filterRevA);
        b.configure (filterRevB);
    }

    /** numVoices across both layers (the first layer takes the odd one); four channels: a's, then b's. */
    juce::AudioBuffer<float> play (int numSamples, int numVoices)
    {
        juce::AudioBuffer<float> out (4, numSamples);
        a.start ((numVoices + 1) / 2, 40);
        b.start (numVoices / 2, 43);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            osmira::synth::VoiceBatch shared;
            a.synth.shared = b.synth.shared = isBatched ? &shared : nullptr;
            a.renderBlock (done == numSamples / 3);
            b.renderBlock (done == numSamples / 2);
            shared.finish();
            a.synth.shared = b.synth.shared = nullptr;

            for (int c = 0; c < 2; ++c)
            {
                out.copyFrom (c, done, a.block, c, 0, blockSize);
                out.copyFrom (2 + c, done, b.block, c, 0, blockSize);
            }
        }
        return out;
    }

    Rig a, b;
    bool isBatched;
};

/** Filter model (0: Rev 1/2, 1: Rev 3) and number of voices playing. */
class VoiceBatchRender : public ::testing::TestWithParam<std::tuple<float, int>>
{
};
} // namespace

// The batched filters are an optimisation only: the layer sounds exactly as with the voices rendered
// one by one, for both filter models, through note starts, releases and voice ends.
TEST_P (VoiceBatchRender, SoundsExactlyAsTheVoicesRenderedOneByOne)
{
    const osmira::dsp::NoiseGenerator noise;
    Rig plain (false, noise), batched (true, noise);
    const auto [filterRev, numVoices] = GetParam();
    plain.configure (filterRev);
    batched.configure (filterRev);

    const auto numSamples = (int) batchSampleRate;
    const auto expected = plain.play (numSamples, numVoices);
    const auto actual = batched.play (numSamples, numVoices);

    ASSERT_GT (expected.getMagnitude (0, 0, numSamples), 0.01f) << "the rig must really sound";
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

/** Filter models of the two layers (0: Rev 1/2, 1: Rev 3), number of voices playing across both,
    and whether the batch may use the processor's widest lanes. */
class CrossLayerVoiceBatchRender : public ::testing::TestWithParam<std::tuple<float, float, int, bool>>
{
};

// One batch across both layers' voices sounds exactly as each layer's voices rendered one by one,
// on the baseline lanes and on the widest ones the processor has.
TEST_P (CrossLayerVoiceBatchRender, SoundsExactlyAsTheVoicesRenderedOneByOne)
{
    const auto [revA, revB, numVoices, wide] = GetParam();
    if (wide && ! osmira::dsp::VoiceFilterBatch::hasWideLanes())
        GTEST_SKIP() << "the processor has no wide lanes";

    osmira::dsp::VoiceFilterBatch::setWideLanesAllowed (wide);
    const osmira::dsp::NoiseGenerator noise;
    TwoLayers plain (false, noise, revA, revB), batched (true, noise, revA, revB);

    const auto numSamples = (int) batchSampleRate / 2;
    const auto expected = plain.play (numSamples, numVoices);
    const auto actual = batched.play (numSamples, numVoices);
    osmira::dsp::VoiceFilterBatch::setWideLanesAllowed (true);

    for (int c = 0; c < 4; ++c)
    {
        ASSERT_GT (expected.getMagnitude (c, 0, numSamples), 0.01f) << "both layers must really sound";
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Layers, CrossLayerVoiceBatchRender,
                          ::testing::Combine (::testing::Values (0.0f, 1.0f), ::testing::Values (0.0f, 1.0f), ::testing::Values (7, 10, 14, 20),
                                              ::testing::Bool()),
                          [] (const auto& info) {
                              const auto model = [] (float rev) { return rev < 0.5f ? std::string ("Rev12") : std::string ("Rev3"); };
                              return model (std::get<0> (info.param)) + "And" + model (std::get<1> (info.param)) + "With"
                                     + std::to_string (std::get<2> (info.param)) + "Voices" + (std::get<3> (info.param) ? "Wide" : "Baseline");
                          });

// A voice alone in its batch takes the scalar path: still the same sound.
TEST (VoiceBatchRenderAlone, OneVoiceSoundsExactlyAsRenderedAlone)
{
    const osmira::dsp::NoiseGenerator noise;
    Rig plain (false, noise), batched (true, noise);
    plain.configure (0.0f);
    batched.configure (0.0f);

    const auto expected = plain.play (4800, 1);
    const auto actual = batched.play (4800, 1);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i)) << i;
}

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*BatchCost*'. Twenty voices (two layers' worth) of
    both filter models, rendered one by one and batched, alternately, in the same process; prints the
    real-time factor of each. */
TEST (VoiceBatchRender, DISABLED_BatchCostBenchmark)
{
    const osmira::dsp::NoiseGenerator noise;
    for (float rev : { 0.0f, 1.0f })
    {
        double seconds[2] {};
        for (int round = 0; round < 3; ++round)
        {
            for (int batchedRound = 0; batchedRound < 2; ++batchedRound)
            {
                Rig layers[2] { Rig (batchedRound == 1, noise), Rig (batchedRound == 1, noise) };
                for (auto& layer : layers)
                    layer.configure (rev);
                const auto start = std::chrono::steady_clock::now();
                for (auto& layer : layers)
                    layer.play ((int) batchSampleRate * 2, 10);
                seconds[batchedRound] += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            }
        }
        std::printf ("%s, 20 voices: one by one %.1f x real time, batched %.1f x real time\n", rev < 0.5f ? "Rev 1/2" : "Rev 3",
                     6.0 / seconds[0], 6.0 / seconds[1]);
    }
}

INSTANTIATE_TEST_SUITE_P (FilterModels, VoiceBatchRender, ::testing::Combine (::testing::Values (0.0f, 1.0f), ::testing::Values (7, 10)),
                          [] (const auto& info) {
                              return (std::get<0> (info.param) < 0.5f ? std::string ("Rev12") : std::string ("Rev3")) + "With"
                                     + std::to_string (std::get<1> (info.param)) + "Voices";
                          });

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*StageCost*'. The stage loop alone for twenty
    Rev 1/2 filters: as two layers' batches of ten and as one batch of twenty, on the baseline lanes
    and the widest ones; prints nanoseconds per high-rate sample of all twenty voices. */
TEST (VoiceBatchRender, DISABLED_StageCostBenchmark)
{
    const juce::ScopedNoDenormals noDenormals; // as the processor renders
    constexpr int n = 512, numFilters = 20;
    std::vector<std::unique_ptr<osmira::dsp::Rev12Filter>> owned;
    osmira::dsp::Rev12Filter* filters[numFilters];
    juce::Random random (3);
    for (int i = 0; i < numFilters; ++i)
    {
        owned.push_back (std::make_unique<osmira::dsp::Rev12Filter> (i % 10));
        auto& filter = *owned.back();
        filter.prepare ((float) batchSampleRate, n);
        filter.setCutoff (0.4f + 0.01f * (float) i);
        filter.setResonance (0.8f);
        filter.beginBatch (n, 0);
        auto* samples = filter.getBatchSamples();
        for (int s = 0; s < 4 * n; ++s)
            samples[s] = random.nextFloat() - 0.5f;
        filters[i] = &filter;
    }

    for (const bool wide : { false, true })
    {
        osmira::dsp::VoiceFilterBatch::setWideLanesAllowed (wide);
        for (const int perBatch : { 10, 20 })
        {
            double best = 1.0e9;
            for (int round = 0; round < 5; ++round)
            {
                const auto start = std::chrono::steady_clock::now();
                for (int repeat = 0; repeat < 200; ++repeat)
                    for (int first = 0; first < numFilters; first += perBatch)
                        osmira::dsp::VoiceFilterBatch::processStages (filters + first, perBatch, n);
                best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            }
            std::printf ("%s lanes, batches of %d: %.1f ns per high-rate sample of twenty voices\n", wide ? "wide" : "baseline", perBatch,
                         1.0e9 * best / (200.0 * 4 * n));
        }
    }
    osmira::dsp::VoiceFilterBatch::setWideLanesAllowed (true);
}
