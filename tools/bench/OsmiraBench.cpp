// Measures the engine: real-time factor, share of one core, cost per voice and peak memory of the
// scenarios of BenchScenario, each run in a process of its own so its peak memory is its own.

#include "BenchScenario.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
using osmira::bench::Scenario;
using osmira::bench::ScenarioResult;

constexpr double defaultSeconds = 30.0;

const char* usage =
    "usage: osmira-bench [--seconds S] [--scenario NAME[,NAME...]] [--markdown] [--list]\n"
    "  Renders each scenario for S seconds (default 30) and prints real-time factor (audio seconds per\n"
    "  CPU second in processBlock), percent of one core, cost per voice and peak memory.\n";

// Takes the first model name line and what follows its colon, trimmed; a cpuinfo without such a
// line falls through to what JUCE reports.
juce::String getCpuName()
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/cpuinfo").loadFileAsString()))
        if (line.startsWith ("model name"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return juce::SystemStats::getCpuModel();
}

// Starts this same executable with --child, which makes run render one scenario and print its
// result line. False means that the child could not start or that no line of its output parsed.
bool runChild (const Scenario& scenario, double seconds, ScenarioResult& result)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { self, "--child", scenario.name, "--seconds", juce::String (seconds) }))
        return false;

    // Waits for the child's output to end, so the scenarios run one after another and do not
    // compete for the CPU.
    const auto output = child.readAllProcessOutput();
    // The output may carry other text, such as log lines, so each line is tried until one parses.
    for (const auto& line : juce::StringArray::fromLines (output))
        if (ScenarioResult::fromLine (line, result))
            return true;

    std::fprintf (stderr, "osmira-bench: scenario %s gave no result:\n%s\n", scenario.name, output.toRawUTF8());
    return false;
}

void printTable (const std::vector<std::pair<const Scenario*, ScenarioResult>>& rows, bool markdown)
{
    // Cost per voice: what the scenario costs above the idle patch at the same settings, per voice.
    double idlePercent = 0.0;
    // Found in a pass of its own, because rows before idle in the table need the figure too.
    for (const auto& [scenario, result] : rows)
        if (juce::String (scenario->name) == "idle")
            idlePercent = result.getPercentOfCore();

    std::printf ("Osmira engine benchmark on %s (%d cores), one thread, thread CPU time in processBlock\n",
                 getCpuName().toRawUTF8(), juce::SystemStats::getNumCpus());
    std::printf ("cost per voice = (%% of core - idle %% of core) / voices; memory: peak resident size of the process "
                 "and its growth from creating the instance\n\n");

    // Titles, both format strings and the printf arguments share one column order; a new column
    // has to be added to each of them.
    const char* header[] { "scenario", "rate", "block", "voices", "RT factor", "% core", "% core/voice", "peak MB",
                           "instance MB", "peak dBFS" };

    if (markdown)
    {
        std::printf ("|");
        for (const auto* title : header)
            std::printf (" %s |", title);
        std::printf ("\n|");
        for (size_t i = 0; i < std::size (header); ++i)
            std::printf ("---|");
        std::printf ("\n");
    }
    else
    {
        std::printf ("%-12s %6s %6s %6s %10s %8s %13s %8s %12s %10s\n", header[0], header[1], header[2], header[3],
                     header[4], header[5], header[6], header[7], header[8], header[9]);
    }

    for (const auto& [scenario, result] : rows)
    {
        // With idle at 2 % and a 20-voice scenario at 12 %, this gives (12 - 2) / 20 = 0.500.
        // Scenarios without voices show a dash, which also avoids dividing by zero.
        const auto perVoice = result.voices > 0 ? juce::String ((result.getPercentOfCore() - idlePercent) / result.voices, 3) : juce::String ("-");
        const auto rate = juce::String (scenario->sampleRate / 1000.0, 1) + "k";
        const auto format = markdown ? "| %s | %s | %d | %d | %.1f | %.2f | %s | %.1f | %.1f | %.1f |\n"
                                     : "%-12s %6s %6d %6d %10.1f %8.2f %13s %8.1f %12.1f %10.1f\n";
        std::printf (format, scenario->name, rate.toRawUTF8(), scenario->hostBlockSize, result.voices, result.getRealTimeFactor(),
                     result.getPercentOfCore(), perVoice.toRawUTF8(), (double) result.peakResidentKilobytes / 1024.0,
                     (double) result.instanceKilobytes / 1024.0, result.peakDecibels);
    }
}

// Serves both roles of the program: with --child it measures in this process, otherwise it starts
// a child for each chosen scenario and prints the table. Returns 0 on success, 1 when a child gave
// no result and 2 for bad arguments.
int run (const juce::StringArray& args)
{
    double seconds = defaultSeconds;
    juce::StringArray names;
    juce::String child;
    bool markdown = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // An option that needs a value consumes the next argument through ++i; given last, without
        // one, it falls through to the usage text.
        if (arg == "--seconds" && i + 1 < args.size())
            seconds = args[++i].getDoubleValue();
        else if (arg == "--scenario" && i + 1 < args.size())
            names.addTokens (args[++i], ",", "");
        else if (arg == "--child" && i + 1 < args.size())
            child = args[++i];
        else if (arg == "--markdown")
            markdown = true;
        else if (arg == "--list")
        {
            for (const auto& scenario : osmira::bench::getScenarios())
                std::printf ("%-12s %s\n", scenario.name, scenario.description);
            return 0;
        }
        else
        {
            std::fprintf (stderr, "%s", usage);
            return 2;
        }
    }

    // Written as a negated range so that NaN is refused too. Text that is not a number reads as 0
    // and ends here as well.
    if (! (seconds > 0.0 && seconds <= 3600.0))
    {
        std::fprintf (stderr, "osmira-bench: --seconds must be above 0 and at most 3600\n");
        return 2;
    }

    if (child.isNotEmpty())
    {
        const auto* scenario = osmira::bench::findScenario (child);
        if (scenario == nullptr)
            return 2;

        std::printf ("%s\n", osmira::bench::runScenario (*scenario, seconds).toLine().toRawUTF8());
        return 0;
    }

    std::vector<std::pair<const Scenario*, ScenarioResult>> rows;
    for (const auto& scenario : osmira::bench::getScenarios())
    {
        // No names means all scenarios; the table keeps the order of getScenarios, whatever order
        // the names were given in.
        if (! names.isEmpty() && ! names.contains (scenario.name))
            continue;

        ScenarioResult result;
        if (! runChild (scenario, seconds, result))
            return 1;
        // Only a warning: the scenario was still rendered, and its row stays in the table.
        if (result.unknownParameters > 0)
            std::fprintf (stderr, "osmira-bench: %d parameters of the full-load patch are unknown\n", result.unknownParameters);

        rows.emplace_back (&scenario, result);
    }

    if (rows.empty())
    {
        std::fprintf (stderr, "osmira-bench: no such scenario (see --list)\n");
        return 2;
    }

    printTable (rows, markdown);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Must outlive run, since the child role builds a processor, whose setup belongs on JUCE's
    // message thread.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
