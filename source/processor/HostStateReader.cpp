/*
 * Turns the block of bytes a host hands back into a "state" tree, recovering what it can when the
 * block is not intact. read() first tries a strict parse and checks the shape of what came out. If
 * that fails and the text declares no entities, it salvages the text, lets rebuild() pick out the
 * usable elements and lets findMissingParameters() name what is absent. Both judge a parameter
 * through isUsable() and find(), so a value that is kept and a value that counts as present pass
 * the same test. Nothing is stored between calls.
 */
#include "processor/HostStateReader.h"

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/SafeXml.h"
#include "parameters/Parameters.h"
#include "patches/ParameterDataIds.h"

#include <set>
#include <string_view>

namespace osmira
{
namespace
{
using namespace parameterdata;

constexpr juce::uint32 binaryXmlMagic = 0x21324356; // the framework's copyXmlToBinary: 'V', 'C', '2', '!'
const juce::String stateTag { "state" };
const juce::String instanceSettingsTag { "instanceSettings" };
const juce::String dawSyncHandlerTag { "dawSyncHandler" };

/** What a host state may hold, for the salvage to mend damaged names and keep leaves flat. */
const halvane::SafeXml::Grammar& getStateGrammar()
{
    // Built once, on the first call, and shared by hasStateShape() and the salvage, so both go by
    // the same names. A leaf must stand in the element list too, because hasStateShape() tests
    // that list first.
    static const halvane::SafeXml::Grammar grammar {
        stateTag,
        { stateTag, "metadata", "parameter_data", "internal_parameters", "parameter_layer", "PARAM", instanceSettingsTag, dawSyncHandlerTag },
        { "PARAM", "metadata", instanceSettingsTag, dawSyncHandlerTag },
        { "id", "value", "category", "empty", "source_path", "source_id", "source_name", "name", "author", "collection",
          "notes", "types", "timbres", "favourite", "instrument", "instrument-version", "path", "alpha", "tempo" }
    };
    return grammar;
}

/** The framework's parser does not compare end tags with start tags and keeps stray text, so a
    damaged text can parse. A state that did holds only the grammar's elements, leaves without
    children and no text. */
bool hasStateShape (const juce::XmlElement& element)
{
    // Blank text between tags passes; one stray visible character fails the whole text.
    if (element.isTextElement())
        return element.getText().trim().isEmpty();

    const auto& grammar = getStateGrammar();

    if (! grammar.elementNames.contains (element.getTagName()))
        return false;

    // This catches a PARAM that lost its own ending and took in its neighbour: it parses, but as a
    // leaf with a child.
    if (grammar.leafNames.contains (element.getTagName()) && element.getFirstChildElement() != nullptr)
        return false;

    for (const auto* child : element.getChildIterator())
        if (! hasStateShape (*child))
            return false;

    return true;
}

/** Where the text of a block whose magic number is gone must show its root: after the XML
    declaration the framework writes, within the first bytes. */
constexpr size_t rootSearchBytes = 128;

// Searches depth first in document order, the element itself before its children, so the first of
// several duplicates wins. The pointer leads into the tree of `root` and is good only while that
// tree lives.
const halvane::SafeXml::Element* findFirst (const halvane::SafeXml::Element& root, const juce::String& tag)
{
    if (root.name == tag)
        return &root;

    for (const auto& child : root.children)
        if (const auto* found = findFirst (child, tag))
            return found;

    return nullptr;
}

// Takes the attributes only: children are left behind, and no value is checked against a range
// here.
juce::ValueTree copyAttributes (const halvane::SafeXml::Element& element)
{
    juce::ValueTree tree (element.name);

    for (const auto& [name, value] : element.attributes)
        tree.setProperty (name, value, nullptr);

    return tree;
}

/** Where a PARAM stands. */
struct Place
{
    enum Kind { nowhere, globalList, internalList, layerList } kind = nowhere;
    // Only layerList uses this, with 1 or 2; elsewhere it stays 0.
    int layer = 0;
};

/** The key under which findMissingParameters files a parameter: its full id. */
juce::String keyFor (const juce::String& id, const Place& place)
{
    // Both layers store the same short id. Without the prefix, layer 2's value would count as a
    // duplicate of layer 1's.
    return place.kind == Place::layerList ? Parameters::getLayerPrefix (place.layer) + id : id;
}
} // namespace

HostStateReader::HostStateReader (Parameters& parametersToUse) : parameters (parametersToUse) {}

// Answers whether an id may stand at a given place, not just whether it exists; nullptr means it
// does not belong there.
juce::RangedAudioParameter* HostStateReader::find (const juce::String& id, int layer, bool internal) const
{
    if (id.isEmpty())
        return nullptr;

    auto& main = parameters.getValueTreeState();
    auto& internalTree = parameters.getInternalValueTreeState();

    if (layer == 1 || layer == 2)
    {
        // Layers hold short ids, so a global id found inside a layer is refused even though it
        // names a real parameter.
        if (! parameters.isLayeredParameter (id))
            return nullptr;

        const auto fullId = Parameters::getLayerPrefix (layer) + id;
        auto* parameter = main.getParameter (fullId);
        // Within a layer `internal` plays no part: both trees are searched, the main one first.
        return parameter != nullptr ? parameter : internalTree.getParameter (fullId);
    }

    // A layer's parameter never stands among the global ones under its full id.
    if ((id.startsWith (Parameters::getLayerPrefix (1)) || id.startsWith (Parameters::getLayerPrefix (2)))
        && parameters.isLayeredParameter (id.substring (Parameters::getLayerPrefix (1).length())))
        return nullptr;

    // Outside the layers the list decides the tree, so an internal parameter that ended up in the
    // global list is not found.
    return internal ? internalTree.getParameter (id) : main.getParameter (id);
}

bool HostStateReader::isUsable (const juce::String& id, int layer, bool internal, const juce::String& text) const
{
    const auto* parameter = find (id, layer, internal);

    if (parameter == nullptr)
        return false;

    const auto value = halvane::ptb::PatchManager::readStoredValue (text);

    if (! value)
        return false;

    // The instrument saves snapped values inside the range; a damaged digit may leave it.
    const auto& range = parameter->getNormalisableRange();
    // Ordering the ends lets a range that runs from high to low work as well.
    const auto low = juce::jmin (range.start, range.end), high = juce::jmax (range.start, range.end);
    // Leaves room for rounding when numbers pass through text. For a range of 20 to 20000 it is
    // about 0.02, so 20000.01 is accepted and 20000.1 is not.
    const auto tolerance = (high - low) * 1.0e-6f;
    return *value >= low - tolerance && *value <= high + tolerance;
}

// Builds a fresh tree in a fixed order, whatever nesting the salvage produced. Metadata, settings
// and tempo are left out when not found, which is how read() knows they are lost.
juce::ValueTree HostStateReader::rebuild (const halvane::SafeXml::Element& salvaged) const
{
    juce::ValueTree state (stateTag);

    if (const auto* metadata = findFirst (salvaged, halvane::ptb::ids::metadata.toString()))
        state.appendChild (copyAttributes (*metadata), nullptr);

    juce::ValueTree parameterData (halvane::ptb::ids::parameterData);
    juce::ValueTree internal (internalParametersType);
    std::array<juce::ValueTree, 2> layers;
    // Full ids already taken. The first usable value of a parameter wins and later ones are
    // dropped.
    std::set<juce::String> kept;

    // Each PARAM belongs to the nearest parameter_layer, internal_parameters or parameter_data around it.
    std::function<void (const halvane::SafeXml::Element&, Place)> visit = [&] (const halvane::SafeXml::Element& element, Place place)
    {
        // `place` is a copy, so a change made here reaches this element's children but not its
        // siblings.
        const auto& tag = element.name;

        if (tag == parameterLayerType.toString())
        {
            const auto layer = halvane::ptb::PatchManager::readStoredValue (element[idKey.toString()]);
            // Cleared before the number is checked: the parameters of a layer with an unreadable
            // number are dropped rather than credited to the global list around it.
            place = {};

            if (layer && (*layer == 1.0f || *layer == 2.0f))
            {
                place = { Place::layerList, (int) *layer };
                auto& tree = layers[(size_t) place.layer - 1];

                // If a layer shows up twice, the second adds its parameters to the first tree, and
                // the first one's attributes stay.
                if (! tree.isValid())
                    tree = copyAttributes (element);
            }
        }
        else if (tag == internalParametersType.toString())
        {
            place = { Place::internalList, 0 };
        }
        else if (tag == halvane::ptb::ids::parameterData.toString())
        {
            place = { Place::globalList, 0 };
        }
        else if (tag == paramType.toString())
        {
            const auto id = element[idKey.toString()];
            const auto value = element[valueKey.toString()];

            // The insertion must come last: an unusable first copy then does not claim the id, and
            // an intact second copy can still be kept.
            if (place.kind == Place::nowhere || ! isUsable (id, place.layer, place.kind == Place::internalList, value)
                || ! kept.insert (keyFor (id, place)).second)
                return;

            // The value goes in as the text that was read, not as the number it was checked with,
            // so nothing is rounded on the way.
            juce::ValueTree param (paramType, { { idKey, id }, { valueKey, value } });

            if (place.kind == Place::layerList)
                layers[(size_t) place.layer - 1].appendChild (param, nullptr);
            else
                (place.kind == Place::internalList ? internal : parameterData).appendChild (param, nullptr);

            return;
        }

        for (const auto& child : element.children)
            visit (child, place);
    };

    visit (salvaged, {});

    // Added even when empty, unlike the layers, which appear only if one with a valid number was
    // seen.
    parameterData.appendChild (internal, nullptr);

    for (const auto& layer : layers)
        if (layer.isValid())
            parameterData.appendChild (layer, nullptr);

    state.appendChild (parameterData, nullptr);

    if (const auto* settings = findFirst (salvaged, instanceSettingsTag))
        state.appendChild (copyAttributes (*settings), nullptr);

    // Without a readable tempo the whole element is left out, and read() then reports the tempo as
    // lost.
    if (const auto* sync = findFirst (salvaged, dawSyncHandlerTag))
        if (halvane::ptb::PatchManager::readStoredValue ((*sync)["tempo"]))
            state.appendChild (copyAttributes (*sync), nullptr);

    return state;
}

// Collects the full ids of all usable values, then walks the parameters and names those not among
// them. A state without parameter data therefore gets every parameter listed.
juce::StringArray HostStateReader::findMissingParameters (const juce::ValueTree& state) const
{
    std::set<juce::String> present;
    const auto parameterData = state.getChildWithName (halvane::ptb::ids::parameterData);

    const auto collect = [&] (const juce::ValueTree& tree, const Place& place) {
        for (const auto& param : tree)
        {
            const auto id = param[idKey].toString();

            // The global list also has the internal list and the layers as children. The type test
            // skips them here, and the calls below collect them in their own place.
            if (param.hasType (paramType) && isUsable (id, place.layer, place.kind == Place::internalList, param[valueKey].toString()))
                present.insert (keyFor (id, place));
        }
    };

    collect (parameterData, { Place::globalList, 0 });
    collect (parameterData.getChildWithName (internalParametersType), { Place::internalList, 0 });

    for (const auto& child : parameterData)
        if (child.hasType (parameterLayerType) && ((int) child[idKey] == 1 || (int) child[idKey] == 2))
            collect (child, { Place::layerList, (int) child[idKey] });

    juce::StringArray missing;

    // A processor's list may hold parameters its tree does not manage. Looking each one up by id
    // keeps only the tree's own, so none is named twice if both trees share a processor.
    for (auto* tree : { &parameters.getValueTreeState(), &parameters.getInternalValueTreeState() })
        for (auto* parameter : tree->processor.getParameters())
            if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && tree->getParameter (ranged->paramID) == ranged && present.count (ranged->paramID) == 0)
                missing.add (ranged->getName (128));

    return missing;
}

HostStateReader::Result HostStateReader::read (const void* data, size_t numBytes) const
{
    Result result;

    if (data == nullptr || numBytes == 0)
        return result;

    // Shorter than the block's own header: what a host handed over is no state, and is said to be lost.
    if (numBytes <= 8)
    {
        result.damaged = true;
        return result;
    }

    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = numBytes - 8;
    // The search stops at the end of the block, so a lost zero byte does no harm: a block of 108
    // bytes without one gives a text of 100.
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textLength = terminator != nullptr ? (size_t) (terminator - text) : available;
    const bool hasMagic = juce::ByteOrder::littleEndianInt (data) == binaryXmlMagic;

    // Without its magic number a block is taken for a state only when its text opens like one.
    const auto opening = "<" + stateTag + ">";
    // A view needs no terminator and copies nothing. The closing bracket is part of the match, so
    // "<stateful>" does not pass.
    const auto searched = std::string_view (text, juce::jmin (textLength, rootSearchBytes));

    // `damaged` stays false here: data that was never a state is not reported as a loss.
    if (! hasMagic && searched.find (opening.toRawUTF8()) == std::string_view::npos)
        return result;

    // The length field is not needed: the text ends at its zero byte.
    auto parsed = halvane::SafeXml::parse (text, textLength);

    // A text that parses but has the wrong root or shape still goes on to the salvage.
    if (parsed.xml != nullptr && parsed.xml->hasTagName (stateTag) && hasStateShape (*parsed.xml))
    {
        result.state = juce::ValueTree::fromXml (*parsed.xml);
        // An intact state can have replaced characters too, so the count alone does not mean
        // damage.
        result.replacedCharacters = parsed.replacedCharacters;
        return result;
    }

    if (parsed.declaresEntities)
    {
        result.declaresEntities = true;
        return result;
    }

    // Set before the salvage, so a block that yields no root at all is still reported as damaged.
    result.damaged = true;
    const auto salvaged = halvane::SafeXml::salvage (text, textLength, getStateGrammar());

    if (! salvaged.root)
        return result;

    result.replacedCharacters = salvaged.replacedCharacters;

    // The missing parameters are taken from the rebuilt tree, so the list matches what the caller
    // receives, not what the text contained.
    auto state = rebuild (*salvaged.root);
    result.lostParameters = findMissingParameters (state);

    if (! state.getChildWithName (halvane::ptb::ids::metadata).isValid())
        result.lostParts.add ("the patch name and path");
    if (! state.getChildWithName (instanceSettingsTag).isValid())
        result.lostParts.add ("the instrument's settings");
    if (! state.getChildWithName (dawSyncHandlerTag).isValid())
        result.lostParts.add ("the tempo");

    // A state without a single usable parameter value holds nothing of the sound: not worth applying.
    const auto parameterData = state.getChildWithName (halvane::ptb::ids::parameterData);
    bool holdsSound = parameterData.getChildWithName (paramType).isValid();

    // Looks one level down, into the internal list and the layers; a single value in one of them
    // is enough.
    for (const auto& child : parameterData)
        holdsSound = holdsSound || child.getChildWithName (paramType).isValid();

    // Otherwise `state` stays invalid, while the lists of what was lost remain filled.
    if (holdsSound)
        result.state = state;

    return result;
}
} // namespace osmira
