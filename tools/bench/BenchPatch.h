#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class PluginProcessor;

namespace osmira::bench
{
/** What a measured scenario changes in the full-load patch. */
struct PatchOptions
{
    bool rev3Filter = false;
    bool effectsOn = true;
};

/** One parameter by id with its plain value (the value the parameter shows, not 0 .. 1). */
struct ParameterSetting
{
    const char* id;
    float plainValue;
};

/** The full-load patch, on both layers, stacked: both oscillators with saw and pulse, oscillator 1
    synced, noise 0.3, resonance 0.9 and envelope amount 0.5, poly-mod and every wheel-mod destination
    on with the wheel at full, the cross-mod LFO and envelope active on FilterCutoff and
    Osc1PulseWidth, Distortion in slot 1, Chorus in slot 2, Delay and Reverb (effects as the options
    say). */
std::vector<ParameterSetting> getFullLoadPatch (const PatchOptions& options);

/** Sets one parameter by id to a plain value, telling the host as an automation would. Returns
    false for an unknown id. Message thread. */
bool setParameter (PluginProcessor& processor, const juce::String& id, float plainValue);

/** Applies the full-load patch; returns the ids the processor does not know (empty when all applied).
    Message thread, before prepareToPlay. */
juce::StringArray applyFullLoadPatch (PluginProcessor& processor, const PatchOptions& options);

/** The notes held in the measured scenarios: ten spread over three octaves (the first n are used). */
int getHeldNote (int index) noexcept;
constexpr int maximumHeldNotes = 10;
} // namespace osmira::bench
