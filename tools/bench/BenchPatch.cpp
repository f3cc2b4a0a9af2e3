/*
 * Describes the benchmark's synth load as a list of parameter ids with plain values and writes
 * that list into a processor. getFullLoadPatch joins the constant tables with what the options
 * decide, and applyFullLoadPatch sends the entries through setParameter, once or once per layer,
 * gathering the ids that were refused. The ids point at string literals, so the list can safely
 * outlive the call. getHeldNote stands apart and supplies the chord for runScenario.
 */
#include "BenchPatch.h"

#include "processor/PluginProcessor.h"

#include <array>

namespace osmira::bench
{
namespace
{
    // Per-layer settings, applied to layer A ("L1") and layer B ("L2").
    constexpr ParameterSetting layerSettings[] {
        { "ControlsPoly", 10.0f },
        { "Osc1Sawtooth", 1.0f }, { "Osc1Square", 1.0f }, { "Osc1Sync", 1.0f }, { "Osc1PulseWidth", 0.4f },
        { "Osc2Sawtooth", 1.0f }, { "Osc2Square", 1.0f }, { "Osc2PulseWidth", 0.3f },
        { "Osc2KeyboardTracking", 1.0f }, { "Osc2Freq", 0.45f },
        { "MixerOsc1Level", 0.8f }, { "MixerOsc2Level", 0.8f }, { "MixerNoiseLevel", 0.3f },
        { "FilterCutoff", 0.55f }, { "FilterResonance", 0.9f }, { "FilterEnvAmount", 0.5f },
        { "FilterKeyboard", 0.5f }, { "FilterAttack", 0.2f }, { "FilterDecay", 0.6f }, { "FilterSustain", 0.5f },
        { "FilterRelease", 0.4f },
        { "AmplifierAttack", 0.1f }, { "AmplifierDecay", 0.5f }, { "AmplifierSustain", 0.8f }, { "AmplifierRelease", 0.4f },
        { "PolyModFilter", 1.0f }, { "PolyModFreq1", 1.0f }, { "PolyModPulseWidth1", 1.0f },
        { "PolyModVolume", 0.2f }, { "PolyModOsc2Amount", 0.3f },
        { "WheelModFilter", 1.0f }, { "WheelModFreq1", 1.0f }, { "WheelModFreq2", 1.0f },
        { "WheelModPulseWidth1", 1.0f }, { "WheelModPulseWidth2", 1.0f },
        { "LfoTriangle", 1.0f }, { "LfoInitialAmount", 0.2f },
        { "FilterCutoffXlfoAmnt", 0.3f }, { "FilterCutoffXadsrAmnt", 0.3f }, { "FilterCutoffXadsrDec", 0.5f },
        { "Osc1PulseWidthXlfoAmnt", 0.3f }, { "Osc1PulseWidthXadsrAmnt", 0.3f }, { "Osc1PulseWidthXadsrDec", 0.5f },
    };

    // Global settings: stacked layers, wheel at full, the effects' shared settings.
    constexpr ParameterSetting globalSettings[] {
        { "LayerMode", 2.0f }, { "ModWheel", 1.0f },
        { "FxSlot1", 3.0f }, { "FxSlot2", 1.0f },
        { "DistDrive", 0.5f }, { "DistMix", 0.5f },
        { "ChorusDpth", 0.5f }, { "ChorusMix", 0.5f },
        { "DelayLevel", 0.5f }, { "DelayFb", 0.4f },
        { "ReverbLevel", 0.5f }, { "ReverbDecay", 0.5f }, { "ReverbSize", 0.5f },
    };

    // With effectsOn false only these switches go to 0; the drive, mix and level values in
    // globalSettings stay in the patch unchanged.
    constexpr const char* effectEnables[] {
        "FxSlot1EnableA", "FxSlot1EnableB", "FxSlot2EnableA", "FxSlot2EnableB",
        "FxDelayEnableA", "FxDelayEnableB", "FxReverbEnableA", "FxReverbEnableB",
    };

    // The array type fixes the size at maximumHeldNotes; a shorter list would still compile and
    // fill the rest with note 0.
    constexpr std::array<int, maximumHeldNotes> heldNotes { 48, 52, 55, 59, 62, 64, 67, 71, 74, 79 };
} // namespace

std::vector<ParameterSetting> getFullLoadPatch (const PatchOptions& options)
{
    std::vector<ParameterSetting> patch (std::begin (globalSettings), std::end (globalSettings));

    for (const auto* id : effectEnables)
        patch.push_back ({ id, options.effectsOn ? 1.0f : 0.0f });

    for (const auto& setting : layerSettings)
        patch.push_back (setting); // base id: applied to both layers by applyFullLoadPatch

    patch.push_back ({ "FilterRev", options.rev3Filter ? 1.0f : 0.0f });
    return patch;
}

bool setParameter (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getParameters().getParameter (id);
    if (parameter == nullptr)
        return false;

    // The host side works in 0 .. 1, so the plain value goes through the parameter's own range
    // first: on a linear range of 0 to 4, a plain 2 is sent as 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    return true;
}

juce::StringArray applyFullLoadPatch (PluginProcessor& processor, const PatchOptions& options)
{
    juce::StringArray unknown;
    auto& parameters = processor.getParameters();

    for (const auto& setting : getFullLoadPatch (options))
    {
        const juce::String baseId (setting.id);
        // A parameter counts as layered when its id exists with the L1 prefix, so the tables need
        // no flag for it. An id found in neither form takes the unprefixed branch, fails in
        // setParameter and is reported.
        const bool layered = parameters.getParameter ("L1" + baseId) != nullptr;

        for (const auto& id : layered ? juce::StringArray { "L1" + baseId, "L2" + baseId } : juce::StringArray { baseId })
            if (! setParameter (processor, id, setting.plainValue))
                unknown.add (id);
    }

    return unknown;
}

// The index is clamped into the table: a negative one gives 48, and 10 or above gives 79 again.
int getHeldNote (int index) noexcept
{
    return heldNotes[(size_t) juce::jlimit (0, maximumHeldNotes - 1, index)];
}
} // namespace osmira::bench
