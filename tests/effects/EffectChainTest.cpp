#include "EffectTestSupport.h"

#include "effects/EffectChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement allocation functions below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations while a test asks for it: the chain must not allocate while processing.
namespace
{
std::atomic<bool> countingAllocations { false };
std::atomic<int> allocationCount { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

namespace osmira::dsp::test
{
namespace
{
juce::AudioBuffer<float> makeNoise (int samples, int seed = 1, float amplitude = 0.5f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (channel, n, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void renderChain (EffectChain& chain, juce::AudioBuffer<float>& buffer, int blockSize = 32)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        chain.process (buffer, start, std::min (blockSize, buffer.getNumSamples() - start));
}

struct ChainFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    DawSyncHandler tempo;
    static constexpr double sampleRate = 48000.0;

    std::unique_ptr<EffectChain> makeChain (int layer = 1, double rate = sampleRate)
    {
        auto chain = std::make_unique<EffectChain> (parameters, tempo, layer);
        chain->prepare (makeSpec (rate));
        return chain;
    }
};
} // namespace

TEST_F (ChainFixture, EmptySlotsAndSendsOffPassTheSignalBitExact)
{
    parameters["DelayLevel"] = 1.0f;
    parameters["ReverbLevel"] = 1.0f;
    parameters["FxSlot1EnableA"] = 1.0f; // enabled, but the slot holds no effect
    auto chain = makeChain();
    const auto input = makeNoise (48000);
    auto output = input;
    renderChain (*chain, output);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_EQ (output.getSample (channel, n), input.getSample (channel, n)) << channel << " " << n;
}

TEST_F (ChainFixture, SlotSwitchesFadeOverFiftyMilliseconds)
{
    // The compressor as a plain gain: ratio 1, make-up -10 dB, so wet = 0.316 x.
    parameters["FxSlot1"] = 6.0f;
    parameters["CompressorRatio"] = 1.0f;
    parameters["CompressorThreshold"] = 0.0f;
    parameters["CompressorGain"] = -10.0f;
    parameters["CompressorMix"] = 1.0f;
    auto chain = makeChain();
    const auto wetGain = juce::Decibels::decibelsToGain (-10.0f);

    juce::AudioBuffer<float> ones (2, 4800);
    const auto fill = [&] { juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 4800); };

    fill();
    renderChain (*chain, ones); // off: untouched
    EXPECT_EQ (ones.getSample (0, 4799), 1.0f);

    parameters["FxSlot1EnableA"] = 1.0f;
    fill();
    renderChain (*chain, ones);
    // Linear cross-fade over 2400 samples from dry to wet.
    EXPECT_NEAR (ones.getSample (0, 1199), 1.0f + (wetGain - 1.0f) * 1200.0f / 2400.0f, 1e-3f);
    EXPECT_NEAR (ones.getSample (0, 2399), wetGain, 1e-4f);
    EXPECT_NEAR (ones.getSample (0, 4799), wetGain, 1e-5f);

    parameters["FxSlot1EnableA"] = 0.0f;
    fill();
    renderChain (*chain, ones);
    EXPECT_NEAR (ones.getSample (0, 1199), wetGain + (1.0f - wetGain) * 1200.0f / 2400.0f, 1e-3f);
    for (int n = 2400; n < 4800; ++n)
        ASSERT_EQ (ones.getSample (0, n), 1.0f) << n; // settled and off: the slot costs nothing
}

TEST_F (ChainFixture, DelaySwitchFadesItsLevelAndStopsTouchingTheSignal)
{
    parameters["DelayTimeL"] = 0.01f; // raised to the 10 ms minimum: 480 samples
    parameters["DelayTimeR"] = 0.01f;
    parameters["DelayLevel"] = 1.0f;
    parameters["FxDelayEnableA"] = 1.0f;
    auto chain = makeChain();

    // An impulse at the switch-on and one after the fade: the first echo comes while the level is at
    // 481 / 2400 of its way up.
    auto buffer = makeImpulse (9600);
    buffer.setSample (0, 4800, 1.0f);
    renderChain (*chain, buffer);
    const auto early = buffer.getSample (0, 480);
    const auto late = buffer.getSample (0, 5280);
    EXPECT_GT (late, 0.5f);
    EXPECT_NEAR (early / late, 481.0f / 2400.0f, 2e-3f);

    parameters["FxDelayEnableA"] = 0.0f;
    auto quiet = makeNoise (9600, 3);
    const auto original = quiet;
    renderChain (*chain, quiet);
    for (int n = 2400; n < 9600; ++n)
        ASSERT_EQ (quiet.getSample (0, n), original.getSample (0, n)) << n;
}

namespace
{
bool isAllZero (const juce::AudioBuffer<float>& buffer, int from)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = from; n < buffer.getNumSamples(); ++n)
            if (buffer.getSample (channel, n) != 0.0f)
                return false;
    return true;
}

bool allAsleep (EffectChain& chain)
{
    return chain.isSlotEffectAsleep (0, 1) && chain.isSlotEffectAsleep (1, 3) && chain.isDelayAsleep() && chain.isReverbAsleep();
}
} // namespace

// Silence in gives bit-exact silence out with every effect asleep; sound wakes them, and once the tails
// have died away they sleep again.
TEST_F (ChainFixture, EffectsSleepThroughSilenceAndWakeForSound)
{
    parameters["FxSlot1"] = 1.0f; // chorus
    parameters["FxSlot2"] = 3.0f; // distortion
    parameters["ChorusMix"] = 0.5f;
    parameters["DelayTimeL"] = 0.25f;
    parameters["DelayTimeR"] = 0.25f;
    parameters["DelayFb"] = 0.5f;
    parameters["DelayLevel"] = 1.0f;
    parameters["ReverbLevel"] = 1.0f;
    parameters["ReverbDecay"] = 0.5f;
    for (const auto* id : { "FxSlot1EnableA", "FxSlot2EnableA", "FxDelayEnableA", "FxReverbEnableA" })
        parameters[id] = 1.0f;
    auto chain = makeChain();

    // The fades of the switch-on leave traces far below -120 dBFS, which the reverb holds for up to 2 s.
    juce::AudioBuffer<float> silence (2, 48000);
    for (int second = 0; second < 4 && ! allAsleep (*chain); ++second)
    {
        silence.clear();
        renderChain (*chain, silence);
    }
    EXPECT_TRUE (allAsleep (*chain));
    silence.clear();
    renderChain (*chain, silence);
    EXPECT_TRUE (isAllZero (silence, 0));

    auto burst = makeNoise (4800, 7);
    renderChain (*chain, burst);
    EXPECT_FALSE (chain->isSlotEffectAsleep (0, 1));
    EXPECT_FALSE (chain->isDelayAsleep());
    EXPECT_FALSE (chain->isReverbAsleep());

    // The echoes and the reverb tail still come after the input has stopped ...
    silence.clear();
    renderChain (*chain, silence);
    EXPECT_GT (silence.getMagnitude (0, 24000, 24000), 0.01f);

    // ... and end in exact silence with everything asleep.
    bool slept = false;
    for (int second = 0; second < 60 && ! slept; ++second)
    {
        silence.clear();
        renderChain (*chain, silence);
        slept = allAsleep (*chain);
    }
    EXPECT_TRUE (slept);
    silence.clear();
    renderChain (*chain, silence);
    EXPECT_TRUE (isAllZero (silence, 0));
}

// Switched on while nothing plays, the chorus fades its mix in from silence: the fade gives exact silence,
// so the delay and the reverb behind it sleep at once instead of holding the fade's traces for seconds.
TEST_F (ChainFixture, SilenceAtStartUpStaysExactWhileTheSlotsFadeIn)
{
    parameters["FxSlot2"] = 1.0f; // chorus
    parameters["ChorusMix"] = 0.5f;
    parameters["DelayLevel"] = 1.0f;
    parameters["ReverbLevel"] = 1.0f;
    for (const auto* id : { "FxSlot2EnableA", "FxDelayEnableA", "FxReverbEnableA" })
        parameters[id] = 1.0f;
    auto chain = makeChain();

    juce::AudioBuffer<float> silence (2, 9600); // 0.2 s: four times the switch-on fades
    silence.clear();
    renderChain (*chain, silence);
    EXPECT_TRUE (isAllZero (silence, 0));
    EXPECT_TRUE (isAllZero (silence, 1));
    EXPECT_TRUE (chain->isSlotEffectAsleep (1, 1));
    EXPECT_TRUE (chain->isDelayAsleep());
    EXPECT_TRUE (chain->isReverbAsleep());
}

// While its switch-on fade keeps it awake, the chorus in the chain renders exactly what the chorus alone
// renders once a signal comes: only its sub-threshold traces from silent input before it are left out.
// (Silence longer than the 0.05 s fade lets it sleep, which the sleeping tests cover.)
TEST_F (ChainFixture, ChorusAfterStartUpSilenceRendersAsAlone)
{
    parameters["FxSlot2"] = 1.0f;
    parameters["FxSlot2EnableA"] = 1.0f;
    parameters["ChorusMix"] = 0.7f;
    parameters["ChorusMode"] = 3.0f;
    for (const int silentBlocks : { 0, 1, 17, 40, 74 })
    {
        SCOPED_TRACE (silentBlocks);
        auto chain = makeChain();
        osmira::dsp::Chorus alone (parameters);
        alone.prepare (makeSpec (sampleRate));
        alone.setBypassed (false);
        alone.setWetProportion (alone.getMix());

        const auto silentSamples = silentBlocks * 32;
        juce::AudioBuffer<float> input (2, silentSamples + 9600);
        input.clear();
        const auto noise = makeNoise (9600, 3);
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, silentSamples, noise, channel, 0, 9600);

        auto inChain = input;
        renderChain (*chain, inChain);
        auto reference = input;
        for (int start = 0; start < reference.getNumSamples(); start += 32)
        {
            auto block = juce::dsp::AudioBlock<float> (reference).getSubBlock ((size_t) start, 32);
            alone.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        auto tracesBefore = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int n = 0; n < silentSamples; ++n)
            {
                ASSERT_EQ (inChain.getSample (channel, n), 0.0f) << channel << " " << n;
                tracesBefore = std::max (tracesBefore, std::abs (reference.getSample (channel, n)));
            }
            for (int n = silentSamples; n < input.getNumSamples(); ++n)
                ASSERT_EQ (inChain.getSample (channel, n), reference.getSample (channel, n)) << channel << " " << n;
        }
        EXPECT_LT (tracesBefore, SilenceGate::threshold);
        EXPECT_GT (inChain.getMagnitude (0, silentSamples + 4800, 4800), 0.1f);
    }
}

// The delay stays awake for as long as its time: an echo after a silent stretch still comes out.
TEST_F (ChainFixture, TheDelayWaitsForItsEchoBeforeSleeping)
{
    parameters["DelayTimeL"] = 2.0f;
    parameters["DelayTimeR"] = 2.0f;
    parameters["DelayLevel"] = 1.0f;
    parameters["FxDelayEnableA"] = 1.0f;
    auto chain = makeChain();

    juce::AudioBuffer<float> warmUp (2, 4800);
    warmUp.clear();
    renderChain (*chain, warmUp); // the level has faded in

    auto buffer = makeImpulse (3 * 48000);
    renderChain (*chain, buffer);
    EXPECT_GT (buffer.getMagnitude (0, 96000 - 100, 200), 0.5f);
}

TEST_F (ChainFixture, LayersShareSettingsButNotSwitches)
{
    parameters["DelayLevel"] = 1.0f;
    parameters["FxDelayEnableA"] = 1.0f;
    auto layerA = makeChain (1);
    auto layerB = makeChain (2);
    auto a = makeImpulse (9600);
    auto b = makeImpulse (9600);
    renderChain (*layerA, a);
    renderChain (*layerB, b);
    EXPECT_GT (std::abs (a.getSample (0, 6000)), 0.1f);
    EXPECT_EQ (rms (b, 0, 1, 9599), 0.0);
}

TEST_F (ChainFixture, SameTypeInBothSlotsRunsTwoIndependentInstances)
{
    // Two tremolos at full depth, synced to 1/8 beat at 120 BPM: the gain is the square of one
    // tremolo's, with the same 62.5 ms cycle (a shared instance would run its LFO twice per block).
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["FxSlot1"] = 5.0f;
    parameters["FxSlot2"] = 5.0f;
    parameters["FxSlot1EnableA"] = 1.0f;
    parameters["FxSlot2EnableA"] = 1.0f;
    parameters["TremoloSync"] = 1.0f;
    parameters["TremoloRate"] = 1.0f;
    parameters["TremoloDepth"] = 1.0f;
    auto chain = makeChain();
    juce::AudioBuffer<float> ones (2, 48000);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (ones.getWritePointer (channel), 1.0f, 48000);
    renderChain (*chain, ones);
    EXPECT_NEAR (meanCrossingInterval (ones, 0, 0.25f, 4800), 3000.0, 1.0);
    float highest = 0.0f;
    for (int n = 4800; n < 48000; ++n)
        highest = std::max (highest, ones.getSample (0, n));
    // Each tremolo's 2.5 ms edge follower rounds its peak a little at this fast rate.
    EXPECT_GT (highest, 0.95f);
}

TEST_F (ChainFixture, ProcessingNeverAllocates)
{
    for (const auto& range : effectSettingRanges)
        parameters[range.id] = range.maximum;
    for (const auto* id : { "FxSlot1EnableA", "FxSlot2EnableA", "FxDelayEnableA", "FxReverbEnableA" })
        parameters[id] = 1.0f;
    auto chain = makeChain();
    auto buffer = makeNoise (4800);

    // Slot types switch between blocks, a tempo change arrives and the layer resets.
    allocationCount = 0;
    for (int type = 0; type <= 6; ++type)
    {
        parameters["FxSlot1"] = (float) type;
        parameters["FxSlot2"] = (float) (6 - type);
        countingAllocations = true;
        renderChain (*chain, buffer);
        countingAllocations = false;
    }
    countingAllocations = true;
    tempo.setTempo (90.0, juce::sendNotificationSync);
    renderChain (*chain, buffer);
    chain->reset();
    renderChain (*chain, buffer);
    countingAllocations = false;
    EXPECT_EQ (allocationCount.load(), 0);
}

struct StabilityCase
{
    int slotType;
    double sampleRate;
    bool maximum;
};

class ChainStability : public ChainFixture, public ::testing::WithParamInterface<StabilityCase>
{
};

TEST_P (ChainStability, StaysBoundedAtExtremeSettings)
{
    const auto [slotType, rate, maximum] = GetParam();
    tempo.setTempo (120.0, juce::sendNotificationSync);
    for (const auto& range : effectSettingRanges)
        parameters[range.id] = maximum ? range.maximum : range.minimum;
    parameters["FxSlot1"] = (float) slotType;
    parameters["FxSlot2"] = (float) slotType;
    for (const auto* id : { "FxSlot1EnableA", "FxSlot2EnableA", "FxDelayEnableA", "FxReverbEnableA" })
        parameters[id] = 1.0f;

    auto chain = makeChain (1, rate);
    chain->setKeyTrackNote (127);
    auto loud = makeNoise ((int) rate / 8, 5, 1.0f);
    renderChain (*chain, loud);
    float loudPeak = 0.0f;
    ASSERT_TRUE (isFiniteAndNormal (loud, loudPeak));
    // Two 12-stage phasers at 0.99 resonance in series ring loudly, but finitely.
    EXPECT_LT (loudPeak, 1e4f);

    // After the input stops, the sends and resonances ring on, finitely.
    juce::AudioBuffer<float> tail (2, (int) rate / 4);
    tail.clear();
    renderChain (*chain, tail);
    float tailPeak = 0.0f;
    ASSERT_TRUE (isFiniteAndNormal (tail, tailPeak));
    EXPECT_LT (tailPeak, 1e4f);
}

std::vector<StabilityCase> stabilityCases()
{
    std::vector<StabilityCase> cases;
    for (int type = 1; type <= 6; ++type)
        for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
            for (const auto maximum : { false, true })
                cases.push_back ({ type, rate, maximum });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EverySlotRateAndExtreme, ChainStability, ::testing::ValuesIn (stabilityCases()),
                          [] (const ::testing::TestParamInfo<StabilityCase>& testCase)
                          {
                              const auto& param = testCase.param;
                              return "type" + std::to_string (param.slotType) + "_" + std::to_string ((int) param.sampleRate)
                                     + (param.maximum ? "_max" : "_min");
                          });
} // namespace osmira::dsp::test

namespace osmira::dsp::test
{
// Cost of one 32-sample stereo block at 48 kHz for each configuration (run with
// --gtest_also_run_disabled_tests; prints microseconds per block, asserts nothing about speed).
TEST_F (ChainFixture, DISABLED_BlockCostBenchmark)
{
    struct Configuration
    {
        const char* name;
        int slotType;
        bool delayOn, reverbOn;
    };
    const Configuration configurations[] = {
        { "all off", 0, false, false }, { "chorus", 1, false, false },     { "phaser", 2, false, false },
        { "distortion", 3, false, false }, { "filter", 4, false, false }, { "tremolo", 5, false, false },
        { "compressor", 6, false, false }, { "delay", 0, true, false },   { "reverb", 0, false, true },
        { "selected but off", 1, false, false },
    };
    for (const auto& range : effectSettingRanges)
        parameters[range.id] = 0.5f * (range.minimum + range.maximum);

    for (const auto& configuration : configurations)
    {
        parameters["FxSlot1"] = (float) configuration.slotType;
        parameters["FxSlot1EnableA"] = configuration.slotType != 0 && std::string (configuration.name) != "selected but off";
        parameters["FxDelayEnableA"] = configuration.delayOn;
        parameters["FxReverbEnableA"] = configuration.reverbOn;
        auto chain = makeChain();
        auto buffer = makeNoise (48000);
        renderChain (*chain, buffer); // fades settle
        const auto start = juce::Time::getHighResolutionTicks();
        for (int repeat = 0; repeat < 10; ++repeat)
            renderChain (*chain, buffer);
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        std::printf ("%-18s %8.3f us per block\n", configuration.name, seconds * 1e6 / (10.0 * 48000.0 / 32.0));
    }
}
} // namespace osmira::dsp::test
