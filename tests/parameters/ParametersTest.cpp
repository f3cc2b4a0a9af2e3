/*
 * Exercises the plugin's whole parameter set through a real model: how IDs resolve to layers, how
 * locks and resets spread, and how values reach the engine. A write puts the parameter in a queue,
 * and processChangedParameters drains that queue into the modulated values, so a test has to drain
 * before it reads one. An ID without a layer prefix resolves to the active layer, which the
 * SelectedLayer parameter moves. Tests that write build their own model; the read-only ones share
 * one.
 */
#include "ParameterModelFixture.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"
#include "parameters/XmoddedParameterBase.h"

#include <gtest/gtest.h>

#include <iostream>

// JUCE's plugin factory function, declared by hand so that the processor benchmark can build the
// plugin as a host would.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace osmira;
using namespace osmira::test;

namespace
{
// The processor hands out plain JUCE parameters, so the lock is reached by a dynamic cast. A
// parameter without that base counts as unlocked.
bool isLocked (juce::AudioProcessorParameter* parameter)
{
    auto* maker = dynamic_cast<halvane::ProcessorParameterBase*> (parameter);
    return maker != nullptr && maker->isLocked();
}

} // namespace

TEST (Parameters, LayeredIds)
{
    auto& model = getSharedModel();
    auto& p = model.parameters;

    EXPECT_EQ (p.getLayerParameterId ("Osc1Freq", 2), "L2Osc1Freq");
    // Layer 0 stands for the active layer, which is 1 until SelectedLayer changes. An ID that
    // already has a prefix keeps it whatever layer is asked for, and a global ID never gains one.
    EXPECT_EQ (p.getLayerParameterId ("Osc1Freq", 0), "L1Osc1Freq");
    EXPECT_EQ (p.getLayerParameterId ("MasterVolume", 2), "MasterVolume");
    EXPECT_EQ (p.getLayerParameterId ("L1Osc1Freq", 2), "L1Osc1Freq");
    EXPECT_EQ (p.getLayerParameterId ("FilterCutoffXlfoRate", 2), "L2FilterCutoffXlfoRate");

    struct Split { const char* id; int layer; const char* baseId; };
    // A prefix is an L followed by digits. "L12" therefore splits as layer 12 although the model
    // has two layers, "LayersPanA" has no digit and stays whole with layer 0, and a bare "L1"
    // leaves an empty base ID.
    for (const auto& row : { Split { "L12Osc1Freq", 12, "Osc1Freq" }, Split { "LayersPanA", 0, "LayersPanA" },
                             Split { "L1", 1, "" }, Split { "Lx", 0, "Lx" }, Split { "", 0, "" } })
    {
        const auto split = Parameters::splitLayerParameterId (row.id);
        EXPECT_EQ (split.layer, row.layer) << row.id;
        EXPECT_EQ (split.baseId, row.baseId) << row.id;
    }

    EXPECT_FALSE (p.isLayerParameterId (""));
    // The prefix does not decide this: LayerVolume has a prefixed ID yet is not a layer parameter
    // in this sense, while Osc1Freq counts with or without its prefix.
    EXPECT_FALSE (p.isLayerParameterId ("L1LayerVolume"));
    EXPECT_FALSE (p.isLayerParameterId ("LayersPanB"));
    EXPECT_TRUE (p.isLayerParameterId ("L2Osc1Freq"));
    EXPECT_TRUE (p.isLayerParameterId ("Osc1Freq"));
    EXPECT_FALSE (p.isLayerParameterId ("MasterVolume"));

    EXPECT_FALSE (Parameters::isMidiLearnable ("FxSlot2"));
    EXPECT_FALSE (Parameters::isMidiLearnable ("SelectedLayer"));
    EXPECT_TRUE (Parameters::isMidiLearnable ("PreviousPreset"));

    // The index picks a suffix: Xadsr has 12 of them and Xlfo has 10. One past the end (12) or
    // below zero (-1) gives the bare group name, while 9 is the last Xlfo suffix. An existing
    // layer prefix is carried along.
    EXPECT_EQ (Parameters::getXadsrParameterId ("FilterCutoff", 12), "FilterCutoffXadsr");
    EXPECT_EQ (Parameters::getXadsrParameterId ("FilterCutoff", 5), "FilterCutoffXadsrAtt");
    EXPECT_EQ (Parameters::getXlfoParameterId ("FilterCutoff", 9), "FilterCutoffXlfoPhsLck");
    EXPECT_EQ (Parameters::getXlfoParameterId ("L2FilterCutoff", 3), "L2FilterCutoffXlfoRate");
    EXPECT_EQ (Parameters::getXlfoParameterId ("FilterCutoff", -1), "FilterCutoffXlfo");
}

TEST (Parameters, EffectAndGlobalIdsAreTheSameForEveryLayer)
{
    auto& p = getSharedModel().parameters;
    for (const auto* id : { "ChorusDpth", "MasterVolume", "LayersPanA", "FxDelayEnableB" })
    {
        auto* parameter = p.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // A layer argument is ignored for these, so callers can pass their layer without first
        // asking what kind of ID they hold. The prefixed form does not exist.
        EXPECT_EQ (p.getParameter (id, 1), parameter);
        EXPECT_EQ (p.getParameter (id, 2), parameter);
        EXPECT_EQ (p.getParameter ("L1" + juce::String (id)), nullptr);
    }
}

TEST (Parameters, UnknownIdsGiveNothing)
{
    auto& p = getSharedModel().parameters;
    EXPECT_EQ (p.getParameter ("NoSuchParameter"), nullptr);
    EXPECT_EQ (p.getParameter (""), nullptr);
    EXPECT_FLOAT_EQ (p.getParameterValue ("NoSuchParameter"), 0.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("NoSuchParameter"), 0.0f);
    EXPECT_FALSE (p.isParameterLocked ("NoSuchParameter"));
    EXPECT_FALSE (p.isXmoddedParameter ("NoSuchParameter"));
    // ChorusMode does exist but is not cross-modulated, so it gets the same answers here as an
    // unknown ID.
    EXPECT_FALSE (p.isXmoddedParameter ("ChorusMode"));
    EXPECT_EQ (p.getXlfo ("NoSuchParameter"), nullptr);
    EXPECT_EQ (p.getXadsr ("ChorusMode"), nullptr);
    EXPECT_FALSE (p.hasInternalParameter ("MasterVolume"));
    EXPECT_EQ (p.getParameterColour ("NoSuchParameter"), Parameters::layerAColour);

    // No expectation follows: these writes pass by returning without a crash.
    p.setParameterValue ("NoSuchParameter", 1.0f);
    p.resetToDefault ("NoSuchParameter");
    p.setParameterLocked ("NoSuchParameter", true);
}

TEST (Parameters, Colours)
{
    ParameterModel model;
    auto& p = model.parameters;

    EXPECT_EQ (Parameters::layerAColour, juce::Colour (0xfff73a3a));
    EXPECT_EQ (Parameters::layerBColour, juce::Colour (0xffff8a2d));

    EXPECT_EQ (p.getParameterColour ("L2LayerVolume"), Parameters::layerBColour);
    EXPECT_EQ (p.getParameterColour ("LayersPanB"), Parameters::layerBColour);
    EXPECT_EQ (p.getParameterColour ("L1LayerVolume"), Parameters::layerAColour);
    EXPECT_EQ (p.getParameterColour ("MasterVolume"), Parameters::layerAColour);
    EXPECT_EQ (p.getParameterColour ("L1Osc1Freq"), Parameters::layerAColour);

    model.set ("SelectedLayer", 2);
    EXPECT_EQ (p.getActiveLayerManager().getActiveLayer(), 2);
    // An oscillator parameter takes the colour of the active layer even when its ID says L1, while
    // LayerVolume keeps the colour of the layer it belongs to.
    EXPECT_EQ (p.getParameterColour ("L1Osc1Freq"), Parameters::layerBColour);
    EXPECT_EQ (p.getParameterColour ("L1LayerVolume"), Parameters::layerAColour);
    EXPECT_EQ (p.getLayerParameterId ("Osc1Freq", 0), "L2Osc1Freq");
}

TEST (Parameters, LockingACrossModulatedParameterLocksItsSubParametersOfTheActiveLayerOnly)
{
    ParameterModel model;
    auto& p = model.parameters;

    // The ID has no prefix, so the lock goes to the active layer, 1.
    p.setParameterLocked ("FilterCutoff", true);

    juce::StringArray locked;
    // Walks the processor's own list instead of asking Parameters, so a lock that strayed to
    // another parameter would be found too.
    for (auto* parameter : model.processor.getParameters())
        if (isLocked (parameter))
            locked.add (idOf (parameter));

    // The parameter itself plus its 10 Xlfo and 12 Xadsr sub-parameters: 1 + 10 + 12 = 23.
    EXPECT_EQ (locked.size(), 23);
    EXPECT_TRUE (locked.contains ("L1FilterCutoff"));
    EXPECT_TRUE (locked.contains ("L1FilterCutoffXlfoPhsLck"));
    EXPECT_TRUE (locked.contains ("L1FilterCutoffXadsrRelCrv"));
    for (const auto& id : locked)
        EXPECT_TRUE (id.startsWith ("L1FilterCutoff")) << id;

    EXPECT_TRUE (p.isParameterLocked ("FilterCutoff"));
    EXPECT_TRUE (p.isParameterLocked ("FilterCutoff", 1));
    EXPECT_FALSE (p.isParameterLocked ("FilterCutoff", 2));

    // A locked parameter keeps its value and its listeners hear nothing of a rejected one.
    const auto before = p.getParameterValue ("FilterCutoff");
    p.setParameterValue ("FilterCutoff", 0.2f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("FilterCutoff"), before);

    p.setParameterLocked ("FilterCutoff", false);
    int stillLocked = 0;
    for (auto* parameter : model.processor.getParameters())
        stillLocked += isLocked (parameter) ? 1 : 0;
    // Unlocking has to reach the same 23 parameters; one left behind would go on rejecting writes.
    EXPECT_EQ (stillLocked, 0);

    // ChorusMode is not cross-modulated, so its lock ends at the parameter itself.
    p.setParameterLocked ("ChorusMode", true);
    EXPECT_TRUE (p.isParameterLocked ("ChorusMode"));
    EXPECT_FALSE (p.isParameterLocked ("ChorusModeXlfoRtrg"));
}

TEST (Parameters, FirstDrainUpdatesEveryParameterOnceThenNothing)
{
    ParameterModel model;
    auto& p = model.parameters;
    // This total changes whenever the layout gains or loses a parameter, and the queue count below
    // must change with it.
    ASSERT_EQ (p.getRegisteredParameters().size(), 2423u);

    // Nothing has run yet: the engine's values are still unset.
    EXPECT_FLOAT_EQ (p.getModulatedValue ("ChorusMode"), 0.0f);

    // Construction queues every parameter, so the first drain brings the engine's values in line
    // with the defaults without a write from the host.
    EXPECT_EQ (p.getNumQueuedChanges(), 2423u);
    p.processChangedParameters (32);
    EXPECT_EQ (p.getNumQueuedChanges(), 0u);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("ChorusMode"), 1.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("FilterCutoff"), 1.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("SelectedLayer"), 1.0f);
    // Draining an empty queue is harmless and queues nothing anew.
    p.processChangedParameters (32);
    EXPECT_EQ (p.getNumQueuedChanges(), 0u);

    // Two changes of one parameter before a drain queue it once; the update reads the newer value.
    model.set ("ChorusMode", 2);
    model.set ("ChorusMode", 3);
    EXPECT_EQ (p.getNumQueuedChanges(), 1u);
    p.processChangedParameters (32);
    EXPECT_EQ (p.getNumQueuedChanges(), 0u);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("ChorusMode"), 3.0f);
}

TEST (Parameters, PrepareSetsTheDefaultsTheEngineReads)
{
    ParameterModel model;
    auto& p = model.parameters;
    p.prepareToPlay (48000.0);
    p.processChangedParameters (32);

    // The engine reads a gain, not decibels: the default of -6 dB is 10^(-6/20) = 0.5011872.
    EXPECT_NEAR (p.getModulatedValue ("MasterVolume"), 0.5011872f, 1.0e-6f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("FilterCutoff"), 1.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("ControlsPoly"), 5.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("ArpRate"), 6.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("Osc1Sawtooth"), 1.0f);
    EXPECT_FLOAT_EQ (p.getModulatedValue ("FxSlot1"), 1.0f);
}

TEST (Parameters, ResetXmodParametersResetsBothLayers)
{
    ParameterModel model;
    auto& p = model.parameters;
    model.set ("L1FilterCutoffXlfoAmnt", 0.5f);
    model.set ("L2FilterCutoffXadsrAtt", 0.7f);
    model.set ("MasterVolumeXlfoRate", 0.9f);
    model.set ("L1FilterCutoff", 0.3f);

    p.resetXmodParametersToDefault();

    EXPECT_FLOAT_EQ (p.getParameterValue ("L1FilterCutoffXlfoAmnt"), 0.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("L2FilterCutoffXadsrAtt"), 0.0f);
    // This default is not zero, so it tells a reset to the default from a plain clearing.
    // MasterVolume belongs to no layer and is reset as well.
    EXPECT_NEAR (p.getParameterValue ("MasterVolumeXlfoRate"), 0.4285938f, 1.0e-6f);
    // The modulated parameter keeps its written value, since the call resets the sub-parameters
    // alone. The full reset below then takes it back to 1.0.
    EXPECT_NEAR (p.getParameterValue ("L1FilterCutoff"), 0.3f, 1.0e-6f);

    p.resetAllParametersToDefault();
    EXPECT_FLOAT_EQ (p.getParameterValue ("L1FilterCutoff"), 1.0f);
}

TEST (Parameters, CrossModulatedParametersReachTheirModulators)
{
    ParameterModel model;
    auto& p = model.parameters;

    EXPECT_TRUE (p.isXmoddedParameter ("FilterCutoff"));
    auto* cutoff = dynamic_cast<XmoddedParameterBase*> (p.getParameter ("FilterCutoff"));
    ASSERT_NE (cutoff, nullptr);
    // A per-layer cutoff owns ten modulators of each kind and MasterVolume a single Xlfo. getXlfo
    // returns the first of them.
    EXPECT_EQ (cutoff->getXlfos().size(), 10);
    EXPECT_EQ (cutoff->getXadsrs().size(), 10);
    EXPECT_EQ (p.getXlfo ("FilterCutoff"), cutoff->getXlfos()[0]);

    auto* master = dynamic_cast<XmoddedParameterBase*> (p.getParameter ("MasterVolume"));
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getXlfos().size(), 1);
    // The sub-parameters are one set per parameter, 10 for the Xlfo and 12 for the Xadsr, however
    // many modulators read them.
    EXPECT_EQ (master->getXmodParameters().getLfoParameters().size(), 10);
    EXPECT_EQ (master->getXmodParameters().getAdsrParameters().size(), 12);

    // The amount sub-parameters switch the modulators on and off once connected.
    p.prepareToPlay (48000.0);
    // The check follows prepareToPlay because that call connects the amounts to the modulators;
    // after it, a write switches the modulator at once, with no drain in between.
    EXPECT_FALSE (master->isLfoActive());
    model.set ("MasterVolumeXlfoAmnt", 0.5f);
    EXPECT_TRUE (master->isLfoActive());
    model.set ("MasterVolumeXlfoAmnt", 0.0f);
    EXPECT_FALSE (master->isLfoActive());

    // Registration with the voices goes through the owner of the synth layers.
    std::map<std::pair<int, XmoddedParameterBase*>, int> registrations;
    // Stands in for the owner of the voices and notes which listener joins which layer. The map
    // key is the pair, so one listener on two layers makes two entries.
    auto adder = [&registrations] (int layer, XmoddedParameterBase& listener) { ++registrations[{ layer, &listener }]; };
    p.prepareToPlay (48000.0, adder);
    // Per-layer parameters (per-voice and Global) join their own layer's voices only; Master ones both layers'.
    EXPECT_EQ (registrations.count ({ 2, cutoff }), 0u);
    EXPECT_EQ (registrations.count ({ 1, cutoff }), 1u);
    EXPECT_EQ (registrations.count ({ 1, master }), 1u);
    EXPECT_EQ (registrations.count ({ 2, master }), 1u);
    auto* layerBCutoff = dynamic_cast<XmoddedParameterBase*> (p.getParameter ("FilterCutoff", 2));
    EXPECT_EQ (registrations.count ({ 2, layerBCutoff }), 1u);
    // A layer's Global modulators never hear the other layer's notes.
    for (const auto& [key, count] : registrations)
    {
        const auto id = key.second->getParameterID();
        if (id.startsWith ("L1") || id.startsWith ("L2"))
            EXPECT_EQ (key.first, id.substring (1, 2).getIntValue()) << id;
    }
    // 15 Master parameters on both layers' voices, and 51 per layer on its own voices.
    EXPECT_EQ (registrations.size(), 30u + 2u * 51u);
}

// Hosts create many instances (scans, project loads): the whole layout must build fast. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'.
TEST (Parameters, DISABLED_ConstructionBenchmark)
{
    constexpr int runs = 10;
    double fastest = 1.0e9;

    for (int run = 0; run < runs; ++run)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ParameterModel model;
        // The time is taken while the model is still alive, so its destruction is not counted.
        // Keeping the fastest run filters out delays from other work on the machine.
        fastest = std::min (fastest, juce::Time::getMillisecondCounterHiRes() - start);
    }

    std::cout << "parameter model construction: " << fastest << " ms (fastest of " << runs << ")" << std::endl;
}

TEST (Parameters, DISABLED_ProcessorConstructionBenchmark)
{
    constexpr int runs = 5;
    double fastest = 1.0e9;

    for (int run = 0; run < runs; ++run)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The factory returns an owning raw pointer, so it goes straight into a unique_ptr and is
        // deleted at the end of each run.
        auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        fastest = std::min (fastest, juce::Time::getMillisecondCounterHiRes() - start);
    }

    std::cout << "processor construction: " << fastest << " ms (fastest of " << runs << ")" << std::endl;
}
