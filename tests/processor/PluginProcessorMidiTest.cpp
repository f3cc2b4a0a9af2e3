/*
 * Drives the processor with short host blocks and checks where their MIDI ends up: in which
 * 32-sample sub-block, in which layer, on which parameter or callback. Blocks go through
 * processBlock on the test's own thread while an observer notes the sub-blocks and the MIDI handed
 * to each layer. The channel filter is instead called directly and its result read back. Learn
 * tests keep a fixed order: enable learning, name the target, send a controller, drain the queue,
 * then disable learning before the controller is expected to act.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Collects sub-block sizes and layer events across host blocks. Its vectors grow inside
// processBlock and have no lock, which works because the tests call processBlock and read the
// vectors on the same thread.
struct SubBlockRecorder : PluginProcessor::SubBlockObserver
{
    struct Event
    {
        // subBlockStart counts from the start of the current host block and is negative when the
        // sub-block began in the block before; position counts from the sub-block's own start.
        // noteNumber is the message's second byte, so a controller event stores its controller
        // number there.
        int subBlockStart, position, noteNumber;
    };

    void subBlockStarting (int start, int numSamples, const juce::MidiBuffer& layerMidiA, const juce::MidiBuffer& layerMidiB) override
    {
        sizes.push_back (numSamples);
        for (const auto metadata : layerMidiA)
            eventsA.push_back ({ start, metadata.samplePosition, metadata.getMessage().getNoteNumber() });
        for (const auto metadata : layerMidiB)
            eventsB.push_back ({ start, metadata.samplePosition, metadata.getMessage().getNoteNumber() });
    }

    std::vector<int> sizes;
    std::vector<Event> eventsA, eventsB;
};

/** Creates the processor as the given deliverable would, then restores the global wrapper type. */
std::unique_ptr<PluginProcessor> createAs (juce::AudioProcessor::WrapperType type)
{
    // JUCE's AudioProcessor constructor copies this type into the const member wrapperType, so it
    // has to be set before the processor is built. Left set, it would also apply to processors
    // that later tests build directly.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void setLayerMode (PluginProcessor& processor, int mode)
{
    auto* parameter = processor.getParameters().getParameter ("LayerMode");
    ASSERT_NE (parameter, nullptr);
    // The setter takes a value from 0 to 1, so the mode's number is first mapped through the
    // parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
}
} // namespace

// Checks that the sub-block grid ignores the borders of host blocks. The six notes sit at the
// edges of the sub-blocks and of the first host block, so a shift by a single sample shows up as a
// wrong position.
TEST (PluginProcessorMidi, SubBlocksRunOnAGridOf32AcrossHostBlocksWithTheEventsAtTheirPositions)
{
    PluginProcessor processor;
    setLayerMode (processor, osmira::midi::LayerRouter::modeStack); // both layers hear every note
    processor.prepareToPlay (48000.0, 70);
    SubBlockRecorder recorder;
    processor.setSubBlockObserver (&recorder);

    // A block of 70 completes two sub-blocks; the next 26 samples complete the third, which takes
    // the events at 64 and 69 that arrived with the first block.
    juce::AudioBuffer<float> buffer (2, 70);
    juce::MidiBuffer midi;
    const std::pair<int, int> notes[] = { { 0, 60 }, { 31, 61 }, { 32, 62 }, { 63, 63 }, { 64, 64 }, { 69, 65 } };
    for (const auto& [position, note] : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.5f), position);

    processor.processBlock (buffer, midi);
    // processBlock empties the buffer it is given, which is why midi can be passed again below
    // without sending the notes twice.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (recorder.sizes, (std::vector<int> { 32, 32 }));
    EXPECT_EQ (recorder.eventsA.size(), 4u);

    const auto firstBlockEvents = recorder.eventsA.size();
    juce::AudioBuffer<float> rest (2, 26);
    processor.processBlock (rest, midi);
    processor.setSubBlockObserver (nullptr);
    EXPECT_EQ (recorder.sizes, (std::vector<int> { 32, 32, 32 }));

    ASSERT_EQ (recorder.eventsA.size(), std::size (notes));
    for (size_t i = 0; i < std::size (notes); ++i)
    {
        const auto& event = recorder.eventsA[i];
        // Sub-block starts are given on each host block's own time line: the second block starts at 70.
        const auto hostStart = i < firstBlockEvents ? 0 : 70;
        EXPECT_EQ (event.noteNumber, notes[i].second);
        // The third sub-block starts 6 samples before the second host block, so note 65 comes out
        // as 70 + (-6) + 5 = 69.
        EXPECT_EQ (hostStart + event.subBlockStart + event.position, notes[i].first) << "note " << event.noteNumber;
        EXPECT_EQ (event.position, notes[i].first % 32) << "note " << event.noteNumber;
    }
    EXPECT_EQ (recorder.eventsB.size(), std::size (notes));
}

// The announced 16 is reported as the sub-block size, yet the layers need room for 32, because
// sub-blocks stay 32 long whatever the host announces. Prepared for 16, a layer would be handed
// twice the samples it was set up for.
TEST (PluginProcessorMidi, LayersArePreparedForTheLargestSubBlockEvenWhenTheHostAnnouncesLess)
{
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 16);

    EXPECT_EQ (processor.getSubBlockSize(), 16);
    EXPECT_EQ (processor.getSynth (osmira::Enums::layerA).getProcessSpec().maximumBlockSize, 32u);
    EXPECT_EQ (processor.getSynth (osmira::Enums::layerB).getProcessSpec().maximumBlockSize, 32u);

    // The host then sends more than it announced: still sub-blocks of 32, none cut short.
    SubBlockRecorder recorder;
    processor.setSubBlockObserver (&recorder);
    juce::AudioBuffer<float> buffer (2, 40);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    buffer.setSize (2, 24);
    processor.processBlock (buffer, midi);
    processor.setSubBlockObserver (nullptr);
    EXPECT_EQ (recorder.sizes, (std::vector<int> { 32, 32 }));
}

// Looks for the first sample that is not exactly zero and expects it 32 samples after the note-on:
// a note at 100 sounds from 132. With no sound at all the scan ends at 512, which matches none of
// the expected positions.
TEST (PluginProcessorMidi, ANoteSoundsOneSubBlockAfterItsPositionAsTheHostIsTold)
{
    PluginProcessor processor;
    ASSERT_EQ (processor.getLatencySamples(), 32);

    for (const int position : { 0, 100, 250 })
    {
        SCOPED_TRACE (position);
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), position);
        processor.processBlock (buffer, midi);

        int first = 0;
        while (first < buffer.getNumSamples() && buffer.getSample (0, first) == 0.0f)
            ++first;
        EXPECT_EQ (first, position + processor.getLatencySamples());

        // One processor serves all three rounds, so the note is ended and its sound cut before the
        // next round looks for silence. The first call emptied midi, so it carries only these two
        // messages.
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        processor.processBlock (buffer, midi);
    }
}

TEST (PluginProcessorMidi, StandaloneFiltersByTheActiveMidiChannel)
{
    auto processor = createAs (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay (48000.0, 64);
    processor->getUserSettings().setProperty ("activeMidiChannel", 3);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (3, 60, 0.5f), 0);
    host.addEvent (juce::MidiMessage::noteOn (4, 61, 0.5f), 1);
    host.addEvent (juce::MidiMessage::controllerEvent (3, 7, 10), 2);
    // A clock message has no channel (JUCE reports 0), so it is dropped together with the note on
    // channel 4 while a channel is set.
    host.addEvent (juce::MidiMessage::midiClock(), 3);
    host.addEvent (juce::MidiMessage::noteOff (3, 60), 4);

    processor->filterIncomingMidi (host);
    std::vector<int> positions;
    for (const auto metadata : processor->getBlockMidi())
    {
        EXPECT_EQ (metadata.getMessage().getChannel(), 3);
        positions.push_back (metadata.samplePosition);
    }
    EXPECT_EQ (positions, (std::vector<int> { 0, 2, 4 }));

    // With 0 all channels pass. The count of 5 also shows that the first call left host intact and
    // that the result is replaced, not added to: appending would give 8.
    processor->getUserSettings().setProperty ("activeMidiChannel", 0);
    processor->filterIncomingMidi (host);
    EXPECT_EQ (processor->getBlockMidi().getNumEvents(), 5);
}

TEST (PluginProcessorMidi, PlugInsIgnoreTheActiveMidiChannel)
{
    auto processor = createAs (juce::AudioProcessor::wrapperType_VST3);
    processor->getUserSettings().setProperty ("activeMidiChannel", 3);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (4, 61, 0.5f), 0);
    host.addEvent (juce::MidiMessage::midiClock(), 1);
    processor->filterIncomingMidi (host);
    EXPECT_EQ (processor->getBlockMidi().getNumEvents(), 2);
}

TEST (PluginProcessorMidi, OnScreenKeyboardNotesAreMergedIntoTheBlock)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    SubBlockRecorder recorder;
    processor.setSubBlockObserver (&recorder);

    processor.getKeyboardState().noteOn (1, 64, 0.8f);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // A second block, with the key still held, would reveal a note that is injected again.
    processor.processBlock (buffer, midi);
    processor.setSubBlockObserver (nullptr);

    ASSERT_EQ (recorder.eventsA.size(), 1u) << "injected once, in the first block";
    EXPECT_EQ (recorder.eventsA[0].noteNumber, 64);
    EXPECT_TRUE (processor.getKeyboardState().isNoteOn (1, 64));
    EXPECT_TRUE (midi.isEmpty());
}

// With the split point left as it is, note 59 goes to layer A and 60 to layer B, while the
// controller reaches both. The block holds two sub-blocks, so position 40 is reported as 32 + 8
// and 50 as 32 + 18.
TEST (PluginProcessorMidi, SplitSendsNotesToTheirLayerAndTheModWheelMovesItsParameterInTheSameBlock)
{
    PluginProcessor processor;
    setLayerMode (processor, osmira::midi::LayerRouter::modeSplit);
    processor.prepareToPlay (48000.0, 64);
    SubBlockRecorder recorder;
    processor.setSubBlockObserver (&recorder);

    // No message loop runs here: the wheel must reach its parameter on the audio thread.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 59, 0.5f), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 40);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 50);
    processor.processBlock (buffer, midi);
    processor.setSubBlockObserver (nullptr);

    // Second byte of each event: the note, then controller 1 (the wheel reaches both layers at sample 50).
    auto secondBytesOf = [] (const std::vector<SubBlockRecorder::Event>& events)
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& event : events)
            result.emplace_back (event.noteNumber, event.subBlockStart + event.position);
        return result;
    };
    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ (secondBytesOf (recorder.eventsA), (Events { { 59, 3 }, { 1, 50 } }));
    EXPECT_EQ (secondBytesOf (recorder.eventsB), (Events { { 60, 40 }, { 1, 50 } }));
    EXPECT_FLOAT_EQ (processor.getParameters().getParameterValue ("ModWheel"), 1.0f);
}

// Learning has two steps: processBlock queues the controller it sees, and drainLearnQueue turns
// the queue into a mapping. While learning is on, the controller must leave the volume where it
// was.
TEST (PluginProcessorMidi, ALearnedControllerMovesItsParameterOnlyAfterLearningEnds)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    auto& cc = processor.getMidiCCManager();
    auto* volume = processor.getParameters().getParameter ("MasterVolume");
    ASSERT_NE (volume, nullptr);
    const auto before = volume->getValue();

    juce::AudioBuffer<float> buffer (2, 32);
    auto play = [&] (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, value), 5);
        processor.processBlock (buffer, midi);
    };

    cc.setLearnEnabled (true);
    cc.setLearnParameter ("MasterVolume");
    play (127);
    cc.drainLearnQueue();
    EXPECT_EQ (cc.getMappedController ("MasterVolume"), 74);
    EXPECT_EQ (volume->getValue(), before);

    cc.setLearnEnabled (false);
    play (0);
    EXPECT_EQ (volume->getValue(), 0.0f);
}

// Learning through layer 2's id stores one mapping under the bare id, which then answers for layer
// 1 too. Without offset editing the controller moves the active layer alone; with it, the other
// layer follows at its distance.
TEST (PluginProcessorMidi, ALayeredMappingIsStoredOnceAndOffsetEditingMovesBothLayersByTheSameAmount)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    auto& params = processor.getParameters();
    auto& cc = processor.getMidiCCManager();
    auto* cutoffA = params.getParameter ("FilterCutoff", 1);
    auto* cutoffB = params.getParameter ("FilterCutoff", 2);
    ASSERT_NE (cutoffA, nullptr);
    ASSERT_NE (cutoffB, nullptr);

    cc.setLearnEnabled (true);
    cc.setLearnParameter (params.getLayerParameterId ("FilterCutoff", 2));
    juce::AudioBuffer<float> buffer (2, 32);
    auto play = [&] (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
        processor.processBlock (buffer, midi);
    };
    play (10);
    cc.drainLearnQueue();
    cc.setLearnEnabled (false);
    // Mappings of earlier tests in this process may be stored too: count this parameter's own.
    int storedForCutoff = 0;
    for (const auto& mapping : cc.getMappingTree())
        storedForCutoff += mapping["id"].toString().startsWith ("FilterCutoff") ? 1 : 0;
    EXPECT_EQ (storedForCutoff, 1);
    EXPECT_EQ (cc.getMappingTree().getChildWithProperty ("id", "FilterCutoff").isValid(), true);
    EXPECT_EQ (cc.getMappedController (params.getLayerParameterId ("FilterCutoff", 1)), 74);

    cutoffA->setValueNotifyingHost (0.25f);
    cutoffB->setValueNotifyingHost (0.5f);
    play (127);
    EXPECT_EQ (cutoffA->getValue(), 1.0f) << "layer A is active";
    EXPECT_FLOAT_EQ (cutoffB->getValue(), 0.5f);

    // Layer A stands at 1 after the last controller, so it is put back first: layer B is then 0.25
    // above it, not 0.5 below.
    cutoffA->setValueNotifyingHost (0.25f);
    params.getOffsetEditManager().toggleOffsetEdit();
    play (64);
    EXPECT_NEAR (cutoffA->getValue(), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_NEAR (cutoffB->getValue(), 64.0f / 127.0f + 0.25f, 1.0e-6f);
    play (127);
    EXPECT_EQ (cutoffA->getValue(), 1.0f);
    // Layer B would land at 1.25 and is held at the top of the range.
    EXPECT_EQ (cutoffB->getValue(), 1.0f);
}

TEST (PluginProcessorMidi, AControllerLearnedForACallbackCallsItOnTheMessageThread)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    auto& cc = processor.getMidiCCManager();
    std::vector<float> calls;
    cc.registerParameterCallback ("TestAction", [&calls] (float value) { calls.push_back (value); });

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer controller;
    const auto sendController = [&] {
        auto midi = controller; // the processor empties what it is given
        processor.processBlock (buffer, midi);
    };
    controller.addEvent (juce::MidiMessage::controllerEvent (5, 85, 127), 7);

    cc.setLearnEnabled (true);
    cc.setLearnParameter ("TestAction");
    sendController();
    cc.drainLearnQueue();
    cc.setLearnEnabled (false);
    ASSERT_EQ (cc.getMappedController ("TestAction"), 85);
    EXPECT_TRUE (calls.empty()) << "learning calls nothing";

    sendController();
    EXPECT_TRUE (calls.empty()) << "never called on the audio thread";
    // Pumps the message loop in steps of 10 ms until the first call arrives. The limit of about 5
    // seconds makes a lost call fail the test instead of hanging it.
    for (int waited = 0; waited < 5000 && calls.empty(); waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (calls, std::vector<float> { 1.0f });
}

// The announced lower zone has 7 member channels: channel 1 is the master and 2 to 8 are members,
// so channels 8 and 9 lie on either side of its edge.
TEST (PluginProcessorMidi, BothLayersFollowAnAnnouncedMpeZoneOnlyWithMpeOn)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    juce::AudioBuffer<float> buffer (2, 32);
    auto announce = [&]
    {
        auto midi = juce::MPEMessages::setLowerZone (7);
        processor.processBlock (buffer, midi);
    };
    auto isMember = [&] (osmira::Enums::Layer layer, int channel) {
        return processor.getSynth (layer).getMpeInstrument().isMemberChannel (channel);
    };

    announce(); // MPE off: legacy mode over all channels stays
    EXPECT_TRUE (isMember (osmira::Enums::layerA, 9));
    EXPECT_TRUE (isMember (osmira::Enums::layerB, 9));

    processor.getInstanceSettings().getTree().setProperty ("enableMpe", true, nullptr);
    // The announcement made with MPE off had no effect, so the zone is sent again.
    announce();
    for (auto layer : { osmira::Enums::layerA, osmira::Enums::layerB })
    {
        EXPECT_TRUE (isMember (layer, 8));
        EXPECT_FALSE (isMember (layer, 9));
    }
}
