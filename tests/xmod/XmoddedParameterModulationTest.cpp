#include "../parameters/ParameterModelFixture.h"

#include "parameters/XmoddedParameterGlobal.h"
#include "parameters/XmoddedParameterMaster.h"
#include "parameters/XmoddedParameterPoly.h"
#include "processor/PluginProcessor.h"

#include <vector>

#include <gtest/gtest.h>

using namespace osmira;
using namespace osmira::test;

namespace
{
constexpr double modulationRate = 48000.0;
constexpr int modulationBlockSize = 32;

struct CutoffFixture : ::testing::Test
{
    ParameterModel model;
    XmoddedParameterPoly* cutoff = nullptr;

    void SetUp() override
    {
        cutoff = dynamic_cast<XmoddedParameterPoly*> (model.parameters.getParameter ("FilterCutoff", 1));
        ASSERT_NE (cutoff, nullptr);
        model.parameters.prepareToPlay (modulationRate);
        cutoff->setValueNotifyingHost (0.25f);
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            model.parameters.processChangedParameters (modulationBlockSize);
    }

    float normalisedVoiceValue (int voice) const
    {
        return cutoff->getNormalisableRange().convertTo0to1 (cutoff->getVoiceValue (voice));
    }
};
} // namespace

// The editor's rings exist only once the target is shown, and only the current voice writes into them.
TEST_F (CutoffFixture, DisplayRingsExistOnDemandAndFollowTheCurrentVoice)
{
    model.set ("FilterCutoffXlfoAmnt", 1.0f, 1);
    runBlocks (100); // the base value settles at 0.25
    EXPECT_EQ (cutoff->getLfoDisplayRing(), nullptr);
    EXPECT_EQ (cutoff->getEnvelopeDisplayRing(), nullptr);

    cutoff->voiceStarted (0, 60, 1.0f);
    cutoff->voiceStarted (1, 64, 1.0f);
    runBlocks (4);
    for (int voice = 0; voice < XmoddedParameterPoly::numVoiceSlots; ++voice)
        EXPECT_EQ (cutoff->getXlfo (voice)->getDisplayRing(), nullptr) << voice;

    cutoff->setDisplayEnabled (true);
    auto* lfoRing = cutoff->getLfoDisplayRing();
    auto* envelopeRing = cutoff->getEnvelopeDisplayRing();
    ASSERT_NE (lfoRing, nullptr);
    ASSERT_NE (envelopeRing, nullptr);

    runBlocks (3);
    EXPECT_EQ (lfoRing->getNumReady(), 3);
    EXPECT_EQ (cutoff->getXlfo (1)->getDisplayRing(), lfoRing);
    EXPECT_EQ (cutoff->getXlfo (0)->getDisplayRing(), nullptr);

    // The values in the ring are the current voice's LFO: they move its value around the base.
    float value = 0.0f, last = 0.0f;
    while (lfoRing->pop (value))
        last = value;
    EXPECT_NEAR (normalisedVoiceValue (1), juce::jlimit (0.0f, 1.0f, 0.25f + last), 2.0e-3f);

    model.set ("FilterCutoffXadsrAmnt", 0.5f, 1);
    runBlocks (3);
    EXPECT_GT (envelopeRing->getNumReady(), 0);
    EXPECT_EQ (cutoff->getXadsr (1)->getEnvelope().getDisplayRing(), envelopeRing);
    EXPECT_EQ (cutoff->getXadsr (0)->getEnvelope().getDisplayRing(), nullptr);

    // Switched off, the rings stay but take nothing.
    cutoff->setDisplayEnabled (false);
    while (lfoRing->pop (value)) {}
    while (envelopeRing->pop (value)) {}
    runBlocks (3);
    EXPECT_EQ (lfoRing->getNumReady(), 0);
    EXPECT_EQ (envelopeRing->getNumReady(), 0);
    EXPECT_EQ (cutoff->getLfoDisplayRing(), lfoRing);
}

// Each voice's envelope follows its own note: two notes 1 s apart each jump by the amount.
TEST_F (CutoffFixture, EnvelopeAmountLiftsEachVoiceFromItsOwnStart)
{
    model.set ("FilterCutoffXadsrAmnt", 0.5f, 1);
    runBlocks (100);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.25f, 1.0e-4f);

    cutoff->voiceStarted (0, 60, 1.0f);
    runBlocks (1);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.75f, 1.0e-3f);
    EXPECT_NEAR (normalisedVoiceValue (1), 0.25f, 1.0e-4f);

    runBlocks (static_cast<int> (modulationRate) / modulationBlockSize);
    cutoff->voiceStarted (1, 64, 1.0f);
    runBlocks (1);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.75f, 1.0e-3f);
    EXPECT_NEAR (normalisedVoiceValue (1), 0.75f, 1.0e-3f);

    // Release 0.0001 s: after a few blocks voice 0 is back at its base value.
    cutoff->voiceReleased (0);
    runBlocks (4);
    EXPECT_NEAR (normalisedVoiceValue (0), 0.25f, 1.0e-3f);
    EXPECT_NEAR (normalisedVoiceValue (1), 0.75f, 1.0e-3f);
}

TEST_F (CutoffFixture, LfoMovesTheVoiceValueAroundTheBaseWithinRange)
{
    model.set ("FilterCutoffXlfoAmnt", 1.0f, 1);
    cutoff->voiceStarted (0, 60, 1.0f);

    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < static_cast<int> (modulationRate) / modulationBlockSize; ++i)
    {
        runBlocks (1);
        low = std::min (low, normalisedVoiceValue (0));
        high = std::max (high, normalisedVoiceValue (0));
    }

    // Base 0.25 plus a full-amount sine, clamped to 0..1.
    EXPECT_EQ (low, 0.0f);
    EXPECT_NEAR (high, 1.0f, 1.0e-3f);
}

// With both amounts at zero nothing modulates: every voice reads the plain value, voice events queue
// nothing, and once the smoother has settled the parameter costs nothing per block.
TEST_F (CutoffFixture, AllAmountsAtZeroGiveThePlainValueAndLeaveTheQueue)
{
    for (int voice = 0; voice < 3; ++voice)
        cutoff->voiceStarted (voice, 60 + voice, 0.8f);

    runBlocks (2400 / modulationBlockSize + 2);
    EXPECT_EQ (model.parameters.getNumQueuedChanges(), 0u);

    const auto plain = cutoff->getNormalisableRange().convertFrom0to1 (0.25f);
    for (int voice = 0; voice < XmoddedParameterPoly::numVoiceSlots; ++voice)
        EXPECT_FLOAT_EQ (cutoff->getVoiceValue (voice), plain) << voice;

    cutoff->voiceReleased (1);
    cutoff->voiceStopped (2);
    cutoff->voiceStarted (4, 70, 1.0f);
    EXPECT_EQ (model.parameters.getNumQueuedChanges(), 0u);

    // A modulating parameter stays queued block after block ...
    model.set ("FilterCutoffXlfoAmnt", 0.3f, 1);
    for (int i = 0; i < 200; ++i)
    {
        runBlocks (1);
        ASSERT_GE (model.parameters.getNumQueuedChanges(), 1u) << i;
    }

    // ... and leaves the queue once the amount is back at zero and its smoother has settled, with the
    // LFO's contribution gone.
    model.set ("FilterCutoffXlfoAmnt", 0.0f, 1);
    runBlocks (2400 / modulationBlockSize + 2);
    EXPECT_EQ (model.parameters.getNumQueuedChanges(), 0u);
    EXPECT_FLOAT_EQ (cutoff->getVoiceValue (0), plain);
    EXPECT_FLOAT_EQ (cutoff->getVoiceValue (4), plain);
}

TEST_F (CutoffFixture, PhaseLockKeepsEveryVoiceOnOneSharedLfo)
{
    model.set ("FilterCutoffXlfoAmnt", 0.5f, 1);
    model.set ("FilterCutoffXlfoRtrg", 1.0f, 1);
    model.set ("FilterCutoffXlfoPhsLck", 1.0f, 1);
    runBlocks (1);
    EXPECT_EQ (cutoff->getXlfo (7), cutoff->getXlfo (0));
    EXPECT_EQ (cutoff->getXlfo (12), cutoff->getXlfo (0));

    // With no voice counted the shared LFO stands still.
    const auto phaseBefore = cutoff->getXlfo (0)->getCore().getPhase();
    runBlocks (10);
    EXPECT_EQ (cutoff->getXlfo (0)->getCore().getPhase(), phaseBefore);

    cutoff->voiceStarted (0, 60, 1.0f);
    for (int block = 0; block < 400; ++block)
    {
        if (block == 137)
            cutoff->voiceStarted (3, 64, 1.0f);

        runBlocks (1);
        for (int voice = 1; voice < XmoddedParameterPoly::numVoiceSlots; ++voice)
            ASSERT_EQ (cutoff->getVoiceValue (voice), cutoff->getVoiceValue (0)) << block << " " << voice;
    }

    // Without the lock each voice runs its own LFO, and a silent slot reads the base value.
    model.set ("FilterCutoffXlfoPhsLck", 0.0f, 1);
    EXPECT_EQ (cutoff->getXlfo (12), nullptr);
    runBlocks (37);
    EXPECT_NE (cutoff->getVoiceValue (3), cutoff->getVoiceValue (0));
    EXPECT_NEAR (normalisedVoiceValue (5), 0.25f, 1.0e-4f);
}

// "1/4" typed into the synced modulationRate at 120 BPM: a 0.5 s cycle, measured on the voice's value.
TEST_F (CutoffFixture, SyncedQuarterRateGivesHalfASecondCycleAt120Bpm)
{
    auto& rateParameter = model.get ("FilterCutoffXlfoRate", 1);
    model.set ("FilterCutoffXlfoSync", 1.0f, 1);
    rateParameter.setValueNotifyingHost (rateParameter.getValueForText ("1/4"));
    EXPECT_EQ (rateParameter.getCurrentValueAsText(), "1/4");
    model.set ("FilterCutoffXlfoAmnt", 0.2f, 1);
    cutoff->setValueNotifyingHost (0.5f);
    cutoff->voiceStarted (0, 60, 1.0f);
    runBlocks (2400 / modulationBlockSize + 2); // past the smoothers

    std::vector<double> crossings;
    auto previous = normalisedVoiceValue (0) - 0.5f;
    for (int block = 1; block < 3 * 48000 / modulationBlockSize; ++block)
    {
        runBlocks (1);
        const auto value = normalisedVoiceValue (0) - 0.5f;
        if (previous < 0.0f && value >= 0.0f)
            crossings.push_back (block - 1 + previous / (previous - value));
        previous = value;
    }

    ASSERT_GE (crossings.size(), 4u);
    const auto cycle = (crossings.back() - crossings.front()) / (double) (crossings.size() - 1) * modulationBlockSize / modulationRate;
    EXPECT_NEAR (cycle, 0.5, 1.0e-3);
}

TEST_F (CutoffFixture, VoiceValuesAreClampedBeforeTheRangeMapping)
{
    struct Case { float base; float amount; float expected; };
    const Case cases[] { { 0.9f, 0.5f, 1.0f }, { 0.2f, -0.5f, 0.0f }, { 0.4f, 0.5f, 0.9f } };

    for (const auto& c : cases)
    {
        cutoff->setValueNotifyingHost (c.base);
        model.set ("FilterCutoffXadsrAmnt", c.amount, 1);
        cutoff->voiceStarted (0, 60, 1.0f);
        runBlocks (2400 / modulationBlockSize + 2);
        EXPECT_NEAR (normalisedVoiceValue (0), c.expected, 1.0e-4f) << c.base << " " << c.amount;
        cutoff->voiceStopped (0);
    }
}

namespace
{
/** A per-layer Global parameter (layer A's LFO initial amount) and a Master one (chorus depth). */
struct SharedModulatorFixture : ::testing::Test
{
    ParameterModel model;
    XmoddedParameterBase* global = nullptr;
    XmoddedParameterBase* master = nullptr;

    void SetUp() override
    {
        global = dynamic_cast<XmoddedParameterGlobal*> (model.parameters.getParameter ("LfoInitialAmount", 1));
        master = dynamic_cast<XmoddedParameterMaster*> (model.parameters.getParameter ("ChorusDpth", 0));
        ASSERT_NE (global, nullptr);
        ASSERT_NE (master, nullptr);
        model.parameters.prepareToPlay (modulationRate);
        global->setValueNotifyingHost (0.2f);
        master->setValueNotifyingHost (0.2f);
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            model.parameters.processChangedParameters (modulationBlockSize);
    }

    static float value (const XmoddedParameterBase* parameter) { return parameter->getBlockValue(); }
};
} // namespace

TEST_F (SharedModulatorFixture, GlobalWaitsForAVoiceWhileMasterModulatesAlways)
{
    model.set ("LfoInitialAmountXlfoAmnt", 0.5f, 1);
    model.set ("ChorusDpthXlfoAmnt", 0.5f);
    runBlocks (2400 / modulationBlockSize + 2);

    const auto globalPhase = global->getXlfo (0)->getCore().getPhase();
    const auto masterPhase = master->getXlfo (0)->getCore().getPhase();
    runBlocks (100);
    EXPECT_FLOAT_EQ (value (global), 0.2f);
    EXPECT_EQ (global->getXlfo (0)->getCore().getPhase(), globalPhase);
    EXPECT_NE (master->getXlfo (0)->getCore().getPhase(), masterPhase);
    EXPECT_NE (value (master), 0.2f);

    global->voiceStarted (2, 60, 1.0f);
    runBlocks (200);
    EXPECT_NE (value (global), 0.2f);

    // The single modulators answer for any voice index.
    EXPECT_EQ (global->getXlfo (9), global->getXlfo (0));
    EXPECT_EQ (master->getXadsr (42), master->getXadsr (0));
}

TEST_F (SharedModulatorFixture, GlobalEnvelopeResetsWithTheLastVoiceMasterWithEveryVoice)
{
    model.set ("LfoInitialAmountXadsrAmnt", 0.5f, 1);
    model.set ("ChorusDpthXadsrAmnt", 0.5f);
    runBlocks (2400 / modulationBlockSize + 2);

    for (auto* parameter : { global, master })
    {
        parameter->voiceStarted (0, 60, 1.0f);
        parameter->voiceStarted (1, 64, 1.0f);
    }
    runBlocks (10);
    EXPECT_NEAR (value (global), 0.7f, 1.0e-4f);
    EXPECT_NEAR (value (master), 0.7f, 1.0e-4f);

    // Any voice's release releases the shared envelope.
    global->voiceReleased (0);
    master->voiceReleased (0);
    EXPECT_EQ (global->getXadsr (0)->getEnvelope().getStage(), xmod::XadsrEnvelope::release);
    EXPECT_EQ (master->getXadsr (0)->getEnvelope().getStage(), xmod::XadsrEnvelope::release);

    // Re-gate both with a third voice, then stop the first two.
    global->voiceStarted (2, 67, 1.0f);
    master->voiceStarted (2, 67, 1.0f);
    runBlocks (10);
    global->voiceStopped (0);
    master->voiceStopped (0);
    EXPECT_NE (global->getXadsr (0)->getEnvelope().getStage(), xmod::XadsrEnvelope::idle);
    EXPECT_EQ (master->getXadsr (0)->getEnvelope().getStage(), xmod::XadsrEnvelope::idle);

    global->voiceStopped (1);
    EXPECT_NE (global->getXadsr (0)->getEnvelope().getStage(), xmod::XadsrEnvelope::idle);
    global->voiceStopped (2);
    EXPECT_EQ (global->getXadsr (0)->getEnvelope().getStage(), xmod::XadsrEnvelope::idle);
    runBlocks (1);
    EXPECT_FLOAT_EQ (value (global), 0.2f);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// The processor registers each layer's cross-modulated parameters (per-voice and Global) with that
// layer's voices only, so a note of layer B never gates layer A's envelopes; Master ones hear every voice.
TEST (XmoddedParameterVoices, LayerModulatorsFollowTheirOwnLayerAndMasterOnesEveryLayer)
{
    std::unique_ptr<PluginProcessor> processor (dynamic_cast<PluginProcessor*> (createPluginFilter()));
    ASSERT_NE (processor, nullptr);
    auto& parameters = processor->getParameters();
    auto* layerMode = parameters.getParameter ("LayerMode", 0);
    ASSERT_NE (layerMode, nullptr);
    layerMode->setValueNotifyingHost (layerMode->convertTo0to1 (1.0f)); // layer B alone

    processor->setRateAndBufferSizeDetails (modulationRate, 256);
    processor->prepareToPlay (modulationRate, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor->processBlock (buffer, midi);

    const auto voicesOf = [&parameters] (const char* id, int layer)
    {
        auto* parameter = dynamic_cast<XmoddedParameterBase*> (parameters.getParameter (id, layer));
        return parameter != nullptr ? parameter->getVoiceCount() : -1;
    };

    EXPECT_EQ (voicesOf ("FilterCutoff", 2), 1);
    EXPECT_EQ (voicesOf ("FilterCutoff", 1), 0);
    EXPECT_EQ (voicesOf ("LfoInitialAmount", 2), 1);
    EXPECT_EQ (voicesOf ("LfoInitialAmount", 1), 0);

    auto* master = dynamic_cast<XmoddedParameterMaster*> (parameters.getParameter ("ChorusDpth", 0));
    ASSERT_NE (master, nullptr);
    EXPECT_TRUE (master->getXadsr (0)->isGateOn());

    processor->releaseResources();
}

// The modulators alone: ten per-voice targets in each layer with LFO and envelope on, ten voices
// sounding in each layer (400 modulators), drained as the processor drains them. Run with
// --gtest_also_run_disabled_tests.
TEST (XmoddedParameterVoices, DISABLED_ModulationCostBenchmark)
{
    const char* targets[] { "FilterCutoff", "FilterResonance", "FilterEnvAmount", "FilterKeyboard", "Osc1PulseWidth",
                            "Osc2PulseWidth", "Osc2Fine", "MixerOsc1Level", "MixerOsc2Level", "PolyModOsc2Amount" };

    for (const auto modulated : { false, true })
    {
        ParameterModel model;
        model.parameters.prepareToPlay (modulationRate);

        for (int layer = 1; layer <= 2; ++layer)
        {
            for (const auto* target : targets)
            {
                const juce::String id (target);
                model.set (id + "XlfoAmnt", modulated ? 0.2f : 0.0f, layer);
                model.set (id + "XadsrAmnt", modulated ? 0.3f : 0.0f, layer);
                model.set (id + "XadsrAtt", 0.4f, layer);
                model.set (id + "XadsrDec", 0.5f, layer);
                model.set (id + "XadsrSus", 0.5f, layer);

                auto* parameter = dynamic_cast<XmoddedParameterPoly*> (model.parameters.getParameter (id, layer));
                ASSERT_NE (parameter, nullptr) << target;
                for (int voice = 0; voice < XmoddedParameterPoly::numVoiceSlots; ++voice)
                    parameter->voiceStarted (voice, 48 + voice, 0.8f);
            }
        }

        for (int block = 0; block < 1500; ++block)
            model.parameters.processChangedParameters (modulationBlockSize);

        constexpr int blocks = 15000; // 10 s at 48 kHz
        const auto start = juce::Time::getHighResolutionTicks();
        for (int block = 0; block < blocks; ++block)
            model.parameters.processChangedParameters (modulationBlockSize);
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

        std::printf ("%-14s %8.3f us per sub-block, %6.3f %% of real time, %zu queued\n", modulated ? "modulated" : "not modulated",
                     seconds * 1.0e6 / blocks, 100.0 * seconds / 10.0, model.parameters.getNumQueuedChanges());
    }
}

// With its LFO on but no voice sounding, a per-voice parameter cannot move, so it leaves the queue
// (idle costs nothing); the first voice brings it back with its LFO running, and it leaves again with
// the last voice, every slot back at the plain value.
TEST_F (CutoffFixture, ModulatingParameterRestsWithoutVoicesAndReturnsWithTheFirst)
{
    model.set ("FilterCutoffXlfoAmnt", 0.5f, 1);
    runBlocks (2400 / modulationBlockSize + 2);
    EXPECT_EQ (model.parameters.getNumQueuedChanges(), 0u);
    const auto plain = cutoff->getNormalisableRange().convertFrom0to1 (0.25f);

    cutoff->voiceStarted (3, 60, 0.8f);
    EXPECT_GE (model.parameters.getNumQueuedChanges(), 1u);
    auto largest = 0.0f;
    for (int i = 0; i < 1500; ++i) // 1 s: a whole cycle of the default LFO modulationRate or more
    {
        runBlocks (1);
        ASSERT_GE (model.parameters.getNumQueuedChanges(), 1u) << i;
        largest = std::max (largest, std::abs (normalisedVoiceValue (3) - 0.25f));
    }
    EXPECT_GT (largest, 0.05f);
    EXPECT_FLOAT_EQ (cutoff->getVoiceValue (0), plain); // a silent slot keeps the plain value

    cutoff->voiceStopped (3);
    runBlocks (2);
    EXPECT_EQ (model.parameters.getNumQueuedChanges(), 0u);
    EXPECT_FLOAT_EQ (cutoff->getVoiceValue (3), plain);
}
