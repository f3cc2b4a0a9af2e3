// osmira-render run as a user runs it: the README's examples, and a table of bad input that must
// end with the right exit code and message, without a crash and without losing a file.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
// What a finished command leaves behind. The output holds standard output and standard error
// mixed, because startShell adds "2>&1" to the command.
struct Run
{
    // Stays -1 when the process could not start or did not end in time, a value that none of the
    // expected codes (0, 1, 2) can match.
    int exitCode = -1;
    juce::String output;
};

/** Starts a shell command line in a folder, with a relative "build/release/" standing for the build folder. */
std::unique_ptr<juce::ChildProcess> startShell (const juce::String& commandLine, const juce::File& folder)
{
    // The search text begins with a space, so that "build/release/" is replaced at the start of a
    // word and not in the middle of a longer path. The space put in front lets a match at the very
    // start of the line count too, and substring (1) takes it off again.
    const auto command = (" " + commandLine).replace (" build/release/", " " + juce::String (OSMIRA_BUILD_DIR) + "/").substring (1);
    auto process = std::make_unique<juce::ChildProcess>();

    // A real shell reads the line, so quotes work as they do for a user: MasterVolume="-3 dB"
    // reaches the tool as one argument. The "&&" keeps the command from running in the wrong
    // folder if the cd fails. start returns once the process is launched, without waiting for it
    // to end.
    if (! process->start (juce::StringArray { "/bin/sh", "-c", "cd '" + folder.getFullPathName() + "' && " + command + " 2>&1" }))
        return nullptr;

    return process;
}

// Waits for a process and collects its result. It accepts the null pointer startShell returns on
// failure and then gives exit code -1 with empty output, so callers need no check of their own.
Run finish (juce::ChildProcess* process)
{
    Run run;
    if (process == nullptr)
        return run;

    // Read before waiting: a child that fills the pipe blocks until someone empties it, so waiting
    // first could hang both sides. Reading goes on until the child closes its output; the 120 s
    // allowed below count from there.
    run.output = process->readAllProcessOutput();
    if (process->waitForProcessToFinish (120000))
        run.exitCode = (int) process->getExitCode();
    return run;
}

// The temporary pointer lives until finish has returned, so the process object outlasts the wait.
Run runShell (const juce::String& commandLine, const juce::File& folder)
{
    return finish (startShell (commandLine, folder).get());
}

// Returns while the render is still running. Tests with many renders start several this way, keep
// the pointers and call finish on each later, so the renders overlap instead of adding up.
std::unique_ptr<juce::ChildProcess> startRender (const juce::String& arguments, const juce::File& folder)
{
    return startShell ("build/release/tools/osmira-render " + arguments, folder);
}

Run runRender (const juce::String& arguments, const juce::File& folder)
{
    return finish (startRender (arguments, folder).get());
}

// Measurements of a rendered file. The peaks are absolute sample values over all channels, with
// 1.0 as full scale.
struct Sound
{
    double seconds = 0.0;
    float peak = 0.0f;
    float earlyPeak = 0.0f; // within the first 50 ms
    float latePeak = 0.0f;  // from 0.25 s on
};

// Reads the whole file into memory and measures it. Data that is not a WAV file, or one without
// samples, gives nullopt, so callers check has_value before using the peaks.
std::optional<Sound> readSound (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // release() hands the stream over to the reader, which deletes it; the true makes
    // createReaderFor delete it as well when the data cannot be opened as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return std::nullopt;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    Sound sound;
    sound.seconds = (double) reader->lengthInSamples / reader->sampleRate;
    sound.peak = buffer.getMagnitude (0, buffer.getNumSamples());
    // The limit keeps the range inside files shorter than 50 ms. At 48 kHz the window is 0.05 *
    // 48000 = 2400 samples.
    sound.earlyPeak = buffer.getMagnitude (0, std::min (buffer.getNumSamples(), (int) (0.05 * reader->sampleRate)));
    // Held to the file's length, so that a file shorter than 0.25 s gives an empty range and not a
    // negative count. A 0.2 s file at 48 kHz has 9600 samples: late becomes 9600 instead of 12000,
    // and 0 samples remain.
    const auto late = std::min (buffer.getNumSamples(), (int) (0.25 * reader->sampleRate));
    sound.latePeak = buffer.getMagnitude (late, buffer.getNumSamples() - late);
    return sound;
}

// Gives each test a folder of its own, since GoogleTest builds a new fixture object per test.
// Commands run inside it, so relative names such as "take.wav" land there, and TearDown removes it
// with all its contents even after a failed ASSERT.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // Picks a name not yet in use, adding a number if needed, so folders left by earlier runs are
    // not reused. This only chooses the path; SetUp creates the folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("osmira-render-test", {}, false);
};

/** A MIDI file with two notes, for the example that plays the user's own file. */
void writeSongFile (const juce::File& file)
{
    // Times are in ticks. With the 480 ticks per quarter note set below, each note lasts one
    // quarter, and the second starts on the tick where the first ends. The file sets no tempo,
    // which in the MIDI standard means 120 beats a minute, or half a second a note.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 57, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 480.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 480.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 64), 960.0);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    juce::FileOutputStream stream (file);
    // A failed ASSERT leaves this helper but not the test that called it; the test then goes on
    // without a usable song file.
    ASSERT_TRUE (stream.openedOk());
    midi.writeTo (stream);
}
} // namespace

// The README's own command lines are the test cases, so a change to its examples changes what is
// tested here.
TEST_F (RenderTool, EveryReadmeExampleProducesSound)
{
    const auto readme = juce::File (OSMIRA_README).loadFileAsString();
    // The section ends at the next second-level heading. A "### " heading does not end it, because
    // the text searched for needs a space right after two hashes.
    const auto section = readme.fromFirstOccurrenceOf ("## Offline rendering", false, false).upToFirstOccurrenceOf ("\n## ", false, false);
    // Examples run inside the test folder, so the name "song.mid" in an example finds this file.
    writeSongFile (folder.getChildFile ("song.mid"));

    int examples = 0;
    for (const auto& line : juce::StringArray::fromLines (section))
    {
        // An example must start at the first column and fit on one line; continuation lines are
        // not joined.
        if (! line.startsWith ("build/release/tools/osmira-render"))
            continue;

        ++examples;
        const auto run = runShell (line, folder);
        ASSERT_EQ (run.exitCode, 0) << line << "\n" << run.output;

        // An example without an output file is taken to list the parameters, so its printed text
        // is checked instead of a sound.
        if (! line.contains ("--out"))
        {
            EXPECT_TRUE (run.output.contains ("MasterVolume")) << line;
            continue;
        }

        // Takes the word after "--out ", or the rest of the line when no space follows: "--out
        // a.wav --seed 7" gives "a.wav".
        const auto out = line.fromFirstOccurrenceOf ("--out ", false, false).upToFirstOccurrenceOf (" ", false, false);
        const auto sound = readSound (folder.getChildFile (out));
        ASSERT_TRUE (sound.has_value()) << line;
        EXPECT_GT (sound->peak, 0.01f) << line << ": silent";
        EXPECT_LT (sound->peak, 1.0f) << line << ": clips";
        // This also asks of each README example with an output file that something sounds within
        // its first 50 ms.
        EXPECT_GT (sound->earlyPeak, 0.001f) << line << ": the note at 0 s does not sound at once";
    }

    // Without this count the test would pass with nothing checked if the heading or the command
    // prefix in the README changed.
    EXPECT_GE (examples, 4);
}

TEST_F (RenderTool, AnswersHelpWithTheUsage)
{
    const auto run = runRender ("--help", folder);
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.startsWith ("usage: osmira-render")) << run.output;
    EXPECT_FALSE (run.output.contains ("unknown argument"));
}

TEST_F (RenderTool, TakesTheParametersOwnTextsAndPlainValues)
{
    // The quotes inside these strings are for the shell, which removes them. "Split" and "split"
    // check that letter case does not matter, and "3" that a choice can also be given as a number.
    const char* settings[] = { "MasterVolume=\"-3 dB\"", "MasterVolume=0.5", "LayerMode=Split", "LayerMode=split",
                               "LayerMode=3", "L1FilterCutoff=\"1 kHz\"", "L1ArpRate=1/16", "L1ControlsPolyMode=mono",
                               "L1OctaveTranspose=+1", "LayersPanA=\"50 L\"" };

    // All renders are started before the first is waited for. Each writes its own file, ok0.wav,
    // ok1.wav and so on, so they cannot disturb one another.
    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    for (size_t i = 0; i < std::size (settings); ++i)
        processes.push_back (startRender ("--quiet --notes 60:0:0.1 --seconds 0.2 --out ok" + juce::String ((int) i) + ".wav --set "
                                              + settings[i], folder));

    for (size_t i = 0; i < std::size (settings); ++i)
    {
        const auto run = finish (processes[i].get());
        EXPECT_EQ (run.exitCode, 0) << settings[i] << "\n" << run.output;
    }
}

TEST_F (RenderTool, RefusesBadInputWithAMessageAndLosesNoFile)
{
    // One command line with its expected exit code and a piece of text that must appear somewhere
    // in the output. In this table 2 goes with arguments that cannot be accepted as written, and 1
    // with failures found after that, such as unknown parameters or unreadable files.
    struct Case
    {
        const char* arguments;
        int exitCode;
        const char* message;
    };

    // "keep.wav" holds text that must survive; "folder" is an existing folder with a file in it.
    // Hidden temporary files count too: nothing may be left beside a target.
    const Case cases[] = {
        { "", 2, "no output file (--out)" },
        { "--bogus --out keep.wav", 2, "unknown argument: --bogus" },
        { "--notes 60:100000:1 --out keep.wav", 2, "bad note list" },
        { "--notes 60:3599:100 --out keep.wav", 2, "bad note list" },
        { "--notes 128:0:1 --out keep.wav", 2, "bad note list" },
        { "--notes 60:0:1@1.5 --out keep.wav", 2, "bad note list" },
        { "--notes 60:0:1/17 --out keep.wav", 2, "bad note list" },
        { "--notes 60:0:0 --out keep.wav", 2, "bad note list" },
        { "--seconds 4000 --out keep.wav", 2, "value out of range for --seconds" },
        { "--seconds nan --out keep.wav", 2, "bad number after --seconds" },
        { "--seconds 1e400 --out keep.wav", 2, "bad number after --seconds" },
        { "--rate 1000000 --out keep.wav", 2, "value out of range for --rate" },
        { "--block 0 --out keep.wav", 2, "value out of range for --block" },
        { "--tail 601 --out keep.wav", 2, "value out of range for --tail" },
        { "--channels 3 --out keep.wav", 2, "value out of range for --channels" },
        { "--set MasterVolume --out keep.wav", 2, "expected id=value" },
        { "--seed -1 --out keep.wav", 2, "bad seed after --seed" },
        { "--seed 0x --out keep.wav", 2, "bad seed after --seed" },
        { "--seed 18446744073709551616 --out keep.wav", 2, "bad seed after --seed" },
        { "--seed 12ab --out keep.wav", 2, "bad seed after --seed" },
        { "--seed --out keep.wav", 2, "bad seed after --seed" },
        { "--out", 2, "missing value after --out" },
        { "--notes 60:3000:500 --tail 600 --out keep.wav", 1, "longer than 3600 s" },
        { "--set MasterVolume=-3 --out keep.wav", 1, "MasterVolume: the plain value -3 lies outside its range" },
        { "--set MasterVolume=\"+6 dB\" --out keep.wav", 1, "lies outside its range" },
        { "--set L1FilterCutoff=20000Hz --out keep.wav", 1, "lies outside its range" },
        { "--set L1OctaveTranspose=+5 --out keep.wav", 1, "lies outside its range" },
        { "--set LayerMode=Foo --out keep.wav", 1, "LayerMode: cannot read \"Foo\"; its values read like \"A\", \"B\"" },
        { "--set NoSuchParameter=1 --out keep.wav", 1, "unknown parameter id NoSuchParameter" },
        { "--set-normalised MasterVolume=2 --out keep.wav", 1, "needs a number from 0 to 1" },
        { "--midi missing.mid --out keep.wav", 1, "cannot read MIDI file" },
        { "--midi keep.wav --out other.wav", 1, "cannot read MIDI file" },
        { "--patch missing.xml --out keep.wav", 1, "cannot load patch file" },
        // The patch reader's reason follows the file's name.
        { "--patch missing.xml --out other.wav", 1, "missing.xml: it does not exist" },
        { "--patch folder --out other.wav", 1, "folder: it is a folder, not a file" },
        { "--patch keep.wav --out other.wav", 1, "keep.wav: it is not well-formed XML" },
        { "--state missing.state --out keep.wav", 1, "cannot read state file" },
        { "--notes 60:0:0.1 --out folder", 1, "is a folder; it is left as it is" },
        { "--notes 60:0:0.1 --out no/such/folder/x.wav", 1, "its folder does not exist" },
        { "--notes 60:0:0.1 --out /dev/full", 1, "cannot write /dev/full" },
        // Memory does not grow with the length: an hour at 768 kHz fails at its first write, not at an allocation.
        { "--seconds 3600 --rate 768000 --out /dev/full", 1, "cannot write /dev/full" },
    };

    // Each case in a folder of its own, a few at a time (most start the instrument, which takes a second).
    constexpr size_t runsAtOnce = 6;

    // Starts up to six cases, then waits for all of them before the next batch; std::min shortens
    // the last batch when fewer remain.
    for (size_t first = 0; first < std::size (cases); first += runsAtOnce)
    {
        std::vector<std::unique_ptr<juce::ChildProcess>> processes;
        const auto last = std::min (std::size (cases), first + runsAtOnce);

        for (auto i = first; i < last; ++i)
        {
            // Cases share the names "keep.wav" and "folder", so running them side by side needs
            // separate folders. The number is the index in the whole table, not in the batch.
            const auto caseFolder = folder.getChildFile ("case" + juce::String ((int) i));
            ASSERT_TRUE (caseFolder.getChildFile ("folder").createDirectory());
            ASSERT_TRUE (caseFolder.getChildFile ("keep.wav").replaceWithText ("keep me"));
            ASSERT_TRUE (caseFolder.getChildFile ("folder").getChildFile ("inside.txt").replaceWithText ("inside"));
            processes.push_back (startRender (cases[i].arguments, caseFolder));
        }

        for (auto i = first; i < last; ++i)
        {
            const auto& c = cases[i];
            // processes holds just the current batch: in the second one first is 6, so case 8 is
            // processes[2].
            const auto run = finish (processes[i - first].get());
            EXPECT_EQ (run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
            EXPECT_TRUE (run.output.contains (c.message)) << c.arguments << "\n" << run.output;

            // The folder must look as it did before the run: both texts unchanged and exactly two
            // entries, "keep.wav" and "folder". The count does not look inside subfolders, so
            // inside.txt is not part of it.
            const auto caseFolder = folder.getChildFile ("case" + juce::String ((int) i));
            EXPECT_EQ (caseFolder.getChildFile ("keep.wav").loadFileAsString(), "keep me") << c.arguments;
            EXPECT_EQ (caseFolder.getChildFile ("folder").getChildFile ("inside.txt").loadFileAsString(), "inside") << c.arguments;

            // Nothing new, and nothing half-written beside the target.
            EXPECT_EQ (caseFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << c.arguments;
        }
    }
}

TEST_F (RenderTool, ReplacesARegularFileOnlyOnceTheRenderIsWritten)
{
    const auto out = folder.getChildFile ("take.wav");
    // The old content is plain text, so reading the file as WAV further down succeeds only if the
    // render has replaced it.
    ASSERT_TRUE (out.replaceWithText ("an older take"));

    const auto run = runRender ("--quiet --notes 60:0:0.2 --seconds 0.3 --out take.wav", folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto sound = readSound (out);
    ASSERT_TRUE (sound.has_value());
    EXPECT_NEAR (sound->seconds, 0.3, 0.001);
    EXPECT_GT (sound->peak, 0.01f);
}

TEST_F (RenderTool, ANoteAtZeroSoundsAfterAPatchLoad)
{
    // Single quotes keep the patch path one argument even if it contains spaces.
    const auto run = runRender ("--quiet --patch '" + juce::String (OSMIRA_INIT_PATCH) + "' --notes 60:0:0.5 --seconds 0.5 --out init.wav", folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto sound = readSound (folder.getChildFile ("init.wav"));
    ASSERT_TRUE (sound.has_value());
    // It sounds from the start and goes on sounding (a load's fade and reset would leave a click).
    EXPECT_GT (sound->earlyPeak, 0.01f);
    // The note is held until 0.5 s, so the stretch from 0.25 s on must still carry sound.
    EXPECT_GT (sound->latePeak, 0.05f);
}

// The same seed gives the same file byte for byte whatever the block length, even with every random
// source at work (noise, wheel noise, random pan, a random-shaped LFO with noise, the arpeggiator's
// random order and chance); another seed, or none, gives another file.
TEST_F (RenderTool, TheSameSeedGivesTheSameFileAtEveryBlockLength)
{
    // The later notes start between samples and off any block boundary: at 48 kHz, 0.1234 s is
    // sample 5923.2 and 0.30001 s is sample 14400.48.
    const juce::String sound = "--quiet --notes 48:0:1,55:0.1234:0.8,60:0.30001:0.5 --seconds 1.5 --set L1MixerNoiseLevel=0.5"
                               " --set L1WheelModFilter=On --set ModWheel=1 --set L1PanMode=Random --set L1ArpEnable=On"
                               " --set L1ArpMode=Random --set L1ArpChance=0.7 --set L1FilterCutoffXlfoAmnt=0.5"
                               " --set \"L1FilterCutoffXlfoShp=Random Sine\" --set L1FilterCutoffXlfoNoi=0.6"
                               " --set FxDelayEnableA=On --set DelayLevel=0.5 --set FxReverbEnableA=On --set ReverbLevel=0.5";
    struct Take
    {
        const char* options;
        const char* file;
    };
    // Takes a to e share seed 7, once written as 0x7, with block lengths below, above and not a
    // multiple of the 32-sample sub-block. Take f changes only the seed against a, while g and h
    // are the same command without one.
    const Take takes[] = { { "--seed 7 --block 256", "a.wav" }, { "--seed 7 --block 16", "b.wav" }, { "--seed 7 --block 48", "c.wav" },
                           { "--seed 7 --block 1000", "d.wav" }, { "--seed 0x7 --block 4096", "e.wav" }, { "--seed 8 --block 256", "f.wav" },
                           { "--block 256", "g.wav" }, { "--block 256", "h.wav" } };

    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    for (const auto& take : takes)
        processes.push_back (startRender (sound + " " + take.options + " --out " + take.file, folder));
    for (size_t i = 0; i < processes.size(); ++i)
    {
        const auto run = finish (processes[i].get());
        ASSERT_EQ (run.exitCode, 0) << takes[i].options << "\n" << run.output;
    }

    juce::MemoryBlock first;
    ASSERT_TRUE (folder.getChildFile ("a.wav").loadFileAsData (first));
    // Silent files would also be equal to each other, so the reference must contain sound.
    ASSERT_GT (readSound (folder.getChildFile ("a.wav"))->peak, 0.01f);
    // A file that cannot be loaded counts as different, so the comparisons for f and g rely on the
    // exit codes checked above.
    const auto sameAsFirst = [&] (const char* file)
    {
        juce::MemoryBlock data;
        return folder.getChildFile (file).loadFileAsData (data) && data == first;
    };
    for (const auto* file : { "b.wav", "c.wav", "d.wav", "e.wav" })
        EXPECT_TRUE (sameAsFirst (file)) << file;
    EXPECT_FALSE (sameAsFirst ("f.wav")) << "another seed";
    EXPECT_FALSE (sameAsFirst ("g.wav")) << "no seed";

    // Both files are loaded under ASSERT, so that a difference comes from their contents and not
    // from a failed read.
    juce::MemoryBlock unseeded;
    ASSERT_TRUE (folder.getChildFile ("g.wav").loadFileAsData (unseeded));
    juce::MemoryBlock again;
    ASSERT_TRUE (folder.getChildFile ("h.wav").loadFileAsData (again));
    EXPECT_NE (unseeded, again) << "without a seed every render draws fresh randomness";
}

// Notes whose times binary fractions cannot hold (2.3 s is 110,399.99999999999 samples at 48 kHz)
// start and end on the same samples whatever the block length, so the files are the same byte for byte.
TEST_F (RenderTool, NotesAtAnyTimeGiveTheSameFileAtEveryBlockLength)
{
    // The seed is fixed, so differences between the files can come only from the block length.
    const juce::String sound = "--quiet --seed 7 --notes 48:0.7:0.4,55:1.1:0.3,60:2.3:0.5,67:4.6:0.1 --seconds 4.8";
    // The 512 take is the reference. A block of 1 puts a block boundary at every sample, and 37
    // makes the boundaries fall at odd places between the notes.
    const int blocks[] = { 512, 1, 37, 64, 100, 1000 };

    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    for (const auto block : blocks)
        processes.push_back (startRender (sound + " --block " + juce::String (block) + " --out times" + juce::String (block) + ".wav", folder));
    for (size_t i = 0; i < processes.size(); ++i)
    {
        const auto run = finish (processes[i].get());
        ASSERT_EQ (run.exitCode, 0) << "block " << blocks[i] << "\n" << run.output;
    }

    juce::MemoryBlock first;
    ASSERT_TRUE (folder.getChildFile ("times512.wav").loadFileAsData (first));
    // The first note starts at 0.7 s, so earlyPeak would measure silence; latePeak covers the
    // notes.
    ASSERT_GT (readSound (folder.getChildFile ("times512.wav"))->latePeak, 0.01f);
    for (const auto block : blocks)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (folder.getChildFile ("times" + juce::String (block) + ".wav").loadFileAsData (data));
        EXPECT_TRUE (data == first) << "block " << block;
    }
}

// The instrument's output runs a sub-block (32 samples) behind its input; the tool takes that off, so
// a note sounds from the sample of its time, at any block length.
TEST_F (RenderTool, ANoteSoundsFromTheSampleOfItsTime)
{
    for (const auto block : { 32, 100, 4096 })
    {
        const auto file = "onset" + juce::String (block) + ".wav";
        const auto run = runRender ("--quiet --seed 1 --notes 60:0.5:0.3 --seconds 1 --block " + juce::String (block) + " --out " + file, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (folder.getChildFile (file).createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, 48000);
        juce::AudioBuffer<float> buffer (2, 48000);
        reader->read (&buffer, 0, 48000, 0, true, true);

        // Finds the first left-channel sample that is not exactly zero. The note at 0.5 s belongs
        // at sample 24000; with the sub-block delay left in, it would start near 24032 and miss
        // the upper limit. A silent file ends the search at 48000 and fails there too.
        int first = 0;
        while (first < 48000 && buffer.getSample (0, first) == 0.0f)
            ++first;
        // Nothing before the note; its first samples may round to 0 in the file's 24 bits.
        EXPECT_GE (first, 24000) << "block " << block;
        EXPECT_LE (first, 24002) << "block " << block;
    }
}

TEST_F (RenderTool, AFullDiskLeavesThePreviousFileAndNoPartialOne)
{
    // A 1 MB file system: ten seconds of stereo do not fit. Needs the right to mount (root on CI).
    const auto disk = folder.getChildFile ("small");
    ASSERT_TRUE (disk.createDirectory());
    if (runShell ("mount -t tmpfs -o size=1m tmpfs small", folder).exitCode != 0)
        GTEST_SKIP() << "cannot mount a small file system here";

    // Unmounts when the test body is left, also through a failed ASSERT. That happens before
    // TearDown, which could not delete the folder while a file system is still mounted in it.
    struct Unmount
    {
        juce::File folder;
        ~Unmount() { runShell ("umount small", folder); }
    } unmount { folder };

    ASSERT_TRUE (disk.getChildFile ("take.wav").replaceWithText ("an older take"));
    // Ten seconds at 48 kHz, two channels and 3 bytes a sample make about 2.9 MB, so the disk
    // fills up partway through the render.
    const auto run = runRender ("--notes 60:0:1 --seconds 10 --out small/take.wav", folder);

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    EXPECT_EQ (disk.getChildFile ("take.wav").loadFileAsString(), "an older take");
    // The one entry is take.wav itself; a temporary file left behind by the failed write would
    // make it two.
    EXPECT_EQ (disk.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
