/*
 * Runs the standalone plug-in holder on a fake audio device and checks what reaches the processor
 * and what is stored on leaving. openHolder builds the holder on the fixture's settings and swaps
 * in the device; a test then calls render, which stands in for the sound card's callback on the
 * test's own thread. The settings outlive the holder, so a test can prepare them before a start or
 * read them after the holder is destroyed.
 */
#include "HV_Shared_Lib/standalone/StandalonePluginHolder.h"
#include "FakeAudioDevice.h"
#include "StandaloneTestSupport.h"
#include "parameters/Identifiers.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using osmira::testing::FakeAudioDevice;

/** Remembers the longest stretch of one processBlock call the processor rendered (audio thread,
    here the test's own). */
struct BlockLengthProbe : PluginProcessor::SubBlockObserver
{
    // startSample + numSamples is where this piece ends within its processBlock call, so the
    // largest such end is the longest call. Pieces of 200 and 312 samples give ends of 200 and
    // 512: longestBlock becomes 512 and renderedSamples grows by 512.
    void subBlockStarting (int startSample, int numSamples, const juce::MidiBuffer&, const juce::MidiBuffer&) override
    {
        longestBlock = juce::jmax (longestBlock, startSample + numSamples);
        renderedSamples += numSamples;
    }

    int longestBlock = 0;
    int renderedSamples = 0;
};

class StandalonePluginHolderTest : public ::testing::Test
{
protected:
    // To start again, reset the holder first: the assignment here would otherwise build the new
    // holder while the old one still exists, and the old one would store its values afterwards.
    void openHolder (int announcedBufferSize = 512)
    {
        holder = std::make_unique<halvane::StandalonePluginHolder> (&files.settings);
        device = osmira::testing::useFakeDevice (holder->deviceManager, announcedBufferSize);
        ASSERT_NE (device, nullptr);
        ASSERT_TRUE (device->isPlaying());
    }

    // Needs an open holder. The reference cast throws if the processor is of another type.
    PluginProcessor& processor() { return dynamic_cast<PluginProcessor&> (*holder->processor); }

    // The value is normalised to the range 0 to 1, not in the parameter's own units.
    float masterVolume() { return processor().getParameters().getParameter (osmira::ids::MasterVolume)->getValue(); }

    osmira::testing::ScopedStandaloneSettings files;
    std::unique_ptr<halvane::StandalonePluginHolder> holder;
    // Not owned; openHolder sets it anew, and it must not be used once the holder is gone.
    FakeAudioDevice* device = nullptr;
};

TEST_F (StandalonePluginHolderTest, FirstStartOpensOnlyOutputsWithInputMutedAndNoFeedbackLoop)
{
    openHolder();

    EXPECT_EQ (holder->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_FALSE (holder->processorHasPotentialFeedbackLoop);
    EXPECT_TRUE ((bool)holder->shouldMuteInput.getValue());
    EXPECT_TRUE (holder->muteInput);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    holder->shouldMuteInput = false;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // values tell their listeners asynchronously
    EXPECT_FALSE (holder->muteInput) << "the audio thread's flag follows the user's choice";
}

TEST_F (StandalonePluginHolderTest, LongDeviceCallbacksReachTheProcessorInPiecesOfTheAnnouncedSize)
{
    openHolder (512);
    BlockLengthProbe probe;
    processor().setSubBlockObserver (&probe);

    int total = 0;
    // Multiples of 512, an uneven length and a short one: 1500 has to arrive as at least three
    // calls, such as 512 + 512 + 476, while 100 fits into one. The total is 5184 samples.
    for (const int callbackLength : {1024, 1500, 512, 100, 2048})
    {
        const auto output = device->render (callbackLength);
        total += callbackLength;
        EXPECT_EQ (output.getNumSamples(), callbackLength);
    }

    // The probe is a local and the processor lives on in the fixture, so the pointer is taken back
    // before the probe goes.
    processor().setSubBlockObserver (nullptr);
    EXPECT_LE (probe.longestBlock, 512);
    // The limit on length alone would also hold if nothing were rendered; the sum rules out lost
    // and repeated samples.
    EXPECT_EQ (probe.renderedSamples, total) << "every sample of every callback is rendered once";
}

TEST_F (StandalonePluginHolderTest, ADeviceWithoutABufferSizePlaysSilenceInsteadOfCrashing)
{
    // Pieces of length 0 could never use up the 300 samples of the callback, so the processor is
    // expected not to be called at all and the output to stay at zero.
    openHolder (0);
    BlockLengthProbe probe;
    processor().setSubBlockObserver (&probe);

    const auto output = device->render (300);

    processor().setSubBlockObserver (nullptr);
    EXPECT_EQ (probe.renderedSamples, 0);
    EXPECT_EQ (output.getMagnitude (0, 300), 0.0f);
}

TEST_F (StandalonePluginHolderTest, ANoteFromAMidiInputSoundsWithinAFewBlocks)
{
    openHolder (512);
    device->render (512);

    // JUCE stamps MIDI input in seconds of this millisecond counter, so 2500 ms becomes 2.5.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    holder->player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100).withTimeStamp (now));

    // Stays at -1 when nothing sounds, which fails the first expectation below. Otherwise it is
    // the number of the first audible block, counted from 1, and ends the loop.
    int blocksUntilSound = -1;
    for (int block = 0; block < 8 && blocksUntilSound < 0; ++block)
        if (device->render (512).getMagnitude (0, 512) > 1.0e-3f)
            blocksUntilSound = block + 1;

    EXPECT_GT (blocksUntilSound, 0) << "no sound within 8 blocks of 512 samples";
    EXPECT_LE (blocksUntilSound, 4);
}

TEST_F (StandalonePluginHolderTest, StoresAValidStateButEveryStartBeginsFromTheInitialPatch)
{
    openHolder();
    const auto initialVolume = masterVolume();
    // Picks the far side of the range, so the new value differs from the initial one by at least
    // 0.4: 0.5 becomes 0.9, and 0.6 becomes 0.1.
    processor()
        .getParameters()
        .getParameter (osmira::ids::MasterVolume)
        ->setValueNotifyingHost (initialVolume > 0.5f ? 0.1f : 0.9f);
    holder->savePluginState();

    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (files.settings.getValue ("filterState")));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("state"));

    // A plug-in instance takes the stored block as a real state.
    {
        PluginProcessor plugin;
        plugin.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_NE (plugin.getParameters().getParameter (osmira::ids::MasterVolume)->getValue(), initialVolume);
    }

    // Destroyed before the reopening, so the second holder starts from settings the first has
    // finished writing.
    holder = nullptr;
    openHolder();
    EXPECT_EQ (masterVolume(), initialVolume) << "the standalone program does not restore its stored state";
}

TEST_F (StandalonePluginHolderTest, ACorruptStoredStateStartsNormally)
{
    juce::MemoryBlock garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append (&i, 1);

    // Half of a real state begins correctly and then breaks off, unlike the garbage block, which
    // is wrong from its first byte.
    juce::MemoryBlock truncatedValidState;
    {
        PluginProcessor plugin;
        plugin.getStateInformation (truncatedValidState);
        truncatedValidState.setSize (truncatedValidState.getSize() / 2);
    }

    // JUCE's own encoding puts the byte count before a dot, so "12." announces twelve bytes and
    // brings none.
    for (const auto& stored : {juce::String ("not Base64 at all %%%"), juce::String ("12."), garbage.toBase64Encoding(),
                               truncatedValidState.toBase64Encoding(), juce::String()})
    {
        SCOPED_TRACE (stored.substring (0, 20));
        files.settings.setValue ("filterState", stored);

        openHolder();
        const auto output = device->render (1024);
        EXPECT_FALSE (std::isnan (output.getMagnitude (0, 1024)));
        // Closed before the next round writes its value, so nothing stored on leaving can replace
        // it.
        holder = nullptr;
    }
}

TEST_F (StandalonePluginHolderTest, LeavingStoresTheDeviceSetupAndTheMuteChoice)
{
    openHolder();
    holder = nullptr;

    const auto setup = files.settings.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "Fake");
    EXPECT_TRUE (files.settings.containsKey ("shouldMuteInput"));
    // The fallback is false, so true can come only from the stored value.
    EXPECT_TRUE (files.settings.getBoolValue ("shouldMuteInput", false));
}
} // namespace
