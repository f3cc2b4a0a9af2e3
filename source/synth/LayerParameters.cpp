/*
 * Collects the parameter values of one layer into the plain settings structs that its voices,
 * arpeggiator and chord generator use. The constructor resolves all ids to pointers, and the
 * getters afterwards only read through them. Voice fields are filled through binding tables that
 * pair a parameter id with a struct member, so the pointer arrays must keep the order of those
 * tables. A parameter that was not found is null and yields a fallback or leaves its field alone.
 */
#include "synth/LayerParameters.h"

#include "parameters/Identifiers.h"
#include "parameters/ParameterBase.h"
#include "parameters/Parameters.h"
#include "parameters/XmoddedParameterPoly.h"

#include <cmath>

namespace osmira::synth
{
LayerParameters::LayerParameters (Parameters& parameterModel, Enums::Layer layerNumber)
    : parameters (parameterModel), layer (layerNumber)
{
    for (size_t i = 0; i < perVoice.size(); ++i)
    {
        // Both pointers are kept: the cast gives null for a parameter without per-voice values,
        // and fillVoiceSettings then reads the plain pointer instead.
        const auto* parameter = find (VoiceSettings::perVoiceBindings[i].parameterId);
        perVoice[i] = dynamic_cast<const XmoddedParameterPoly*> (parameter);
        perVoiceBlock[i] = parameter;
    }

    for (size_t i = 0; i < perBlock.size(); ++i)
        perBlock[i] = find (VoiceSettings::perBlockBindings[i].parameterId);

    layerPan = find (layer == Enums::layerA ? "LayersPanA" : "LayersPanB");
    layerMode = find (ids::LayerMode);
    vintage = find ("ControlsVintage");

    arpEnable = find ("ArpEnable");
    arpRate = find ("ArpRate");
    arpOctave = find ("ArpOctave");
    arpGateLength = find ("ArpGateLength");
    arpSwing = find ("ArpSwing");
    arpMode = find ("ArpMode");
    arpPattern = find ("ArpPattern");
    arpChance = find ("ArpChance");
    chordsEnable = find ("ChordsEnable");
    chordsMode = find ("ChordsMode");
    chordsStrum = find ("ChordsStrum");
    chordsPosition = find ("ChordsPosition");

    // Looked up by its bare id, without getLayerParameterId, because both layers share this one
    // switch.
    globalRelease = parameters.getValueTreeState().getRawParameterValue (ids::GlobalRel);
}

const ParameterBase* LayerParameters::find (const juce::String& id) const
{
    const auto* parameter = dynamic_cast<const ParameterBase*> (parameters.getParameter (id, (int) layer));
    jassert (parameter != nullptr); // the layout has every parameter the engine reads
    return parameter;
}

// The base id is first turned into this layer's own id, so the same name gives each layer its own
// value.
const std::atomic<float>* LayerParameters::getRawValue (const juce::String& baseId) const
{
    return parameters.getValueTreeState().getRawParameterValue (parameters.getLayerParameterId (baseId, (int) layer));
}

namespace
{
    /** std::lround for the small values of choice and count parameters, without the library call it
        costs per block: below 2^22 the fraction x - trunc(x) is exact, so the result is the same. */
    int roundToInt (float x) noexcept
    {
        // The negated test also catches NaN, so the cast below sees neither NaN nor a value too
        // large for int, either of which would be undefined.
        if (! (std::abs (x) < 4194304.0f))
            return (int) std::lround (x);

        // The cast cuts toward zero and the fraction then decides, with halves going away from
        // zero: 2.5 gives 2 and 0.5, so 3; -2.5 gives -2 and -0.5, so -3.
        auto i = (int) x;
        const auto fraction = x - (float) i;
        if (fraction >= 0.5f)
            ++i;
        else if (fraction <= -0.5f)
            --i;
        return i;
    }
} // namespace

float LayerParameters::valueOf (const ParameterBase* parameter, float fallback) noexcept
{
    return parameter != nullptr ? parameter->getBlockValue() : fallback;
}

// Writes only fields whose parameter exists; the others keep what the caller had in settings.
void LayerParameters::fillVoiceSettings (VoiceSettings& settings, int voiceIndex) const noexcept
{
    for (size_t i = 0; i < perVoice.size(); ++i)
    {
        auto& field = settings.*(VoiceSettings::perVoiceBindings[i].field);
        // A cross-modulated parameter has a value for each voice, so voiceIndex matters only here;
        // otherwise all voices get the same modulated value.
        if (perVoice[i] != nullptr)
            field = perVoice[i]->getVoiceValue (voiceIndex);
        else if (perVoiceBlock[i] != nullptr)
            field = Parameters::getModulatedValue (*perVoiceBlock[i]);
    }

    for (size_t i = 0; i < perBlock.size(); ++i)
        if (perBlock[i] != nullptr)
            settings.*(VoiceSettings::perBlockBindings[i].field) = perBlock[i]->getBlockValue();

    settings.layerPan = valueOf (layerPan, 0.0f);
}

midi::Arp::Settings LayerParameters::getArpSettings() const noexcept
{
    midi::Arp::Settings s;
    s.enabled = valueOf (arpEnable, 0.0f) > 0.5f;
    // Passing the struct's own default as the fallback keeps it when the parameter is missing;
    // gate length and pattern do the same.
    s.rate = roundToInt (valueOf (arpRate, (float) s.rate));
    s.octave = roundToInt (valueOf (arpOctave, 0.0f));
    s.gateLength = valueOf (arpGateLength, s.gateLength);
    s.swing = valueOf (arpSwing, 0.0f);
    s.mode = roundToInt (valueOf (arpMode, 0.0f));
    s.pattern = roundToInt (valueOf (arpPattern, (float) s.pattern));
    s.chance = valueOf (arpChance, 1.0f);
    return s;
}

midi::Chords::Settings LayerParameters::getChordsSettings() const noexcept
{
    midi::Chords::Settings s;
    s.enabled = valueOf (chordsEnable, 0.0f) > 0.5f;
    s.chordType = roundToInt (valueOf (chordsMode, 0.0f));
    s.strumMs = roundToInt (valueOf (chordsStrum, 0.0f));
    s.position = isChordsBeforeArp() ? (int) midi::Chords::Position::preArp : (int) midi::Chords::Position::postArp;
    // The arpeggiator's switch travels with the chord settings, so their user need not fetch the
    // arpeggiator's settings as well.
    s.arpEnabled = valueOf (arpEnable, 0.0f) > 0.5f;
    return s;
}

float LayerParameters::getVintageAmount() const noexcept
{
    return valueOf (vintage, 0.0f);
}

bool LayerParameters::isStackOrSplit() const noexcept
{
    // Rounded before comparing, so a float just below a choice, such as 1.9999, still counts as 2.
    const auto mode = roundToInt (valueOf (layerMode, 0.0f));
    return mode == 2 || mode == 3;
}

bool LayerParameters::isChordsBeforeArp() const noexcept
{
    // Not a 0.5 threshold as for the switches: 0.4 already means after the arpeggiator. A missing
    // parameter falls back to 0, which means before it.
    return juce::approximatelyEqual (valueOf (chordsPosition, 0.0f), 0.0f);
}
} // namespace osmira::synth
