/*
 * Builds the ten LFO and twelve envelope sub-parameters of one owning parameter from two constant
 * tables, moves them into the owner's group and later finds them again by id. A table row gives
 * the id suffix, name, kind, range and default; the layout functions turn the kind into a
 * parameter class with text converters. Row order is the shared contract: it fixes the order in
 * the group and so the index by which a sub-parameter is fetched. Converters for syncable times
 * use that same lookup, which stays empty until the whole set is in the group.
 */
#include "parameters/XmodParameters.h"

#include "parameters/Identifiers.h"
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"
#include "parameters/Parameters.h"
#include "parameters/EnumerationConverters.h"
#include "parameters/ValueConverters.h"
#include "xmod/Xadsr.h"
#include "xmod/Xlfo.h"


namespace osmira
{
namespace
{
// Rows of both tables use boolean and percent. Each other kind belongs to one table, and the
// layout function of the other table asserts on it.
enum class SubKind { boolean, shape, percent, decibels, lfoRate, lfoIntro, envelopeTime };

// The default is written in the units of the row's range: Amount's 0 lies midway between -1 and 1.
struct SubParameterSpec
{
    // Refers to the id constant instead of copying it, so that string must live as long as the
    // static tables do.
    const juce::String& suffix;
    const char* word;
    SubKind kind;
    float minimum;
    float maximum;
    float defaultValue;
};

// The position of a 0.5 s LFO cycle on the free rate range.
constexpr float defaultLfoRatePosition = 0.4285938f;

// The row number is the index used elsewhere: 1 (Sync), 3 (Rate) and 5 (Intro) appear as literals
// in createLfoParameterLayout, and 2 (Amount) in XmoddedParameterBase::connectModulators. Moving a
// row means changing those numbers too.
const std::array<SubParameterSpec, XmodParameters::numLfoParameters>& getLfoSpecs()
{
    using namespace ids::xlfo;
    // As a function-local static the table is built once, on the first call, and the reference
    // handed out stays valid afterwards.
    static const std::array<SubParameterSpec, XmodParameters::numLfoParameters> specs { {
        { Rtrg,   "Retrigger",  SubKind::boolean,   0, 1, 0 },
        { Sync,   "Sync",       SubKind::boolean,   0, 1, 0 },
        { Amnt,   "Amount",     SubKind::percent,  -1, 1, 0 },
        { Rate,   "Rate",       SubKind::lfoRate,   0, 1, defaultLfoRatePosition },
        { Shp,    "Shape",      SubKind::shape,     0, 7, 0 },
        { Int,    "Intro",      SubKind::lfoIntro,  0, 1, 0 },
        { Sh,     "S&H",        SubKind::percent,   0, 1, 0 },
        { Noi,    "Noise",      SubKind::percent,   0, 1, 0 },
        { Phs,    "Phase",      SubKind::percent,   0, 1, 0 },
        { PhsLck, "Phase Lock", SubKind::boolean,   0, 1, 0 },
    } };
    return specs;
}

// Rows must follow the index constants of xmod::Xadsr: the sync test of the envelope layout looks
// up Xadsr::Sync, and connectModulators looks up Xadsr::Amount. Sustain alone has a non-zero
// default, 1, the top of its range.
const std::array<SubParameterSpec, XmodParameters::numAdsrParameters>& getAdsrSpecs()
{
    using namespace ids::xadsr;
    static const std::array<SubParameterSpec, XmodParameters::numAdsrParameters> specs { {
        { Loop,   "Loop",          SubKind::boolean,      0, 1, 0 },
        { Sync,   "Sync",          SubKind::boolean,      0, 1, 0 },
        { Amnt,   "Amount",        SubKind::percent,     -1, 1, 0 },
        { Vel,    "Velocity",      SubKind::percent,     -1, 1, 0 },
        { Del,    "Delay",         SubKind::envelopeTime, 0, 1, 0 },
        { Att,    "Attack",        SubKind::envelopeTime, 0, 1, 0 },
        { AttCrv, "Attack Curve",  SubKind::percent,     -1, 1, 0 },
        { Dec,    "Decay",         SubKind::envelopeTime, 0, 1, 0 },
        { DecCrv, "Decay Curve",   SubKind::percent,     -1, 1, 0 },
        { Sus,    "Sustain",       SubKind::decibels,     0, 1, 1 },
        { Rel,    "Release",       SubKind::envelopeTime, 0, 1, 0 },
        { RelCrv, "Release Curve", SubKind::percent,     -1, 1, 0 },
    } };
    return specs;
}

// Null counts as off. The lookups give null while the group lacks part of the set, so a converter
// called that early treats its time as unsynced.
bool isOn (const juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr && parameter->getValue() != 0.0f;
}

// A sub-parameter that cannot be found reads as 0, the bottom of the normalised range.
float normalisedValueOf (const juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

// The flag belongs to ParameterBase, which the JUCE pointer type does not expose; a parameter of
// another class stays unmarked.
void markAsSubParameter (juce::AudioProcessorParameter& parameter)
{
    if (auto* base = dynamic_cast<ParameterBase*> (&parameter))
        base->setXmodSubParameter (true);
}
} // namespace

// The LFO set goes in before the envelope set, so the group receives ten and then twelve children.
// Both layouts read parameterId and parameterName, which the initialiser list has set by then. The
// time converters made here hold a pointer to this object, so it has to stay at its address for as
// long as they may be called.
XmodParameters::XmodParameters (halvane::ProcessorParameterGroup& groupToUse, const juce::String& id,
                                const juce::String& name, Parameters& parameters)
    : parameterId (id),
      parameterName (name),
      group (groupToUse)
{
    // One layer number, read from the owner's id, is applied to both sets.
    const auto layer = Parameters::splitLayerParameterId (parameterId).layer;

    auto lfo = createLfoParameterLayout();
    moveIntoGroup (lfo, lfoParameterIds, parameters, layer);

    auto adsr = createAdsrParameterLayout();
    moveIntoGroup (adsr, adsrParameterIds, parameters, layer);
}

// Works in two passes: first every id is recorded and every parameter marked while the array still
// owns them all, then ownership passes to the group one by one. The id list is thus complete
// before the first child arrives.
template <size_t count>
void XmodParameters::moveIntoGroup (std::array<std::unique_ptr<juce::AudioProcessorParameter>, count>& created,
                                    juce::StringArray& ids, Parameters& parameters, int layer)
{
    for (auto& parameter : created)
    {
        // getParameterID belongs to AudioProcessorParameterWithID, not to the base class the array
        // stores, hence the cast.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter.get());
        jassert (withId != nullptr);
        ids.add (withId->getParameterID());
        markAsSubParameter (*parameter);
    }

    for (auto& parameter : created)
    {
        // Layer 0 leaves the layered-id set alone; for a higher layer the sub-parameter's base id
        // is registered, not its full id.
        if (layer > 0)
        {
            // Read before the move below, which gives the pointer away.
            const auto subId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter.get())->getParameterID();
            parameters.addLayeredParameterId (Parameters::splitLayerParameterId (subId).baseId);
        }

        group.addChild (std::move (parameter));
    }
}

// Ids and names join the owner's text, a fixed part and the row's text: for an owner named Cutoff
// the fourth row is named "Cutoff XLFO Rate". The array is filled in row order, which
// moveIntoGroup then keeps.
std::array<std::unique_ptr<juce::AudioProcessorParameter>, XmodParameters::numLfoParameters> XmodParameters::createLfoParameterLayout()
{
    const auto idBase = parameterId + "Xlfo";
    const auto nameBase = parameterName + " XLFO ";

    // Looks up Sync (row 1) at each call, so the text of Rate and Intro follows the switch as it
    // is then. The parameter itself cannot be captured, as it does not exist yet at this point.
    auto isSynced = [this] { return isOn (findLfoParameter (1)); };
    std::array<std::unique_ptr<juce::AudioProcessorParameter>, numLfoParameters> created;
    const auto& specs = getLfoSpecs();

    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& spec = specs[i];
        const auto id = idBase + spec.suffix;
        const auto name = nameBase + spec.word;
        // No step is given, so the float kinds stay continuous.
        const juce::NormalisableRange<float> range { spec.minimum, spec.maximum };

        switch (spec.kind)
        {
            case SubKind::boolean:
                created[i] = makeParameterBool (id, name, spec.defaultValue != 0.0f);
                break;
            // Limits 0 and 7 admit eight shapes; the casts lose nothing because the row holds
            // whole numbers.
            case SubKind::shape:
                created[i] = std::make_unique<ParameterInt> (id, name, (int) spec.minimum, (int) spec.maximum, (int) spec.defaultValue,
                                                             utils::scaling::xlfoShapeStringFromValue,
                                                             utils::scaling::xlfoShapeValueFromString);
                break;
            case SubKind::percent:
                created[i] = makeParameterFloat (id, name, range, spec.defaultValue,
                                                 utils::scaling::percentStringFromValue, utils::scaling::percentValueFromString);
                break;
            // The converter that reads text also gets a getter for Rate's present normalised
            // value, found as row 3; Intro does the same with row 5. The literal has to match the
            // row being built.
            case SubKind::lfoRate:
                created[i] = makeParameterFloatWithConverters (
                    id, name, range, spec.defaultValue,
                    xmod::makeSyncableTimeStringFromValue<xmod::Xlfo::Ranges::Rate> (isSynced),
                    xmod::makeValueFromSyncableTimeString<xmod::Xlfo::Ranges::Rate> (isSynced, [this] { return normalisedValueOf (findLfoParameter (3)); }));
                break;
            case SubKind::lfoIntro:
                created[i] = makeParameterFloatWithConverters (
                    id, name, range, spec.defaultValue,
                    xmod::makeSyncableTimeStringFromValue<xmod::Xlfo::Ranges::Intro> (isSynced),
                    xmod::makeValueFromSyncableTimeString<xmod::Xlfo::Ranges::Intro> (isSynced, [this] { return normalisedValueOf (findLfoParameter (5)); }));
                break;
            // No LFO row has these kinds. A row that got here would leave its slot null, and
            // moveIntoGroup dereferences every slot. Naming the kinds instead of writing a default
            // lets a compiler that checks enum switches point out a newly added one.
            case SubKind::decibels:
            case SubKind::envelopeTime:
                jassertfalse;
                break;
        }
    }

    return created;
}

// Follows the scheme of the LFO layout, but the four time rows share one converter range,
// Xadsr::Range, and so need only one case.
std::array<std::unique_ptr<juce::AudioProcessorParameter>, XmodParameters::numAdsrParameters> XmodParameters::createAdsrParameterLayout()
{
    const auto idBase = parameterId + "Xadsr";
    const auto nameBase = parameterName + " XADSR ";

    auto isSynced = [this] { return isOn (findAdsrParameter (xmod::Xadsr::Sync)); };
    std::array<std::unique_ptr<juce::AudioProcessorParameter>, numAdsrParameters> created;
    const auto& specs = getAdsrSpecs();

    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& spec = specs[i];
        const auto id = idBase + spec.suffix;
        const auto name = nameBase + spec.word;
        const juce::NormalisableRange<float> range { spec.minimum, spec.maximum };
        // Captured by value below, so each time row keeps its own number after the loop has moved
        // on: Attack's getter holds 5, Release's 10.
        const auto index = (int) i;

        switch (spec.kind)
        {
            case SubKind::boolean:
                created[i] = makeParameterBool (id, name, spec.defaultValue != 0.0f);
                break;
            case SubKind::percent:
                created[i] = makeParameterFloat (id, name, range, spec.defaultValue,
                                                 utils::scaling::percentStringFromValue, utils::scaling::percentValueFromString);
                break;
            case SubKind::decibels:
                created[i] = makeParameterFloat (id, name, range, spec.defaultValue,
                                                 utils::scaling::gainDecibelStringFromValue, utils::scaling::gainDecibelValueFromString);
                break;
            case SubKind::envelopeTime:
                created[i] = makeParameterFloatWithConverters (
                    id, name, range, spec.defaultValue,
                    xmod::makeSyncableTimeStringFromValue<xmod::Xadsr::Range> (isSynced),
                    xmod::makeValueFromSyncableTimeString<xmod::Xadsr::Range> (isSynced, [this, index] { return normalisedValueOf (findAdsrParameter (index)); }));
                break;
            case SubKind::shape:
            case SubKind::lfoRate:
            case SubKind::lfoIntro:
                jassertfalse;
                break;
        }
    }

    return created;
}

std::unique_ptr<juce::AudioProcessorParameter> XmodParameters::makeParameterBool (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<ParameterBool> (id, name, defaultValue, nullptr, nullptr);
}

// Takes plain function pointers, enough for the stateless percent and decibel converters. They
// become std::function objects on the way to the next helper, which also accepts lambdas with
// captured state.
std::unique_ptr<juce::AudioProcessorParameter> XmodParameters::makeParameterFloat (const juce::String& id, const juce::String& name,
                                                                                   juce::NormalisableRange<float> range, float defaultValue,
                                                                                   juce::String (*valueToText) (float, int),
                                                                                   float (*textToValue) (const juce::String&))
{
    return makeParameterFloatWithConverters (id, name, range, defaultValue, valueToText, textToValue);
}

std::unique_ptr<juce::AudioProcessorParameter> XmodParameters::makeParameterFloatWithConverters (const juce::String& id, const juce::String& name,
                                                                                                 juce::NormalisableRange<float> range, float defaultValue,
                                                                                                 std::function<juce::String (float, int)> valueToText,
                                                                                                 std::function<float (const juce::String&)> textToValue)
{
    return std::make_unique<ParameterFloat> (id, name, range, defaultValue, std::move (valueToText), std::move (textToValue));
}

// Keeps the children whose id is on the list, so the result has group order, not list order; the
// two agree because moveIntoGroup fills both in row order. Every call walks the group again, also
// when a converter needs just one sub-parameter.
juce::Array<juce::AudioProcessorParameter*> XmodParameters::findParameters (const juce::StringArray& ids, int expected) const
{
    juce::Array<juce::AudioProcessorParameter*> found;

    for (auto* parameter : group.getParameters (false))
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (ids.contains (withId->getParameterID()))
                found.add (parameter);

    // An incomplete set counts as none, because a gap would shift the indices: without row 2,
    // index 2 would give Rate instead of Amount.
    if (found.size() != expected)
        return {};

    return found;
}

juce::Array<juce::AudioProcessorParameter*> XmodParameters::getLfoParameters() const
{
    return findParameters (lfoParameterIds, numLfoParameters);
}

juce::Array<juce::AudioProcessorParameter*> XmodParameters::getAdsrParameters() const
{
    return findParameters (adsrParameterIds, numAdsrParameters);
}

// The index operator of juce::Array is bounds-checked and gives a default value, here null,
// outside the list. An empty result of findParameters therefore ends as null, which isOn and
// normalisedValueOf accept.
juce::AudioProcessorParameter* XmodParameters::findLfoParameter (int index) const
{
    return getLfoParameters()[index];
}

juce::AudioProcessorParameter* XmodParameters::findAdsrParameter (int index) const
{
    return getAdsrParameters()[index];
}

} // namespace osmira
