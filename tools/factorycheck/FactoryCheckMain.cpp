// Plays every patch of the factory collection with its category's phrase, measures it as a sound
// designer would and fails (exit code 1, one line per fault) when a patch breaks a rule of the
// collection; writes the figures as a Markdown table. Run at build time after the patches are
// written, so a patch that fails fails the build.

#include "CollectionCheck.h"
#include "ScopedEmptyHome.h"
#include "utils/DataFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cstdio>
#include <thread>

namespace
{
// Adds the user and system time of all the process's threads, so with several at work the result
// can exceed the time that passed on the clock. The microseconds are scaled to seconds: 2 s and
// 500000 us give 2.5.
double getProcessCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& time) { return (double) time.tv_sec + 1.0e-6 * (double) time.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Returns 2 for wrong arguments, 1 for a table that does not load or for any fault, and 0
// otherwise.
int run (const juce::StringArray& args)
{
    juce::File table, folder, report;
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 16
    // becomes 4. The cap applies to the default only, and --jobs can go beyond it.
    auto threads = (int) std::min (4u, std::max (1u, std::thread::hardware_concurrency()));

    // Reads the arguments as pairs of name and value. A lone last argument is never looked at
    // here; the odd count is caught below.
    for (int i = 0; i + 1 < args.size(); i += 2)
    {
        const auto value = args[i + 1];
        if (args[i] == "--table" && juce::File::isAbsolutePath (value))
            table = juce::File (value);
        else if (args[i] == "--patches" && juce::File::isAbsolutePath (value))
            folder = juce::File (value);
        else if (args[i] == "--report" && juce::File::isAbsolutePath (value))
            report = juce::File (value);
        else if (args[i] == "--jobs" && value.getIntValue() > 0)
            threads = value.getIntValue();
        else
            table = folder = juce::File();
    }

    if (table == juce::File() || folder == juce::File() || args.size() % 2 != 0)
    {
        std::fprintf (stderr, "usage: osmira-factorycheck --table /absolute/Factory.json --patches /absolute/patch/folder\n"
                              "                           [--report /absolute/report.md] [--jobs N]\n");
        return 2;
    }

    juce::String error;
    const auto patches = FactoryPatchTable::load (table, error);
    if (! patches)
    {
        std::fprintf (stderr, "osmira-factorycheck: %s: %s\n", table.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return 1;
    }

    // Faults of the table, the files, the sounds and the report file all end up in this one list,
    // which alone decides the exit code once the table has loaded.
    juce::StringArray faults;
    const auto figures = osmira::factorycheck::CollectionCheck::measure (*patches, folder, threads, faults);
    faults.addArray (osmira::factorycheck::CollectionCheck::findFaults (figures));

    const auto text = osmira::factorycheck::CollectionCheck::formatReport (figures);
    // An empty File means that no report was asked for.
    if (report != juce::File() && ! report.replaceWithText (text))
        faults.add ("cannot write the report " + report.getFullPathName());

    std::printf ("%s", text.fromLastOccurrenceOf ("\n\n", false, false).toRawUTF8());
    std::printf ("checked on %d threads in %.1f s of CPU\n", threads, getProcessCpuSeconds());

    for (const auto& line : osmira::factorycheck::CollectionCheck::findWatchedFigures (figures))
        std::printf ("osmira-factorycheck: watched: %s\n", line.toRawUTF8());

    // Faults go to stderr, while the summary and the watched figures go to stdout.
    for (const auto& fault : faults)
        std::fprintf (stderr, "osmira-factorycheck: %s\n", fault.toRawUTF8());

    return faults.isEmpty() ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // A named object, not a temporary, so JUCE stays initialised until run has returned. It is
    // declared before home and therefore outlives it.
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedEmptyHome home (osmira::getDataFolders().getHomeOverrideVariable(), "osmira-factorycheck");

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
