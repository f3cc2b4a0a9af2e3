/*
 * Plays random notes, controllers and parameter changes through the whole processor and checks
 * every output sample. Each segment fixes a seed, a sample rate and the MPE setting, and runs as a
 * test case of its own with a fresh processor. For each block the player first draws the size,
 * then moves parameters, then fills the MIDI buffer, and the processor renders exactly that many
 * samples. All draws come from one generator, so adding, removing or reordering a draw changes
 * everything that follows for the same seed.
 */
#include "parameters/ParameterBase.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace osmira::testing
{
namespace
{
/** Seconds of audio the four segments render together: one minute by default, ten minutes (or any
    other length) with OSMIRA_SOAK_SECONDS=600. */
double getTotalSoakSeconds()
{
    // atof gives 0 for text that is no number, so such text, zero and negative values fall through
    // to the default. A value of 600 gives each of the four segments 150 seconds.
    if (const auto* text = std::getenv ("OSMIRA_SOAK_SECONDS"))
        if (const auto seconds = std::atof (text); seconds > 0.0)
            return seconds;

    return 60.0;
}

constexpr int numSegments = 4;
constexpr int maximumBlockSize = 2048;
// About 3.98 as a linear gain.
const float maximumLevel = juce::Decibels::decibelsToGain (12.0f);

struct Segment
{
    int seed;
    double sampleRate;
    bool mpe;
};

// Both sample rates run with MPE off and on. The test parameter is the index into this table.
constexpr Segment segments[numSegments] {
    { 101, 48000.0, false },
    { 202, 44100.0, false },
    { 303, 48000.0, true },
    { 404, 44100.0, true },
};

/** Random MIDI and automation for one host block, kept apart from the checks. */
class RandomPlayer
{
public:
    RandomPlayer (int seed, bool mpeOn, juce::Array<juce::RangedAudioParameter*> automatable)
        : random (seed), mpe (mpeOn), parameters (std::move (automatable))
    {
    }

    void fillBlock (juce::MidiBuffer& midi, int numSamples)
    {
        midi.clear();
        // Offsets run from 0 to numSamples - 1, so a one-sample block puts everything at 0. Each
        // event draws its own, so the kinds of event interleave in any order within a block.
        const auto position = [&] { return random.nextInt (numSamples); };
        // With MPE on, channels 2 to 16 are used, leaving out channel 1, the lower zone's master;
        // otherwise everything is on channel 1.
        const auto channel = [&] { return mpe ? 2 + random.nextInt (15) : 1; };

        if (random.nextFloat() < 0.3f)
        {
            // Notes 24 to 96.
            const auto note = 24 + random.nextInt (73);
            // Kept in a variable because the release must go to the channel the note started on.
            const auto ch = channel();
            // The velocity starts at 0.05, since a note-on with velocity zero means a note-off in
            // MIDI.
            midi.addEvent (juce::MidiMessage::noteOn (ch, note, 0.05f + 0.95f * random.nextFloat()), position());
            held.add ({ ch, note });
        }

        // At most one note starts per block, and a 25th held note forces a release, so no more
        // than 24 stay in the list after a block.
        if (! held.isEmpty() && (random.nextFloat() < 0.3f || held.size() > 24))
        {
            const auto index = random.nextInt (held.size());
            midi.addEvent (juce::MidiMessage::noteOff (held[index].first, held[index].second, random.nextFloat()), position());
            held.remove (index);
        }

        if (random.nextFloat() < 0.1f)
            midi.addEvent (juce::MidiMessage::pitchWheel (channel(), random.nextInt (16384)), position());
        if (random.nextFloat() < 0.1f)
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel(), random.nextInt (128)), position());
        if (random.nextFloat() < 0.05f && ! held.isEmpty())
        {
            const auto& note = held[random.nextInt (held.size())];
            midi.addEvent (juce::MidiMessage::aftertouchChange (note.first, note.second, random.nextInt (128)), position());
        }
        if (random.nextFloat() < 0.1f)
        {
            // Listing 1 and 74 twice makes each come up two times in ten, the others once in ten.
            static constexpr int controllers[] { 1, 1, 2, 7, 11, 64, 74, 74, 120, 123 };
            const auto number = controllers[random.nextInt ((int) std::size (controllers))];
            midi.addEvent (juce::MidiMessage::controllerEvent (channel(), number, random.nextInt (128)), position());
            // These are MIDI's all sound off and all notes off; the earlier notes get no release
            // or aftertouch of their own afterwards.
            if (number == 120 || number == 123)
                held.clear();
        }
    }

    /** A host's automation between blocks: a few parameters jump to random values. */
    void automate()
    {
        // Acts in about one block in five. The empty check also keeps nextInt below from being
        // given a range of zero.
        if (parameters.isEmpty() || random.nextFloat() > 0.2f)
            return;

        // One to three changes; the same parameter may be drawn more than once.
        for (int i = 1 + random.nextInt (3); --i >= 0;)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
    }

    int nextBlockSize()
    {
        // Mostly ordinary host sizes, sometimes odd and tiny ones.
        const auto kind = random.nextInt (4);
        if (kind == 0)
            return 1 + random.nextInt (32);
        if (kind == 1)
            return 1 + random.nextInt (maximumBlockSize);
        // Half of all draws end here, with 64, 128, 256, 512 or 1024. No branch exceeds
        // maximumBlockSize, which the buffer and prepareToPlay rely on.
        return 64 << random.nextInt (5);
    }

private:
    juce::Random random;
    bool mpe;
    // Not owned: the processor must outlive the player.
    juce::Array<juce::RangedAudioParameter*> parameters;
    // Channel and note of each sounding note; a pair may appear twice.
    juce::Array<std::pair<int, int>> held;
};

class Soak : public ::testing::TestWithParam<int>
{
};

// Random notes, bends, pressure, controllers and automation of every parameter (layer modes, voice
// modes, effects and all) at random block sizes: the output stays finite, free of denormals and
// below +12 dBFS.
TEST_P (Soak, RandomPlayingAndAutomationStayFiniteAndBounded)
{
    const auto& segment = segments[GetParam()];
    const auto seconds = getTotalSoakSeconds() / numSegments;

    PluginProcessor processor;
    processor.getInstanceSettings().getTree().setProperty ("enableMpe", segment.mpe, nullptr);

    juce::Array<juce::RangedAudioParameter*> automatable;
    for (auto* parameter : processor.getParameters().getRegisteredParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            automatable.add (ranged);
    // The cast reaches the base class's getParameters, which the processor's own function of that
    // name hides. Parameters already found in the first list are skipped, so none is drawn more
    // often than the rest.
    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ! automatable.contains (ranged))
            automatable.add (ranged);
    // Guards against a run that passes because hardly anything was automated.
    ASSERT_GT (automatable.size(), 100);

    RandomPlayer player (segment.seed, segment.mpe, automatable);
    processor.setRateAndBufferSizeDetails (segment.sampleRate, maximumBlockSize);
    processor.prepareToPlay (segment.sampleRate, maximumBlockSize);

    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    // By default 15 seconds per segment, which is 720000 samples at 48 kHz. The last block may run
    // past this total.
    const auto totalSamples = (juce::int64) (seconds * segment.sampleRate);
    float peak = 0.0f;

    for (juce::int64 done = 0; done < totalSamples;)
    {
        const auto n = player.nextBlockSize();
        player.automate();
        player.fillBlock (midi, n);

        // The view refers to the first n samples of the large buffer, so changing the block size
        // copies nothing.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        processor.processBlock (view, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = view.getReadPointer (channel);
            for (int i = 0; i < n; ++i)
            {
                const auto x = samples[i];
                // The finite check is needed besides the level check, because every comparison
                // with NaN is false. FAIL leaves the test at the first bad sample.
                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL || std::abs (x) > maximumLevel)
                    FAIL() << "sample " << x << " at " << (double) (done + i) / segment.sampleRate << " s, channel " << channel;
                peak = std::max (peak, std::abs (x));
            }
        }

        done += n;
    }

    // Silence would pass every check above.
    EXPECT_GT (peak, 0.001f) << "the soak must really sound";
}

// Range leaves out its end, giving indices 0 to 3.
INSTANTIATE_TEST_SUITE_P (Segments, Soak, ::testing::Range (0, numSegments));
} // namespace
} // namespace osmira::testing
