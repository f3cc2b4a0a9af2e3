// Renders the same held chord through two plug-ins in one process, in turns (A, B, A, B, ...), and
// prints each one's real-time factor (audio seconds per CPU second spent in its processBlock) and their
// ratio. Used by compare-with-peer.sh to set the built VST3 against a free synth's VST2. The VST2 is
// driven directly through its entry point (open, rate, block size, resume, events, processReplacing):
// the framework's VST2 host asks for every program name at load, which the peer does not survive.

#include <juce_audio_processors/juce_audio_processors.h>

#include "DirectVst2Synth.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
const char* usage =
    "usage: osmira-peer-bench --osmira PATH.vst3 --peer PATH.so [--seconds S] [--rounds N] [--block B] [--rate R]\n"
    "                         [--notes N]\n"
    "  Holds a chord of N notes (default 20) on both plug-ins (Osmira in Stack, both layers at polyphony 10) and renders S\n"
    "  seconds (default 4) on each in turn, N rounds (default 3); prints the median real-time factors.\n";

// CPU time of the calling thread only; anything a plug-in does on threads of its own is not in the
// factor.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// One plug-in under test with its measurements. Either instance or direct is set, and render picks
// the path by it. The braces in main fill the members in declaration order, so the first three
// must keep their places.
struct Player
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<osmira::bench::DirectVst2Synth> direct; // the VST2 peer, driven without the framework's host
    juce::String name;
    std::vector<double> factors;
    double rms = 0.0;

    // Only for a player with an instance. The value is already normalised to 0 .. 1, and the first
    // parameter whose name matches is set; a missing name is reported and the run goes on.
    void setByName (const juce::String& parameterName, float value)
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (128) == parameterName)
                return parameter->setValueNotifyingHost (value);
        std::fprintf (stderr, "%s: no parameter named %s\n", name.toRawUTF8(), parameterName.toRawUTF8());
    }

    /** Renders seconds of audio with the chord held (note-ons in the first block ever rendered). */
    void render (double seconds, double rate, int blockSize, bool measure)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        // Whole blocks only, the remainder is dropped: at 48000 Hz in blocks of 256, 4 s gives 750
        // blocks and 1 s gives 187, not 187.5.
        const auto blocks = (int) (seconds * rate / blockSize);
        double cpu = 0.0, sum = 0.0;
        std::vector<int> chord;
        // Whole-tone steps from note 40; the limit of 44 notes in main keeps the top one at 40 + 2
        // * 43 = 126, inside MIDI's 127.
        for (int k = 0; k < numNotes; ++k)
            chord.push_back (40 + 2 * k);

        for (int b = 0; b < blocks; ++b)
        {
            const float* left = nullptr;
            if (direct != nullptr)
            {
                const auto before = threadSeconds();
                if (! chordStarted)
                    direct->sendNotes (chord, 100);
                left = direct->process (blockSize);
                cpu += threadSeconds() - before;
            }
            else
            {
                // Stays empty once the chord has started. The uint8 cast selects the overload with
                // velocities of 0 .. 127, to match the 100 sent on the direct path.
                juce::MidiBuffer midi;
                if (! chordStarted)
                    for (auto note : chord)
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                // processBlock works in place, so the previous output would otherwise still be in
                // the buffer on entry.
                buffer.clear();
                const auto before = threadSeconds();
                instance->processBlock (buffer, midi);
                cpu += threadSeconds() - before;
                left = buffer.getReadPointer (0);
            }
            // Kept across calls of render, so the chord from the warm-up stays held through the
            // measured rounds.
            chordStarted = true;

            for (int i = 0; i < blockSize; ++i)
                sum += (double) left[i] * left[i];
        }

        // With 750 blocks of 256 at 48000 Hz, 4 s of audio on 0.08 s of CPU time is a factor of
        // 50. The rms is of the left channel and is replaced each round, so the last one is shown.
        if (measure && cpu > 0.0)
        {
            factors.push_back ((double) blocks * blockSize / rate / cpu);
            rms = std::sqrt (sum / std::max (1.0, (double) blocks * blockSize));
        }
    }

    double median() const
    {
        auto sorted = factors;
        std::sort (sorted.begin(), sorted.end());
        // Three rounds give the middle value; an even count gives the upper of the two middle
        // ones, and no rounds give 0.
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }

    bool chordStarted = false;
    int numNotes = 20;
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& path, double rate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // A file can describe several plug-ins; the first one is taken. Finding none returns null
    // without a message here, and main reports the failure.
    format.findAllTypesForFile (descriptions, path);
    if (descriptions.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], rate, blockSize, error);
    if (instance == nullptr)
        std::fprintf (stderr, "cannot load %s: %s\n", path.toRawUTF8(), error.toRawUTF8());
    return instance;
}

} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // Returns the argument after the key, or the fallback if the key is absent or comes last.
    const auto option = [&] (const char* key, const juce::String& fallback)
    {
        const auto index = args.indexOf (key);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    };

    const auto osmiraPath = option ("--osmira", {});
    const auto peerPath = option ("--peer", {});
    // Values out of range are pulled to the nearest limit and not refused, so text that is not a
    // number, read as 0, becomes the minimum.
    const auto seconds = juce::jlimit (0.5, 600.0, option ("--seconds", "4").getDoubleValue());
    const auto rounds = juce::jlimit (1, 50, option ("--rounds", "3").getIntValue());
    const auto blockSize = juce::jlimit (16, 8192, option ("--block", "256").getIntValue());
    const auto rate = juce::jlimit (8000.0, 384000.0, option ("--rate", "48000").getDoubleValue());
    const auto notes = juce::jlimit (1, 44, option ("--notes", "20").getIntValue());

    if (osmiraPath.isEmpty() || peerPath.isEmpty() || args.contains ("--help"))
    {
        std::fputs (usage, stderr);
        return 2;
    }

    // Declared after the JUCE initialiser and before the players, so the instances are destroyed
    // first.
    juce::VST3PluginFormat vst3;
    Player osmira { load (vst3, osmiraPath, rate, blockSize), {}, "Osmira" };
    Player peer { {}, {}, juce::File (peerPath).getFileNameWithoutExtension() };
    if (peerPath.endsWith (".vst3"))
        peer.instance = load (vst3, peerPath, rate, blockSize);
    else
        peer.direct = std::make_unique<osmira::bench::DirectVst2Synth> (peerPath.toStdString(), rate, blockSize);

    if (osmira.instance == nullptr || (peer.instance == nullptr && (peer.direct == nullptr || ! peer.direct->isLoaded())))
    {
        std::fprintf (stderr, "could not load both plug-ins\n");
        return 1;
    }

    osmira.setByName ("Layer Mode", 2.0f / 4.0f); // Stack
    osmira.setByName ("Layer A Polyphony", 1.0f);  // 10 of 1 .. 10
    osmira.setByName ("Layer B Polyphony", 1.0f);

    for (auto* player : { &osmira, &peer })
    {
        player->numNotes = notes;
        // The direct player was already prepared in its constructor.
        if (player->instance != nullptr)
        {
            player->instance->setPlayConfigDetails (0, 2, rate, blockSize);
            player->instance->prepareToPlay (rate, blockSize);
        }
        player->render (1.0, rate, blockSize, false); // the chord starts and settles
    }

    // Taking turns spreads slow drifts, such as changes in clock speed, over both plug-ins.
    for (int round = 0; round < rounds; ++round)
        for (auto* player : { &osmira, &peer })
            player->render (seconds, rate, blockSize, true);

    std::printf ("%d-note chord, %.0f Hz, blocks of %d, %d rounds of %.1f s each, interleaved; median real-time factor\n",
                 notes, rate, blockSize, rounds, seconds);
    for (const auto* player : { &osmira, &peer })
        std::printf ("%-12s %8.1fx   (output rms %.4f)\n", player->name.toRawUTF8(), player->median(), player->rms);
    std::printf ("ratio Osmira / %s: %.2f\n", peer.name.toRawUTF8(), peer.median() > 0.0 ? osmira.median() / peer.median() : 0.0);

    for (auto* player : { &osmira, &peer })
        if (player->instance != nullptr)
            player->instance->releaseResources();
    return 0;
}
