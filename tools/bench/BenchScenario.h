#pragma once

#include "BenchPatch.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace osmira::bench
{
/** One measured situation: the full-load patch with one thing changed. */
struct Scenario
{
    const char* name;
    const char* description;
    double sampleRate;
    int hostBlockSize;
    int notesHeld;      // per layer; the layers are stacked, so twice as many voices sound
    PatchOptions patch;
};

/** The scenarios of the table, full load first and idle second (the others' cost per voice is
    measured against idle). */
const std::vector<Scenario>& getScenarios();
const Scenario* findScenario (const juce::String& name);

/** What one run measured. */
struct ScenarioResult
{
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;     // thread CPU time spent inside processBlock
    double peakDecibels = 0.0;   // of the rendered output, to show the scenario really sounds
    long peakResidentKilobytes = 0; // getrusage maxrss of the whole process
    long instanceKilobytes = 0;     // peak resident size above the size before the processor existed
    int voices = 0;
    int unknownParameters = 0;

    double getRealTimeFactor() const noexcept { return cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0; }
    double getPercentOfCore() const noexcept { return audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0; }

    /** One line for the parent process, and its reader. */
    juce::String toLine() const;
    static bool fromLine (const juce::String& line, ScenarioResult& result);
};

/** Builds a processor, applies the patch, holds the notes and renders the seconds in host blocks.
    Message thread; run one scenario per process when the peak memory matters. */
ScenarioResult runScenario (const Scenario& scenario, double seconds);
} // namespace osmira::bench
