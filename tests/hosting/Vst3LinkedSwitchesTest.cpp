// The host hears every answer of the link between a layer's voice mode and its unison switch: after
// each move a host makes, the host's view of both layers' switches equals what the instrument saves
// in its state. With the editor closed the plug-in's own message thread answers; with it open the
// plug-in shares the host's message thread, and the host's move arrives on it, inside the host's own
// parameter call; while the host plays, the move arrives on the audio thread.
// The open editor needs a display: CTest runs that case under xvfb-run through its own entry
// (OSMIRA_WINDOW_TESTS=1).

#include "HostedOsmira.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace
{
using osmira::test::findHostParameter;
using osmira::testing::windowTestsEnabled;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Both layers' voice mode and unison switch as plain values: A's mode, A's unison, B's mode, B's unison. */
using Switches = std::array<float, 4>;

class LinkedSwitches
{
public:
    explicit LinkedSwitches (juce::AudioPluginInstance& hosted) : instance (hosted)
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            const juce::String prefix = layer == 0 ? "Layer A " : "Layer B ";
            parameters[(size_t) layer * 2] = findHostParameter (instance, prefix + "Polyphony Mode");
            parameters[(size_t) layer * 2 + 1] = findHostParameter (instance, prefix + "Unison");
        }
    }

    bool isComplete() const
    {
        return std::find (parameters.begin(), parameters.end(), nullptr) == parameters.end();
    }

    /** Moves one switch the way a host's automation or its generic editor does. */
    void hostMoves (int layer, bool unisonSwitch, float plainValue)
    {
        auto* parameter = parameters[(size_t) layer * 2 + (unisonSwitch ? 1 : 0)];
        parameter->setValueNotifyingHost (unisonSwitch ? plainValue : plainValue / 2.0f);
    }

    Switches hostView() const
    {
        Switches view;
        for (size_t i = 0; i < view.size(); ++i)
            view[i] = parameters[i]->getValue() * (i % 2 == 0 ? 2.0f : 1.0f);
        return view;
    }

    /** What the instrument saves in the state the host asks for. */
    Switches saved()
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto state = osmira::test::readInstrumentState (hostState);

        Switches values { -1.0f, -1.0f, -1.0f, -1.0f };
        if (state == nullptr)
            return values;

        for (auto* data : state->getChildWithTagNameIterator ("parameter_data"))
            for (auto* layer : data->getChildWithTagNameIterator ("parameter_layer"))
                for (auto* parameter : layer->getChildWithTagNameIterator ("PARAM"))
                {
                    const auto layerStart = layer->getIntAttribute ("id") == 2 ? 2 : 0;
                    const auto id = parameter->getStringAttribute ("id");
                    if (id == "ControlsPolyMode" || id == "ControlsUnison")
                        values[(size_t) layerStart + (id == "ControlsUnison" ? 1 : 0)] = (float) parameter->getDoubleAttribute ("value");
                }

        return values;
    }

private:
    juce::AudioPluginInstance& instance;
    std::array<juce::AudioProcessorParameter*, 4> parameters {};
};

constexpr float poly = 0.0f, mono = 1.0f, legato = 2.0f, off = 0.0f, on = 1.0f;

struct Move
{
    int layer;
    bool unisonSwitch;
    float value;
    Switches expected;
};

// From both layers in Poly with unison off: the link answers unison on in Poly (Legato) and Poly with
// unison on (unison off), and leaves Mono with unison alone.
const Move moves[] = {
    { 0, true, on, { legato, on, poly, off } },
    { 0, false, poly, { poly, off, poly, off } },
    { 0, false, mono, { mono, off, poly, off } },
    { 0, true, on, { mono, on, poly, off } },
    { 0, false, poly, { poly, off, poly, off } },
    { 1, true, on, { poly, off, legato, on } },
    { 1, false, mono, { poly, off, mono, on } },
    { 1, false, poly, { poly, off, poly, off } },
};

/** Makes every move and waits until the host shows the switches the link leaves and the instrument
    saves them too (while the host plays, a host's move reaches the instrument with the next block). */
void checkEveryMove (juce::AudioPluginInstance& instance, const char* situation)
{
    LinkedSwitches switches (instance);
    ASSERT_TRUE (switches.isComplete());
    ASSERT_EQ (switches.hostView(), (Switches { poly, off, poly, off })) << situation;

    int step = 0;
    for (const auto& move : moves)
    {
        ++step;
        switches.hostMoves (move.layer, move.unisonSwitch, move.value);
        osmira::test::dispatchUntil ([&] { return switches.hostView() == move.expected && switches.saved() == move.expected; });

        const auto view = switches.hostView();
        EXPECT_EQ (view, move.expected) << situation << ", move " << step << ": what the host shows";
        EXPECT_EQ (view, switches.saved()) << situation << ", move " << step << ": what the host shows against what the instrument saves";
    }
}

/** A transport that plays: a VST3 plug-in then takes the host's parameter changes with the audio. */
struct PlayingTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (120.0);
        return position;
    }
};
} // namespace

TEST (Vst3LinkedSwitches, TheHostHearsEveryAnswerWithTheEditorClosed)
{
    auto instance = osmira::test::loadOsmiraVst3 (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    checkEveryMove (*instance, "editor closed");
}

TEST (Vst3LinkedSwitches, TheHostHearsEveryAnswerWhileItPlays)
{
    auto instance = osmira::test::loadOsmiraVst3 (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);

    PlayingTransport transport;
    instance->setPlayHead (&transport);
    instance->prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (playing.load())
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
            std::this_thread::yield();
        }
    });

    checkEveryMove (*instance, "playing");

    playing = false;
    audio.join();
    instance->releaseResources();
    instance->setPlayHead (nullptr);
}

TEST (Vst3LinkedSwitches, TheHostHearsEveryAnswerWithTheEditorOpen)
{
    if (! windowTestsEnabled())
        GTEST_SKIP() << "needs a display: runs under xvfb-run through its own CTest entry";

    auto instance = osmira::test::loadOsmiraVst3 (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        checkEveryMove (*instance, "editor open");

        // The framework's window embedding answers late X events with deferred calls that hold the
        // embedding component: let them all run before the host closes the window.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor->removeFromDesktop();
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
