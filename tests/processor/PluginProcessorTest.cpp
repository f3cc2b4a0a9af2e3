#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<juce::AudioProcessor> createProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}
} // namespace

TEST (PluginProcessor, HasOneOutputBusNamedOutputAndNoInput)
{
    auto processor = createProcessor();

    EXPECT_EQ (processor->getName(), "Osmira");
    EXPECT_EQ (processor->getBusCount (true), 0);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
}

TEST (PluginProcessor, AcceptsMonoAndStereoOutputOnly)
{
    auto processor = createProcessor();

    for (const auto& [set, supported] : { std::pair { juce::AudioChannelSet::mono(), true },
                                          std::pair { juce::AudioChannelSet::stereo(), true },
                                          std::pair { juce::AudioChannelSet::create5point1(), false },
                                          std::pair { juce::AudioChannelSet::disabled(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), supported) << set.getDescription();
    }
}

class PluginProcessorBlockSizes : public ::testing::TestWithParam<int>
{
};

// Renders into a buffer with guard samples on both sides so any write out of bounds shows: silence
// while no note plays, then a played note's bounded output.
TEST_P (PluginProcessorBlockSizes, RendersWithinBoundsAndEmitsNoMidi)
{
    constexpr int guard = 64;
    constexpr float guardValue = 12345.0f;
    const int numSamples = GetParam();

    auto processor = createProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, std::max (numSamples, 1));
    processor->prepareToPlay (48000.0, std::max (numSamples, 1));

    std::vector<std::vector<float>> storage (2, std::vector<float> ((size_t) (numSamples + 2 * guard), guardValue));
    float* channels[] = { storage[0].data() + guard, storage[1].data() + guard };

    for (int run = 0; run < 4; ++run)
    {
        for (auto& channel : storage)
            std::fill (channel.begin() + guard, channel.end() - guard, 0.5f);

        juce::AudioBuffer<float> buffer (channels, 2, numSamples);
        juce::MidiBuffer midi;
        const bool withNote = run > 0;
        if (withNote)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), numSamples / 2);

        processor->processBlock (buffer, midi);

        EXPECT_TRUE (midi.isEmpty());
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = buffer.getSample (channel, i);
                if (withNote)
                    ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 8.0f) << "channel " << channel << " sample " << i;
                else
                    ASSERT_EQ (x, 0.0f) << "channel " << channel << " sample " << i;
            }
        }
    }

    for (const auto& channel : storage)
    {
        for (int i = 0; i < guard; ++i)
        {
            EXPECT_EQ (channel[(size_t) i], guardValue);
            EXPECT_EQ (channel[channel.size() - 1 - (size_t) i], guardValue);
        }
    }

    processor->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, PluginProcessorBlockSizes, ::testing::Values (0, 1, 31, 32, 33, 70, 4096));

// The reference tone is added after every gain stage: a triangle of peak 0.5 at the tuning frequency
// (times 65536/65535, where the tone's table wraps), measured over two seconds of processor output.
TEST (PluginProcessor, ReferenceToneReachesTheOutputAtItsOwnLevelAndPitch)
{
    PluginProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    processor.prepareToPlay (sampleRate, blockSize);
    // The tone does not follow the master volume, not even at 0.
    processor.getParameters().getParameter ("MasterVolume")->setValueNotifyingHost (0.0f);
    processor.getGlobalTuningProvider().setTuning (432.0f);
    processor.getGlobalTuningProvider().setReferenceToneOn (true);

    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 200; ++block)
    {
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            left.push_back (buffer.getSample (0, i));
        }
    }

    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < left.size(); ++i)
    {
        if (left[i - 1] < 0.0f && left[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) -left[i - 1] / (double) (left[i] - left[i - 1]);
            first = first < 0.0 ? t : first;
            last = t;
            ++crossings;
        }
    }
    ASSERT_GT (crossings, 100);
    const double expected = 432.0 * 65536.0 / 65535.0;
    EXPECT_NEAR ((crossings - 1) * sampleRate / (last - first), expected, expected * 1.0e-5);

    const auto [low, high] = std::minmax_element (left.begin(), left.end());
    EXPECT_NEAR (*high, 0.5f, 0.005f);
    EXPECT_NEAR (*low, -0.5f, 0.005f);
}

namespace
{
/** Level (RMS) of a held note started after restBlocks of silence, with the master volume set to duringRest
    before the rest and to atNote half-way through it (still in silence, long before the note). With
    warmUpNote a short note sounds at the start, so the volume's first glide runs on sound. */
double noteLevelAfterSilence (float duringRest, float atNote, int restBlocks, bool warmUpNote = false)
{
    PluginProcessor processor;
    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);
    auto* volume = processor.getParameters().getParameter ("MasterVolume");
    volume->setValueNotifyingHost (duringRest);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < restBlocks; ++block)
    {
        if (block == restBlocks / 2)
            volume->setValueNotifyingHost (atNote);
        midi.clear();
        if (warmUpNote && block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 0);
        if (warmUpNote && block == 20)
            midi.addEvent (juce::MidiMessage::noteOff (1, 72, 0.5f), 0);
        processor.processBlock (buffer, midi);
        if (! warmUpNote)
            EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "silence stays exact, block " << block;
    }

    double sum = 0.0;
    constexpr int noteBlocks = 12; // the first 64 ms: a volume glide (50 ms) left for the note would take a third off
    for (int block = 0; block < noteBlocks; ++block)
    {
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    return std::sqrt (sum / (noteBlocks * blockSize));
}
} // namespace

// While the layers add nothing the master and output gains are not applied to the silent buffer; a
// volume moved during that silence must still reach the next sound in full.
TEST (PluginProcessor, MasterVolumeMovedDuringSilenceAppliesToTheNextSound)
{
    const auto reference = noteLevelAfterSilence (1.0f, 1.0f, 1000, true);
    ASSERT_GT (reference, 0.001);

    struct Case
    {
        float duringRest, atNote;
    };
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.0f, 1.0f }, Case { 0.0f, 0.0f }, Case { 0.3f, 1.0f } })
    {
        const auto level = noteLevelAfterSilence (c.duringRest, c.atNote, 1000);
        if (c.atNote == 0.0f)
            EXPECT_EQ (level, 0.0) << c.duringRest << " -> " << c.atNote;
        else
            EXPECT_NEAR (level / reference, 1.0, 0.1) << c.duringRest << " -> " << c.atNote;
    }
}
