// The parameter layout: the internal tree, the main tree's 29 groups built from the layout table, and
// the value texts of parameters whose text depends on another parameter.

#include "parameters/Parameters.h"

#include "parameters/Identifiers.h"
#include "parameters/ParameterKinds.h"
#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/EffectRateConverters.h"
#include "parameters/EnumerationConverters.h"
#include "parameters/ScalingCurves.h"
#include "parameters/ValueConverters.h"
#include "parameters/ValueTextTables.h"
#include "utils/ScalingHelpers.h"

#include <cmath>

namespace osmira
{
namespace
{
using ValueToText = ValueToTextFunction;
using TextToValue = TextToValueFunction;

// Int-form texts hear the value truncated toward zero.
template <typename Argument>
ValueToText toValueToText (juce::String (*function) (Argument, int))
{
    return [function] (float value, int length) { return function (static_cast<Argument> (value), length); };
}

template <typename Result>
TextToValue toTextToValue (Result (*function) (const juce::String&))
{
    return [function] (const juce::String& text) { return static_cast<float> (function (text)); };
}

template <typename Argument, typename Result>
std::pair<ValueToText, TextToValue> pairOf (juce::String (*valueToText) (Argument, int), Result (*textToValue) (const juce::String&))
{
    return { toValueToText (valueToText), toTextToValue (textToValue) };
}

template <typename Argument>
std::pair<ValueToText, TextToValue> textOnly (juce::String (*valueToText) (Argument, int))
{
    return { toValueToText (valueToText), nullptr };
}

// The value-text list whose size sets the upper bound of a choice parameter.
const juce::StringArray* getValueTextList (ValueText text)
{
    static const std::pair<ValueText, const juce::StringArray*> lists[] {
        { ValueText::distortionType, &tables::distortionTypeNames },
        { ValueText::filterFxMode, &tables::filterFxModeNames },
        { ValueText::tremoloWaveform, &tables::tremoloShapeNames },
        { ValueText::velocityDestination, &tables::velocityDestinationNames },
        { ValueText::releaseVelocityDestination, &tables::releaseVelocityDestinationNames },
        { ValueText::timbreDestination, &tables::aftertouchDestinationNames },
        { ValueText::arpRate, &tables::arpRateNames },
        { ValueText::arpMode, &tables::arpModeNames },
        { ValueText::chordType, &tables::chordTypeNames },
    };

    for (const auto& [kind, list] : lists)
        if (kind == text)
            return list;

    return nullptr;
}

juce::NormalisableRange<float> makeRange (const ParameterSpec& spec)
{
    switch (spec.shape)
    {
        case RangeShape::centred:
        {
            juce::NormalisableRange<float> range { spec.minimum, spec.maximum, spec.interval };
            range.setSkewForCentre (spec.centre);
            return range;
        }
        case RangeShape::logarithmic:
            return { spec.minimum, spec.maximum,
                     [] (float start, float end, float proportion) { return utils::scaling::logRangeConvertFrom0to1 (start, end, proportion); },
                     [] (float start, float end, float value) { return utils::scaling::logRangeConvertTo0to1 (start, end, value); } };
        case RangeShape::linear:
        case RangeShape::listSized:
            break;
    }

    return { spec.minimum, spec.maximum, spec.interval };
}

// Rounds a single-precision product half to even, in double precision.
int roundHalfEven (float product)
{
    return static_cast<int> (std::nearbyint (static_cast<double> (product)));
}
} // namespace

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout Parameters::createInternalParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto global = std::make_unique<halvane::ProcessorParameterGroup> ("InternalGlobal", "Global", ids::internalGroupSeparator);
    addBoolParameter (ids::PreviousPreset, "Previous Preset", false, *global);
    addBoolParameter (ids::NextPreset, "Next Preset", false, *global);
    addIntParameter (ids::SelectedLayer, "Selected Layer", 1, 2, 1, *global,
                     toValueToText (utils::scaling::selectedLayerStringFromValue), nullptr, 0, false);
    layout.add (std::move (global));

    auto fx = std::make_unique<halvane::ProcessorParameterGroup> ("InternalFx", "FX", ids::internalGroupSeparator);
    const auto lastSlotType = tables::fxSlotTypeNames.size() - 1;
    addIntParameter (ids::FxSlot1, "Fx Slot 1", 0, lastSlotType, 1, *fx, toValueToText (utils::scaling::fxSlotStringFromValue), nullptr, 0, false);
    addIntParameter (ids::FxSlot2, "Fx Slot 2", 0, lastSlotType, 0, *fx, toValueToText (utils::scaling::fxSlotStringFromValue), nullptr, 0, false);
    layout.add (std::move (fx));

    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout Parameters::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : getGlobalGroupSpecs())
        layout.add (addGlobalGroup (spec));

    const auto& layerSpecs = getLayerGroupSpecs();
    std::vector<LayerGroups> layerGroups (layerSpecs.size());

    for (size_t i = 0; i < layerSpecs.size(); ++i)
    {
        addLayerGroups (layerGroups[i], layerSpecs[i].id, layerSpecs[i].name);
        addLayerGroup (layerGroups[i], layerSpecs[i]);
    }

    for (size_t layer = 0; layer < 2; ++layer)
        for (auto& groups : layerGroups)
            layout.add (std::move (groups[layer]));

    return layout;
}

std::unique_ptr<halvane::ProcessorParameterGroup> Parameters::addGlobalGroup (const GroupSpec& spec)
{
    auto group = std::make_unique<halvane::ProcessorParameterGroup> (spec.id, spec.name, " ");

    for (const auto& parameter : spec.parameters)
        addParameter (parameter, *group, 0);

    return group;
}

void Parameters::addLayerGroup (LayerGroups& groups, const GroupSpec& spec)
{
    for (const auto& parameter : spec.parameters)
    {
        addLayeredParameterId (parameter.id);

        for (int layer = 1; layer <= 2; ++layer)
            addParameter (parameter, *groups[(size_t) layer - 1], layer);
    }

    if (spec.addsModulationAmounts)
    {
        addModulationAmounts ("Modulation Velocity", ids::velocityDestinationIds, tables::velocityDestinationNames, groups);
        // The release amounts are named after the velocity list ("Amp", not "Amp Envelope Release").
        addModulationAmounts ("Modulation Release Velocity", ids::releaseVelocityDestinationIds, tables::velocityDestinationNames, groups);
        addModulationAmounts ("Modulation Aftertouch/Timbre", ids::aftertouchDestinationIds, tables::aftertouchDestinationNames, groups);
        addModulationAmounts ("Modulation Pressure", ids::pressureDestinationIds, tables::velocityDestinationNames, groups);
    }
}

void Parameters::addModulationAmounts (const juce::String& namePrefix, const juce::StringArray& amountIds,
                                       const juce::StringArray& names, LayerGroups& groups)
{
    for (int i = 0; i < amountIds.size(); ++i)
    {
        const auto name = namePrefix + " " + names[i];
        addLayeredParameterId (amountIds[i]);

        for (int layer = 1; layer <= 2; ++layer)
        {
            auto [valueToText, textToValue] = makeConverters (ValueText::percent, *groups[(size_t) layer - 1], layer);
            addFloatParameter (amountIds[i], name, { -1.0f, 1.0f }, 0.0f, *groups[(size_t) layer - 1],
                               std::move (valueToText), std::move (textToValue), layer);
        }
    }
}

void Parameters::addParameter (const ParameterSpec& spec, halvane::ProcessorParameterGroup& group, int layer)
{
    auto [valueToText, textToValue] = makeConverters (spec.text, group, layer);
    auto maximum = spec.maximum;

    if (spec.shape == RangeShape::listSized)
        if (const auto* list = getValueTextList (spec.text))
            maximum = static_cast<float> (list->size() - 1);

    switch (spec.kind)
    {
        case ParameterKind::boolean:
        case ParameterKind::metaBool:
            addBoolParameter (spec.id, spec.name, spec.defaultValue != 0.0f, group, std::move (valueToText), std::move (textToValue),
                              layer, spec.kind == ParameterKind::metaBool);
            break;
        case ParameterKind::integer:
        case ParameterKind::metaInt:
            addIntParameter (spec.id, spec.name, (int) spec.minimum, (int) maximum, (int) spec.defaultValue, group,
                             std::move (valueToText), std::move (textToValue), layer, spec.kind == ParameterKind::metaInt);
            break;
        case ParameterKind::real:
            addFloatParameter (spec.id, spec.name, makeRange (spec), spec.defaultValue, group,
                               std::move (valueToText), std::move (textToValue), layer);
            break;
        case ParameterKind::poly:
            addXmoddedPolyParameter (spec.id, spec.name, makeRange (spec), spec.defaultValue, *this, group, layer,
                                     std::move (valueToText), std::move (textToValue));
            break;
        case ParameterKind::global:
            addXmoddedGlobalParameter (spec.id, spec.name, makeRange (spec), spec.defaultValue, *this, group, layer,
                                       std::move (valueToText), std::move (textToValue), layer > 0);
            break;
        case ParameterKind::master:
            addXmoddedMasterParameter (spec.id, spec.name, makeRange (spec), spec.defaultValue, *this, group,
                                       std::move (valueToText), std::move (textToValue));
            break;
    }
}

std::pair<ValueToTextFunction, TextToValueFunction> Parameters::makeConverters (ValueText text, halvane::ProcessorParameterGroup& group, int layer)
{
    using namespace utils::scaling;

    switch (text)
    {
        case ValueText::none:                       return {};
        case ValueText::percent:                    return pairOf (percentStringFromValue, percentValueFromString);
        case ValueText::roundedPercent:             return pairOf (roundedPercentStringFromValue, percentValueFromString);
        case ValueText::plainPercent:               return textOnly (plainPercentStringFromValue);
        case ValueText::pan:                        return pairOf (panStringFromValue, panValueFromString);
        case ValueText::gainDecibels:               return pairOf (gainDecibelStringFromValue, gainDecibelValueFromString);
        case ValueText::hertz:                      return pairOf (hertzStringFromValue, hertzValueFromString);
        case ValueText::milliseconds:               return pairOf (millisecondsStringFromValue, millisecondsValueFromString);
        case ValueText::decibels:                   return textOnly (decibelStringFromValue);
        case ValueText::seconds:                    return pairOf (secondsStringFromValue, secondsValueFromString);
        case ValueText::ratio:                      return textOnly (ratioStringFromValue);
        case ValueText::layerMode:                  return textOnly (layerModeStringFromValue);
        case ValueText::distortionType:             return textOnly (distortionTypeStringFromValue);
        case ValueText::filterFxMode:               return textOnly (filterFxModeStringFromValue);
        case ValueText::tremoloWaveform:            return textOnly (tremoloWaveformStringFromValue);
        case ValueText::phaserPoles:                return textOnly (phaserPolesStringFromValue);
        case ValueText::filterFxCutoff:             return pairOf (filterFxCutoffStringFromValue, filterFxCutoffValueFromString);
        case ValueText::phaserRate:                 return { fx::getPhaserRateStringFromValue (group), fx::getPhaserRateValueFromString (group) };
        case ValueText::tremoloRate:                return { fx::getTremoloRateStringFromValue (group), fx::getTremoloRateValueFromString (group) };
        case ValueText::lfoSawtooth:                return textOnly (lfoSawtoothStringFromValue);
        case ValueText::sourceMix:                  return pairOf (sourceMixStringFromValue, sourceMixValueFromString);
        case ValueText::cents:                      return pairOf (centsStringFromValue, centsValueFromString);
        case ValueText::oscLevel:                   return pairOf (oscLevelStringFromValue, oscLevelValueFromString);
        case ValueText::noiseLevel:                 return pairOf (noiseLevelStringFromValue, noiseLevelValueFromString);
        case ValueText::filterRevision:             return textOnly (filterRevStringFromValue);
        case ValueText::qComp:                      return textOnly (qCompStringFromValue);
        case ValueText::filterCutoff:               return { vcf::getCutoffStringFromValue (group), vcf::getCutoffValueFromString (group) };
        case ValueText::attackTime:                 return pairOf (attackTimeStringFromValue, attackTimeValueFromString);
        case ValueText::decayTime:                  return pairOf (decayTimeStringFromValue, decayTimeValueFromString);
        case ValueText::velocityDestination:        return textOnly (velocityDestinationStringFromValue);
        case ValueText::releaseVelocityDestination: return textOnly (releaseVelocityDestinationStringFromValue);
        case ValueText::timbreDestination:          return textOnly (timbreDestinationStringFromValue);
        case ValueText::glideTime:                  return pairOf (glideTimeStringFromValue, glideTimeValueFromString);
        case ValueText::glideMode:                  return textOnly (glideModeStringFromValue);
        case ValueText::voiceMode:                  return textOnly (voiceModeStringFromValue);
        case ValueText::detune:                     return pairOf (detuneStringFromValue, percentValueFromString);
        case ValueText::arpRate:                    return { toValueToText (arpRateStringFromValue), getArrayValueFromString (tables::arpRateNames) };
        case ValueText::arpMode:                    return textOnly (arpModeStringFromValue);
        case ValueText::arpPattern:                 return textOnly (arpPatternStringFromValue);
        case ValueText::signedNumber:               return textOnly (signedStringFromValue);
        case ValueText::chordType:                  return { toValueToText (chordTypeStringFromValue), getArrayValueFromString (tables::chordTypeNames) };
        case ValueText::chordPosition:              return textOnly (chordPositionStringFromValue);
        case ValueText::panMode:                    return textOnly (panModeStringFromValue);

        // Converters that read a sibling parameter: bound to their own layer, whatever layer is active.
        case ValueText::delayTime:
            return { [this] (float value, int) { return getDelayTimeText (value); },
                     [this] (const juce::String& typed) { return getDelayTimeFromText (typed); } };
        case ValueText::osc1Frequency:
            return { [] (float value, int) { return getOsc1FrequencyText (value); },
                     [] (const juce::String& typed) { return getOsc1FrequencyFromText (typed); } };
        case ValueText::osc2Frequency:
            return { [this, layer] (float value, int) { return getOsc2FrequencyText (value, layer); },
                     [this, layer] (const juce::String& typed) { return getOsc2FrequencyFromText (typed, layer); } };
        case ValueText::lfoFrequency:
            return { [this, layer] (float value, int) { return getLfoFrequencyText (value, layer); },
                     [this, layer] (const juce::String& typed) { return getLfoFrequencyFromText (typed, layer); } };
    }

    return {};
}

//==============================================================================
float Parameters::readSibling (const juce::String& id, int layer) const
{
    if (! treesBuilt)
        return 0.0f;

    return getParameterValue (id, layer);
}

juce::String Parameters::getDelayTimeText (float value) const
{
    if (readSibling (ids::DelaySync, 0) == 0.0f)
    {
        const auto milliseconds = std::round (value * 1000.0f);
        return juce::String (static_cast<int> (milliseconds / 1000.0f * 1000.0f)) + " ms";
    }

    const auto snapped = utils::scaling::snapToNearest (tables::delaySyncLengths, value);

    for (const auto& [beats, name] : tables::syncNoteNames)
        if (halvane::approximatelyEqual (beats, snapped))
            return name;

    return juce::String (snapped);
}

float Parameters::getDelayTimeFromText (const juce::String& text) const
{
    // Synced: a note name in any case; any other text reads as milliseconds, synced or not.
    if (readSibling (ids::DelaySync, 0) != 0.0f)
    {
        const auto typed = text.removeCharacters (" \t");
        for (const auto& [beats, name] : tables::syncNoteNames)
            if (name.removeCharacters (" \t").equalsIgnoreCase (typed))
                return beats;
    }

    return static_cast<float> (utils::scaling::millisecondsFromText (text) * 0.001);
}

juce::String Parameters::getOsc1FrequencyText (float value)
{
    const auto semitones = juce::jlimit (-24, 24, roundHalfEven (value * 48.0f) - 24);
    return utils::scaling::semitoneStringFromValue (semitones);
}

float Parameters::getOsc1FrequencyFromText (const juce::String& text)
{
    const auto semitones = juce::jlimit (-24, 24, utils::scaling::semitoneValueFromString (text));
    return static_cast<float> (semitones + 24) / 48.0f;
}

namespace
{
constexpr int osc2Steps = 107;      // free-running positions 0..107
constexpr int osc2LowSteps = 48;    // positions below this map onto low notes while Low Frequency is on

// The MIDI note that position c of the free-running Osc2 frequency sounds.
int getOsc2Note (int position, bool lowFrequency)
{
    if (lowFrequency && position < osc2LowSteps)
        return (position * 3617) / 10000 + 32;

    return position + 1;
}

// A note typed as a name ("C5", "Db0", "F#3"; middle C is C5) or as a MIDI note number; -1 when neither.
int parseNote (const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return -1;

    if (juce::CharacterFunctions::isDigit (text[0]) || text[0] == '-' || text[0] == '+')
        return text.getIntValue();

    static constexpr int pitchClasses[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
    if (letter < 'A' || letter > 'G')
        return -1;

    auto note = pitchClasses[letter - 'A'];
    auto rest = text.substring (1).trimStart();

    if (rest.startsWithChar ('#'))
    {
        ++note;
        rest = rest.substring (1);
    }
    else if (rest.startsWithChar ('b'))
    {
        --note;
        rest = rest.substring (1);
    }

    rest = rest.trim();
    if (rest.isEmpty() || ! (juce::CharacterFunctions::isDigit (rest[0]) || rest[0] == '-'))
        return -1;

    return note + 12 * rest.getIntValue();
}
} // namespace

juce::String Parameters::getOsc2FrequencyText (float value, int layer) const
{
    if (readSibling (ids::Osc2KeyboardTracking, layer) != 0.0f)
        return getOsc1FrequencyText (value);

    const auto position = juce::jlimit (0, osc2Steps, roundHalfEven (value * static_cast<float> (osc2Steps)));
    const auto note = getOsc2Note (position, readSibling (ids::Osc2LowFreq, layer) != 0.0f);
    return juce::MidiMessage::getMidiNoteName (note, false, true, 5);
}

float Parameters::getOsc2FrequencyFromText (const juce::String& text, int layer) const
{
    if (readSibling (ids::Osc2KeyboardTracking, layer) != 0.0f)
        return getOsc1FrequencyFromText (text);

    // The text names the note shown: find the position that sounds it (or the nearest note), so that a
    // displayed text typed back gives the same value.
    const auto note = parseNote (text);
    if (note < 0)
        return 0.0f;

    const auto lowFrequency = readSibling (ids::Osc2LowFreq, layer) != 0.0f;
    int bestPosition = 0;
    int bestDistance = std::numeric_limits<int>::max();

    for (int position = 0; position <= osc2Steps; ++position)
    {
        const auto distance = std::abs (getOsc2Note (position, lowFrequency) - note);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestPosition = position;
        }
    }

    return static_cast<float> (bestPosition) / static_cast<float> (osc2Steps);
}

juce::String Parameters::getLfoFrequencyText (float value, int layer) const
{
    if (readSibling (ids::LfoSync, layer) == 0.0f)
    {
        const auto hertz = utils::scaling::lfoRateTable.processSample (value * 127.0f);
        return juce::String (hertz, 2) + " Hz";
    }

    const auto lengths = tables::getSyncNoteLengthsInBeats();
    const auto index = getLfoSyncIndex (value);
    const auto beats = index >= 0 && index < lengths.size() ? lengths[index] : 0.0f;
    const auto name = tables::findSyncNoteName (beats);
    return name.isNotEmpty() ? name : juce::String (beats);
}

int Parameters::getLfoSyncIndex (float value) noexcept
{
    // ceil (17 v) in single precision, less a hair: i / 17 must give i back although 17 x (i / 17) can
    // round to just above i.
    return static_cast<int> (std::ceil (17.0f * value - 1.0e-4f));
}

float Parameters::getLfoFrequencyFromText (const juce::String& text, int layer) const
{
    if (readSibling (ids::LfoSync, layer) == 0.0f)
    {
        // Through the curve the text shows (its inverse table puts 2.941 Hz where the curve has 2.55 Hz).
        const auto hertz = static_cast<float> (utils::scaling::hertzFromText (text));
        return utils::scaling::positionOnCurve ([] (float v) { return utils::scaling::lfoRateTable.processSample (v * 127.0f); }, hertz);
    }

    const auto lengths = tables::getSyncNoteLengthsInBeats();
    const auto beats = utils::scaling::fx::beatsFromTypedSyncText (text);
    const auto last = static_cast<float> (lengths.size() - 1);
    return static_cast<float> (lengths.indexOf (beats)) / last;
}
} // namespace osmira
