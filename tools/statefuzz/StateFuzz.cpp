// osmira-statefuzz: restores thousands of damaged host states (byte flips, truncations, insertions
// of the saved states of real factory patches, seeded, and intact states holding hostile values) into
// one instance and checks that none crashes, hangs, starts a second load, presses the previous/next
// triggers, leaves out or cuts without a notice, or leaves a number that is not finite in a
// parameter, a saved state or the sound.
// Prints how many restored exactly, partly or fell back to the sound the instance had.
//
//   osmira-statefuzz --patches <folder of patch files> [--cases 10000] [--first 0] [--seed 20261218]
//                    [--limit-ms 2000] [--failures <folder to write failing blobs into>]

#include "StateMutator.h"

#include "HV_Shared_Lib/utils/SafeXml.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <unistd.h>

namespace
{
using osmira::statefuzz::StateMutator;
using Clock = std::chrono::steady_clock;

// A run covers the case numbers from first to first + cases - 1, so a single case can be repeated
// with its own number and a count of 1.
struct Options
{
    juce::File patches;
    int cases = 10000;
    int first = 0;
    std::uint32_t seed = 20261218;
    int limitMs = 2000;
    juce::File failures;
};

bool parse (const juce::StringArray& args, Options& options, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = args[i];

        // Every option takes a value, and this is tested before the name is known, so an unknown
        // name at the very end is reported as lacking its value.
        if (i + 1 >= args.size())
        {
            error = name + " needs a value";
            return false;
        }

        const auto value = args[++i];

        if (name == "--patches") options.patches = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (name == "--cases") options.cases = value.getIntValue();
        else if (name == "--first") options.first = value.getIntValue();
        else if (name == "--seed") options.seed = (std::uint32_t) value.getLargeIntValue();
        else if (name == "--limit-ms") options.limitMs = value.getIntValue();
        else if (name == "--failures") options.failures = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
        {
            error = "unknown option " + name;
            return false;
        }
    }

    // Relies on error being empty on entry, since the result is read from it. Text without digits
    // reads as 0, so "--cases abc" is caught by the test for less than 1.
    if (! options.patches.isDirectory())
        error = "--patches must name a folder of patch files";
    else if (options.cases < 1 || options.first < 0 || options.limitMs < 1)
        error = "--cases and --limit-ms must be positive, --first not negative";

    return error.isEmpty();
}

using Values = std::vector<float>;

/** Every parameter of both trees, in a fixed order, as plain values. */
std::vector<juce::RangedAudioParameter*> listParameters (PluginProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> list;
    auto& parameters = processor.getParameters();

    // Goes through all parameters of each tree's processor but keeps one only if the tree itself
    // finds that same object under its ID, so a parameter of the other tree is passed over. The
    // order must be the same in every instance, because values are later compared by position.
    for (auto* tree : { &parameters.getValueTreeState(), &parameters.getInternalValueTreeState() })
        for (auto* parameter : tree->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && tree->getParameter (ranged->paramID) == ranged)
                list.push_back (ranged);

    return list;
}

// Entry i belongs to list[i]. Values are converted from the normalised 0..1 form to the plain
// range of their parameter.
Values readValues (const std::vector<juce::RangedAudioParameter*>& list)
{
    Values values;

    for (auto* parameter : list)
        values.push_back (parameter->convertFrom0to1 (parameter->getValue()));

    return values;
}

// The tolerance grows with the value in a: 0.000001 up to a magnitude of 1, and 0.001 at 1000. The
// comparison is written as "not within" so that NaN, which fails every comparison, counts as a
// difference. b must be at least as long as a.
int countDifferences (const Values& a, const Values& b)
{
    int differences = 0;

    for (size_t i = 0; i < a.size(); ++i)
        if (! (std::abs (a[i] - b[i]) <= 1.0e-6f * juce::jmax (1.0f, std::abs (a[i]))))
            ++differences;

    return differences;
}

juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The enumerators index outcomeNames and the columns of the count table, so names and order have
// to change together.
enum Outcome { exact, partly, fellBack, numOutcomes };
const char* const outcomeNames[] { "exact", "partly", "fell back" };

/** CPU time of the calling thread: on a loaded machine a restore may wait for a core far longer
    than it works, so a slow restore is reported with both. */
double threadCpuMs()
{
    // Work that a restore hands to another thread is not included. 2 s and 500000000 ns give 2500
    // ms.
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

/** What the crash handler prints: prepared before each case, since a handler may not format. */
char crashMessage[256] = "osmira-statefuzz: crashed before the first case\n";

// Runs inside a signal handler, so it uses only calls allowed there: a plain write of the prepared
// text, with no stdio and no allocation.
void reportCrash (int signalNumber)
{
    const auto written = ::write (STDERR_FILENO, crashMessage, strlen (crashMessage));
    juce::ignoreUnused (written);
    // With the default action back in place, raising the signal again ends the process with the
    // original signal, so the calling shell or script still sees a crash.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

/** Ends the run when one restore takes ten times the limit: that is a hang, and waiting on it would
    hang the run. A restore that is only slower than the limit is a fault the run reports at its end. */
class Watchdog
{
public:
    explicit Watchdog (int limitMs) : limit (std::chrono::milliseconds (10 * limitMs)), thread ([this] { watch(); }) {}

    // The join waits for the thread to wake from its current sleep, so at most about 20 ms.
    ~Watchdog()
    {
        stopping = true;
        thread.join();
    }

    // The blob is not copied and has to stay alive and unchanged until stop().
    void start (int caseIndex, const juce::MemoryBlock* blob, const juce::File& failures)
    {
        current = caseIndex;
        currentBlob = blob;
        failureFolder = failures;
        startedAt = Clock::now().time_since_epoch().count();
        // Set last, because the watching thread reads the plain pointer and folder only after it
        // has seen this flag; they must be in place by then.
        running = true;
    }

    void stop() { running = false; }

private:
    void watch()
    {
        while (! stopping)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            // Looks every 20 ms. With the default limit of 2000 ms it acts after about 20 s of one
            // restore.
            if (running && Clock::now() - Clock::time_point (Clock::duration (startedAt.load())) > limit)
            {
                std::fprintf (stderr, "osmira-statefuzz: FAULT case %d still restoring after %lld ms: a hang\n", current.load(),
                              (long long) std::chrono::duration_cast<std::chrono::milliseconds> (limit).count());

                if (failureFolder != juce::File() && currentBlob != nullptr && failureFolder.createDirectory().wasOk())
                    failureFolder.getChildFile ("case-" + juce::String (current.load()) + "-hang.bin").replaceWithData (currentBlob->getData(), currentBlob->getSize());

                // Leaves without running destructors, since the main thread is still stuck in the
                // restore and an orderly end would wait for it. Exit code 2 sets a hang apart from
                // the 1 of other failures. The temporary home folder stays behind in this case.
                std::_Exit (2);
            }
        }
    }

    const Clock::duration limit;
    std::atomic<bool> stopping { false }, running { false };
    std::atomic<int> current { -1 };
    std::atomic<Clock::rep> startedAt { 0 };
    const juce::MemoryBlock* currentBlob = nullptr;
    juce::File failureFolder;
    // Declared last because the thread starts in the constructor and reads the members above,
    // which have to be initialised by then.
    std::thread thread;
};

/** A factory patch's saved state and the values it holds. */
struct Source
{
    juce::String name;
    juce::MemoryBlock state;
    Values values;
};

// Collects one saved state per patch, then for each case resets the target, restores a mutated
// state into it and inspects the result. Returns 0 only if no fault was recorded; a missing or
// unloadable patch ends it before the first case.
int run (const Options& options)
{
    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (options.patches, false, "*.xml"))
        files.add (entry.getFile());

    // Directory order is not fixed, and the case number picks a patch by position, so without
    // sorting the same number could mean a different patch on another machine.
    files.sort();

    if (files.isEmpty())
    {
        std::fprintf (stderr, "osmira-statefuzz: no patch files in %s\n", options.patches.getFullPathName().toRawUTF8());
        return 1;
    }

    PluginProcessor target;
    const auto parameters = listParameters (target);
    std::vector<Source> sources;

    {
        // A second instance loads the patches, so the target still has its initial sound when its
        // baseline is saved below. It is gone before the cases start.
        PluginProcessor maker;

        for (const auto& file : files)
        {
            if (! maker.getPatchManager().loadPatchFile (file.getFullPathName()))
            {
                std::fprintf (stderr, "osmira-statefuzz: cannot load %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }

            // The parameter list is built from maker, since the pointers in parameters belong to
            // the target. Both lists have the same order, which makes the values comparable.
            sources.push_back ({ file.getFileNameWithoutExtension(), saveState (maker), readValues (listParameters (maker)) });
        }
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    target.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;

    // The baseline for every case: the state is restored before each one, and the values tell
    // later whether a restore fell back to it.
    const auto initState = saveState (target);
    const auto initValues = readValues (parameters);

    for (auto signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        std::signal (signalNumber, reportCrash);

    const StateMutator mutator (options.seed);

    struct LoadCounter : osmira::PatchManager::Listener
    {
        void patchLoadStarted (juce::ValueTree&, const juce::String&) override { ++loads; }
        int loads = 0;
    } loadCounter;

    target.getPatchManager().addListener (&loadCounter);
    Watchdog watchdog (options.limitMs);

    std::array<std::array<int, numOutcomes>, StateMutator::numKinds> counts {};
    int withNotice = 0, silentDamage = 0;
    double totalMs = 0.0, longestMs = 0.0, longestCpuMs = 0.0;
    int longestCase = -1;
    juce::StringArray faults;

    // One case may add several lines, so the total counts findings, not cases. Its blob goes to
    // the same file each time, with the same content.
    const auto fault = [&] (int index, const juce::MemoryBlock& blob, const juce::String& what) {
        faults.add ("case " + juce::String (index) + ": " + what);

        if (options.failures != juce::File() && options.failures.createDirectory().wasOk())
            options.failures.getChildFile ("case-" + juce::String (index) + ".bin").replaceWithData (blob.getData(), blob.getSize());
    };

    for (int index = options.first; index < options.first + options.cases; ++index)
    {
        // With 3 patches, case 7 takes 7 % 3 = 1, the second one. Repeating a case therefore needs
        // the same set of patches as well as the same seed.
        const auto& source = sources[(size_t) index % sources.size()];
        const auto kind = StateMutator::describe (mutator.kindOf (index));
        const auto blob = mutator.mutate (source.state, index);
        // snprintf cuts a long patch name and always ends the text within the buffer, so the
        // handler's strlen finds its end.
        std::snprintf (crashMessage, sizeof (crashMessage),
                       "osmira-statefuzz: FAULT crashed in case %d (%s of \"%s\", seed %u); run it alone with --first %d --cases 1\n",
                       index, kind, source.name.toRawUTF8(), options.seed, index);

        // Starts each case from the same sound, so a result does not depend on the case before.
        // The notices and loads of this reset are cleared before the measured restore, or they
        // would be counted as its own.
        target.setStateInformation (initState.getData(), (int) initState.getSize());
        target.getUserNotices().takePending();

        loadCounter.loads = 0;
        watchdog.start (index, &blob, options.failures);
        const auto started = Clock::now();
        const auto startedCpu = threadCpuMs();
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto ms = std::chrono::duration<double, std::milli> (Clock::now() - started).count();
        const auto cpuMs = threadCpuMs() - startedCpu;
        watchdog.stop();
        longestCpuMs = juce::jmax (longestCpuMs, cpuMs);

        totalMs += ms;
        if (ms > longestMs)
        {
            longestMs = ms;
            longestCase = index;
        }

        // Judged by elapsed time. The CPU time in the message helps to tell a slow restore from a
        // busy machine.
        if (ms > options.limitMs)
            fault (index, blob, "the restore took " + juce::String (ms, 0) + " ms (" + juce::String (cpuMs, 0) + " ms of CPU time)");

        const auto values = readValues (parameters);
        // The test for exact comes first, so a patch whose values equal the initial ones counts as
        // exact and not as fallen back.
        const auto outcome = countDifferences (source.values, values) == 0 ? exact
                           : countDifferences (initValues, values) == 0  ? fellBack
                                                                          : partly;
        ++counts[(size_t) mutator.kindOf (index)][(size_t) outcome];

        const auto notices = target.getUserNotices().takePending();
        withNotice += notices.empty() ? 0 : 1;

        // A restore is one load: nothing it holds presses the previous/next triggers or starts another.
        if (loadCounter.loads > 1)
            fault (index, blob, "the restore started " + juce::String (loadCounter.loads) + " loads");

        for (const auto* trigger : { "NextPreset", "PreviousPreset" })
            if (const auto* parameter = target.getParameters().getParameter (trigger); parameter != nullptr && parameter->getValue() != 0.0f)
                fault (index, blob, juce::String (trigger) + " was pressed by the restore");

        if (mutator.mustBeNamed (index) && notices.empty())
            fault (index, blob, "what the restore left out or cut was not named");
        // Only damage the reader cannot see may go unsaid: a changed digit is a valid value.
        silentDamage += notices.empty() && outcome != exact ? 1 : 0;

        // Tests both forms: the plain value must be finite and the normalised one must lie within
        // 0..1.
        for (size_t i = 0; i < parameters.size(); ++i)
            if (! std::isfinite (values[i]) || ! juce::isPositiveAndNotGreaterThan (parameters[i]->getValue(), 1.0f))
                fault (index, blob, parameters[i]->paramID + " holds " + juce::String (values[i]));

        const auto frequency = target.getGlobalTuningProvider().getState().frequency;
        const auto tempo = target.getDawSyncHandler().getTempo();

        if (! std::isfinite (frequency) || ! std::isfinite (tempo) || tempo <= 0.0)
            fault (index, blob, "tuning " + juce::String (frequency) + " Hz, tempo " + juce::String (tempo));

        // What the instance saves next is XML every reader accepts and holds only finite numbers.
        const auto saved = saveState (target);
        const auto* savedText = static_cast<const char*> (saved.getData()) + 8; // after the block's magic and length
        // strnlen stops at the end of the block, so text without a terminating zero is not read
        // past it: a block of 1008 bytes gives at most 1000 characters. A block of 8 bytes or
        // fewer has no text and is not parsed.
        const auto parsed = saved.getSize() > 8 ? halvane::SafeXml::parse (savedText, ::strnlen (savedText, saved.getSize() - 8))
                                                : halvane::SafeXml::ParseResult();

        if (const auto& xml = parsed.xml)
        {
            const auto text = xml->toString();

            // "nan" is matched with both quotes, so a longer word containing it does not count.
            // For infinity only the closing quote is matched, which finds "-inf" as well as "inf".
            if (text.containsIgnoreCase ("\"nan\"") || text.containsIgnoreCase ("inf\""))
                fault (index, blob, "the next saved state holds a number that is not finite");

            if (parsed.replacedCharacters > 0)
                fault (index, blob, "the next saved state holds characters XML does not allow");
        }
        else
        {
            fault (index, blob, "the next saved state is not readable");
        }

        // A note through the restored sound stays finite.
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        // The last valid position in the block is 255, so the note sounds for nearly the whole
        // block, about 5.3 ms at 48 kHz.
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize - 1);
        audio.clear();
        target.processBlock (audio, midi);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (audio.getSample (channel, i)))
                {
                    fault (index, blob, "the sound holds a sample that is not finite");
                    // Ends the outer loop too, so a case reports bad sound once and not for every
                    // sample.
                    channel = audio.getNumChannels();
                    break;
                }

        // Progress goes to stderr, which keeps the report on stdout free of it. The count starts
        // at first, not at case 0.
        if ((index - options.first + 1) % 1000 == 0)
            std::fprintf (stderr, "osmira-statefuzz: %d cases done, %d faults\n", index - options.first + 1, faults.size());
    }

    std::printf ("osmira-statefuzz: %d damaged states (cases %d to %d, seed %u) of %d factory patches\n", options.cases, options.first,
                 options.first + options.cases - 1, options.seed, (int) sources.size());
    std::array<int, numOutcomes> total {};

    for (int kind = 0; kind < StateMutator::numKinds; ++kind)
    {
        std::printf ("  %-11s", StateMutator::describe ((StateMutator::Kind) kind));

        for (int outcome = 0; outcome < numOutcomes; ++outcome)
        {
            std::printf ("  %s %5d", outcomeNames[outcome], counts[(size_t) kind][(size_t) outcome]);
            total[(size_t) outcome] += counts[(size_t) kind][(size_t) outcome];
        }

        std::printf ("\n");
    }

    // The counter is a local declared after the target and is destroyed before it, so the patch
    // manager must let go of it here.
    target.getPatchManager().removeListener (&loadCounter);

    std::printf ("  %-11s  %s %5d  %s %5d  %s %5d\n", "all", outcomeNames[0], total[0], outcomeNames[1], total[1], outcomeNames[2], total[2]);
    std::printf ("  a notice after %d restores; %d changed the sound without one\n", withNotice, silentDamage);
    // The mean divides by the number of cases, which parse has already required to be at least 1.
    std::printf ("  restore time: mean %.2f ms, longest %.1f ms (case %d), longest in CPU time %.1f ms; limit %d ms\n",
                 totalMs / options.cases, longestMs, longestCase, longestCpuMs, options.limitMs);
    std::printf ("  faults: %d\n", faults.size());

    for (const auto& line : faults)
        std::printf ("  FAULT %s\n", line.toRawUTF8());

    return faults.isEmpty() ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    // Decoded as UTF-8 so that folder names outside ASCII survive.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    juce::String error;

    if (! parse (args, options, error))
    {
        std::fprintf (stderr, "osmira-statefuzz: %s\n", error.toRawUTF8());
        return 1;
    }

    // A home of its own: the instances write their props file there, never into the user's data.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("osmira-statefuzz", {}, false);
    // The name is one not yet in use, so a second run gets a folder of its own. The variable has
    // to be set before run creates the first instance.
    home.createDirectory();
    setenv ("OSMIRA_HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 1;
    {
        // JUCE's message manager has to exist for as long as the processors do, so it encloses the
        // whole run. The inner scope closes it before the folder is deleted.
        juce::ScopedJuceInitialiser_GUI juce;
        result = run (options);
    }

    // A crash does not get this far, so its folder stays in the temporary directory.
    home.deleteRecursively();
    return result;
}
