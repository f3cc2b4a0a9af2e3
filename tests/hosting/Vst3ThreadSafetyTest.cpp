// Host calls from several threads at once, as hosts and validators make them: instances created and
// destroyed with updates still pending, states restored from background threads while the plug-in's
// message thread is busy, and parameters set from two threads while audio runs. The test's main
// thread is the host's message thread; it keeps dispatching while other threads call in, because
// JUCE's hosting hands some calls (state restore, deletion) over to it.

#include "HostedOsmira.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using osmira::test::loadOsmiraVst3;
using Instance = std::unique_ptr<juce::AudioPluginInstance>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Runs the jobs on threads of their own while this (the host's message) thread dispatches. */
void runWhileDispatching (const std::vector<std::function<void()>>& jobs)
{
    std::atomic<int> running { (int) jobs.size() };
    std::vector<std::thread> threads;

    for (const auto& job : jobs)
        threads.emplace_back ([&running, job] { job(); --running; });

    while (running.load() > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    for (auto& thread : threads)
        thread.join();
}

bool isHostMidiController (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (64).startsWith ("MIDI CC ");
}

/** Sets every n-th of the instrument's own parameters to a pseudo-random value. */
void setParameters (juce::AudioPluginInstance& instance, juce::Random& random, int every, bool notifyHost = false)
{
    const auto& parameters = instance.getParameters();

    for (int i = random.nextInt (every); i < parameters.size(); i += every)
    {
        auto* parameter = parameters[i];

        if (isHostMidiController (*parameter) || parameter == instance.getBypassParameter())
            continue;

        if (notifyHost)
            parameter->setValueNotifyingHost (random.nextFloat());
        else
            parameter->setValue (random.nextFloat());
    }
}

std::vector<float> readParameters (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** A state with every parameter moved, and the values the plug-in takes from it (snapped). */
struct StateWithValues
{
    juce::MemoryBlock state;
    std::vector<float> values;
};

StateWithValues makeState (juce::int64 seed)
{
    auto source = loadOsmiraVst3 (sampleRate, blockSize);
    EXPECT_NE (source, nullptr);
    if (source == nullptr)
        return {};

    juce::Random random (seed);
    setParameters (*source, random, 1);

    StateWithValues result;
    source->getStateInformation (result.state);
    source->setStateInformation (result.state.getData(), (int) result.state.getSize());
    result.values = readParameters (*source);
    return result;
}

/** Renders blocks with a chord now and then until told to stop; counts samples that are not finite. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToRun) : instance (instanceToRun)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        keepRunning = false;
        if (thread.joinable())
            thread.join();
    }

    int getNumBlocks() const { return numBlocks.load(); }
    int getNumNonFiniteSamples() const { return nonFinite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; keepRunning.load(); ++block)
        {
            midi.clear();
            if (block % 40 == 0)
                for (int note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            if (block % 40 == 20)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            buffer.clear();
            instance.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        ++nonFinite;

            ++numBlocks;
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> keepRunning { true };
    std::atomic<int> numBlocks { 0 }, nonFinite { 0 };
    std::thread thread;
};
} // namespace

// Every cycle leaves work queued on the plug-in's message thread (parameter listeners and links,
// the end of a state load) and deletes the instance at once, from this thread or another one.
TEST (Vst3ThreadSafety, SurvivesCreateAndDestroyCyclesWithUpdatesPending)
{
    const auto state = makeState (1);
    ASSERT_GT (state.state.getSize(), 0u);

    // About 0.9 s a cycle (most of it loading the module and preparing the instance's buffers);
    // OSMIRA_CREATE_DESTROY_CYCLES changes the count.
    const auto cycles = juce::SystemStats::getEnvironmentVariable ("OSMIRA_CREATE_DESTROY_CYCLES", "200").getIntValue();

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        auto instance = loadOsmiraVst3 (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr) << "cycle " << cycle;
        instance->prepareToPlay (sampleRate, blockSize);

        juce::Random random (cycle);
        setParameters (*instance, random, 97, true);

        runWhileDispatching ({
            [&] { instance->setStateInformation (state.state.getData(), (int) state.state.getSize()); },
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
                instance->processBlock (buffer, midi);
            },
        });

        setParameters (*instance, random, 89, true);

        if (cycle % 2 == 0)
            instance.reset();
        else
            runWhileDispatching ({ [&] { instance.reset(); } });
    }
}

// The state is restored from a background thread while this (the host's message) thread restores
// other states, a third thread moves parameters and audio runs; the last restore wins exactly,
// values that links between parameters would change included.
TEST (Vst3ThreadSafety, RestoresTheStateFromABackgroundThreadWhileLoadsAndEditsRun)
{
    const auto stateA = makeState (2);
    const auto stateB = makeState (3);
    ASSERT_FALSE (stateA.values.empty());

    auto instance = loadOsmiraVst3 (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);

    auto restore = [&instance] (const StateWithValues& s) { instance->setStateInformation (s.state.getData(), (int) s.state.getSize()); };

    {
        AudioThread audio (*instance);
        std::atomic<bool> backgroundDone { false };

        std::thread background ([&]
        {
            for (int i = 0; i < 6; ++i)
                restore (i % 2 == 0 ? stateA : stateB);
            backgroundDone = true;
        });

        std::thread editor ([&]
        {
            juce::Random random (4);
            while (! backgroundDone.load())
                setParameters (*instance, random, 13);
        });

        for (int i = 0; ! backgroundDone.load(); ++i)
        {
            restore (i % 2 == 0 ? stateB : stateA);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        background.join();
        editor.join();

        // Blocks deliver the host's last queued edits before the final restore.
        const auto blocksBefore = audio.getNumBlocks();
        while (audio.getNumBlocks() < blocksBefore + 4)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

        audio.stop();
        EXPECT_EQ (audio.getNumNonFiniteSamples(), 0);
    }

    runWhileDispatching ({ [&] { restore (stateA); } });

    const auto& parameters = instance->getParameters();
    int mismatches = 0;

    for (int i = 0; i < parameters.size(); ++i)
    {
        if (isHostMidiController (*parameters[i]) || parameters[i] == instance->getBypassParameter())
            continue;

        if (std::abs (parameters[i]->getValue() - stateA.values[(size_t) i]) > 1.0e-4f && ++mismatches <= 10)
            ADD_FAILURE() << parameters[i]->getName (64) << ": " << parameters[i]->getValue() << " instead of " << stateA.values[(size_t) i];
    }

    EXPECT_EQ (mismatches, 0);
    instance->releaseResources();
}

namespace
{
/** The host's state with layer B's voice mode and unison switch rewritten in the plug-in's part, as a
    host may have saved them while the plug-in's link between the two had not acted yet. */
juce::MemoryBlock withLayerBSwitches (const juce::MemoryBlock& hostState, int voiceMode, int unison)
{
    auto state = osmira::test::readInstrumentState (hostState);
    if (state == nullptr)
        return {};

    int rewritten = 0;
    for (auto* data : state->getChildWithTagNameIterator ("parameter_data"))
        for (auto* layer : data->getChildWithTagNameIterator ("parameter_layer"))
            if (layer->getIntAttribute ("id") == 2)
                for (auto* parameter : layer->getChildWithTagNameIterator ("PARAM"))
                {
                    const auto id = parameter->getStringAttribute ("id");
                    if (id == "ControlsPolyMode" || id == "ControlsUnison")
                    {
                        parameter->setAttribute ("value", id == "ControlsUnison" ? unison : voiceMode);
                        ++rewritten;
                    }
                }

    if (rewritten != 2)
        return {};

    return osmira::test::withInstrumentState (hostState, *state);
}
} // namespace

// A restore sets the voice mode and the unison switch exactly as saved, also a pair the link between
// them would never make (Poly with unison on), and also when the host has just moved one of them.
TEST (Vst3ThreadSafety, RestoresLinkedSwitchesExactly)
{
    auto instance = loadOsmiraVst3 (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);

    auto* voiceMode = osmira::test::findHostParameter (*instance, "Layer B Polyphony Mode");
    auto* unison = osmira::test::findHostParameter (*instance, "Layer B Unison");
    ASSERT_NE (voiceMode, nullptr);
    ASSERT_NE (unison, nullptr);
    const osmira::test::HostGestures voiceModeGestures (*voiceMode), unisonGestures (*unison);

    juce::MemoryBlock original;
    instance->getStateInformation (original);

    struct Case { int voiceMode, unison; juce::AudioProcessorParameter* movedFirst; };
    for (const auto& c : { Case { 0, 1, unison }, Case { 0, 1, voiceMode }, Case { 0, 0, unison }, Case { 1, 1, voiceMode } })
    {
        const auto name = c.movedFirst->getName (128);
        const auto state = withLayerBSwitches (original, c.voiceMode, c.unison);
        ASSERT_GT (state.getSize(), 0u);

        // The host moves a switch the way an automation lane does, and hears the link's answer (Poly
        // with unison on is answered) before it restores from another thread.
        c.movedFirst->setValueNotifyingHost (1.0f - c.movedFirst->getValue());
        const auto answered = [&]
        {
            const auto hostSeesPolyWithUnison = voiceMode->getValue() == 0.0f && unison->getValue() == 1.0f;
            return ! hostSeesPolyWithUnison && voiceModeGestures.noneOpen() && unisonGestures.noneOpen();
        };
        ASSERT_TRUE (osmira::test::dispatchUntil (answered)) << name << ": the host never heard the link's answer";

        runWhileDispatching ({ [&] { instance->setStateInformation (state.getData(), (int) state.getSize()); } });

        // The restore's last steps run on the message thread: wait for them, then give a later step
        // that would undo them the time to show.
        const auto restored = [&]
        {
            return voiceMode->getValue() == (float) c.voiceMode / 2.0f && unison->getValue() == (float) c.unison;
        };
        osmira::test::dispatchUntil (restored, 30000);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        EXPECT_FLOAT_EQ (voiceMode->getValue(), (float) c.voiceMode / 2.0f) << name;
        EXPECT_FLOAT_EQ (unison->getValue(), (float) c.unison) << name;
    }
}

// The host's automation (a background thread) and an editor (this thread, notifying the host) move
// every parameter at once while the audio thread renders.
TEST (Vst3ThreadSafety, TakesParametersFromTwoThreadsWhileAudioRuns)
{
    auto instance = loadOsmiraVst3 (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);

    AudioThread audio (*instance);

    std::atomic<bool> automationDone { false };
    std::thread automation ([&]
    {
        juce::Random random (5);
        for (int round = 0; round < 20; ++round)
            setParameters (*instance, random, 1);
        automationDone = true;
    });

    juce::Random random (6);
    while (! automationDone.load())
    {
        setParameters (*instance, random, 3, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    automation.join();
    const auto blocksBefore = audio.getNumBlocks();
    while (audio.getNumBlocks() < blocksBefore + 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    audio.stop();
    EXPECT_GT (audio.getNumBlocks(), 20);
    EXPECT_EQ (audio.getNumNonFiniteSamples(), 0);

    // Still whole: the state round-trips.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    instance->releaseResources();
}
