/*
 * Runs each block through the reverb core in place and adds the result to the stored dry signal,
 * with settings taken from parameter bindings. Presets go a longer way round: the constructor
 * parses five embedded XML trees, a change of the instance property picks one, and applyPreset
 * writes its values to the parameter source rather than to the core.
 */
#include "effects/Reverb.h"

#include "ReverbPresetData.h"

#include "HV_Shared_Lib/utils/SafeXml.h"

namespace osmira::dsp
{
namespace
{
const juce::Identifier reverbPresetProperty { "reverbPreset" };

juce::ValueTree parsePreset (const char* data, int size)
{
    if (const auto parsed = halvane::SafeXml::parse (data, (size_t) juce::jmax (0, size)); parsed.xml != nullptr)
        return juce::ValueTree::fromXml (*parsed.xml);
    jassertfalse; // the embedded presets are part of the build
    // An invalid tree has no children, so applying a preset that failed to parse changes no
    // parameter.
    return {};
}
} // namespace

Reverb::Reverb (EffectParameterSource& parameterSource)
    : parameters (parameterSource)
{
    preDelay.bind (parameters, "ReverbPredelay");
    size.bind (parameters, "ReverbSize");
    modulationFrequency.bind (parameters, "ReverbModFreq");
    modulationDepth.bind (parameters, "ReverbModDpth");
    decay.bind (parameters, "ReverbDecay");
    filter.bind (parameters, "ReverbFilter");
    levelBinding.bind (parameters, "ReverbLevel");

    presets[0] = parsePreset (ReverbPresetData::Slapback_xml, ReverbPresetData::Slapback_xmlSize);
    presets[1] = parsePreset (ReverbPresetData::Small_xml, ReverbPresetData::Small_xmlSize);
    presets[2] = parsePreset (ReverbPresetData::Medium_xml, ReverbPresetData::Medium_xmlSize);
    presets[3] = parsePreset (ReverbPresetData::Large_xml, ReverbPresetData::Large_xmlSize);
    presets[4] = parsePreset (ReverbPresetData::Huge_xml, ReverbPresetData::Huge_xmlSize);

    presetListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        // A change that arrives while loading is set is dropped, not postponed, so the preset does
        // not overwrite parameter values being restored.
        if (property == reverbPresetProperty && ! loading)
            applyPreset ((int) tree[property]);
    };
    // Attached last, because the callback needs the parsed presets.
    presetListener.attachTo (parameters.getInstanceSettings());
}

void Reverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    AuxFxBase::prepare (spec);
    sampleRate = (float) spec.sampleRate;
    // A spec without a block size keeps the limit the core already has.
    const auto blockLimit = spec.maximumBlockSize > 0 ? (int) spec.maximumBlockSize : core.getBlockLimit();
    core.prepare (sampleRate, blockLimit);
    level = levelBinding.getValue();
}

void Reverb::reset()
{
    AuxFxBase::reset();
    core.clear();
    level = levelBinding.getValue();
}

void Reverb::applyPreset (int index)
{
    if (index < 0 || index >= numPresets)
        return;
    for (const auto& param : presets[(size_t) index])
        if (param.hasType ("PARAM"))
            parameters.setParameterValue (param["id"].toString(), (float) (double) param["value"]);
}

void Reverb::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    level = levelBinding.getValue();
    // During bypass the level target is left alone, so a fade-out under way is not turned back up.
    if (! bypassed)
        setLevelTarget (level);

    auto& block = context.getOutputBlock();
    if (bypassed && ! isLevelRamping())
        return;
    if ((int) block.getNumSamples() > core.getBlockLimit())
        return; // the core refuses such blocks: leave the block dry rather than doubling it

    // Must come before the core runs, which writes its output over the same channels.
    storeDry (context);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getNumChannels() >= 2 ? block.getChannelPointer (1) : nullptr;
    core.process (left, right, preDelay.getValue(), size.getValue(), decay.getValue(), modulationFrequency.getValue(),
                  modulationDepth.getValue(), filter.getValue(), left, right, (int) block.getNumSamples());

    mixWithDry (context);
}
} // namespace osmira::dsp
