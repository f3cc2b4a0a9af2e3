/*
 * Controller messages reach parameters in two stages. Mapped ids are first resolved to targets
 * that hold parameter pointers and a kind; applyTarget then picks the treatment from the kind,
 * with no further lookup by id. A per-layer target carries both copies, and which of them moves is
 * decided only when a value arrives, from the active layer and the offset-edit state at that
 * moment.
 */
#include "MidiCCManager.h"

#include "parameters/Identifiers.h"
#include "parameters/ParameterInt.h"
#include "utils/DataFolders.h"
#include "HV_Shared_Lib/midi/MidiMapFile.h"

namespace osmira::midi
{
// A virtual call made inside the base constructor runs the base's own version, and parameters is
// bound only after the base is complete, so the layered lookup first works in this body.
MidiCCManager::MidiCCManager (Parameters& p, juce::AudioProcessorValueTreeState& mainTree, const juce::File& mapFolder)
    : halvane::MidiCCManager (mainTree, ids::MasterVolume, mapFolder), parameters (p)
{
    publishSnapshot(); // the base built its map before this class could resolve layered ids
}

MidiCCManager::MidiCCManager (Parameters& p, juce::AudioProcessorValueTreeState& mainTree)
    : MidiCCManager (p, mainTree, halvane::getMidiMapFolder (getDataFolders()))
{
}

juce::StringArray MidiCCManager::getAnnouncedIds (const juce::String& storedId) const
{
    if (! parameters.isLayeredParameter (storedId))
        return { storedId };

    return { storedId, parameters.getLayerParameterId (storedId, 1), parameters.getLayerParameterId (storedId, 2) };
}

// Asks about the base id but falls back to the whole id, so an id that merely looks as if it had a
// layer prefix is not shortened.
juce::String MidiCCManager::resolveParameterId (const juce::String& id) const
{
    const auto split = Parameters::splitLayerParameterId (id);
    return parameters.isLayeredParameter (split.baseId) ? split.baseId : id;
}

// Plain and layer-switch targets are built only around a parameter that was found, which lets
// applyTarget use the first pointer of a layer switch untested. A layered target may hold a null
// copy, so the code applying it checks. An id that matches nothing gives an empty list.
std::vector<MidiCCManager::Target> MidiCCManager::resolveMappedId (const juce::String& id, int cc) const
{
    const auto base = Parameters::splitLayerParameterId (id).baseId;

    if (base == ids::SelectedLayer)
        if (auto* parameter = parameters.getParameter (base, 0))
            return { Target { cc, selectedLayerTarget, { parameter, nullptr } } };

    if (parameters.isLayeredParameter (base))
        return { Target { cc, layeredTarget, { parameters.getParameter (base, 1), parameters.getParameter (base, 2) } } };

    if (auto* parameter = parameters.getParameter (id, 0))
        return { Target { cc, plainTarget, { parameter, nullptr } } };

    return {};
}

void MidiCCManager::applyControllerValue (const Target& target, size_t index, int value) noexcept
{
    if (auto* parameter = target.parameters[index])
        setAndAnnounce (target, index, normalisedValueForController (parameter->getNormalisableRange(), value));
}

bool MidiCCManager::applyTarget (const Target& target, int value) noexcept
{
    auto* first = target.parameters[0];

    switch (target.kind)
    {
        case selectedLayerTarget:
        {
            // 0 and 2..63 give layer 1; 1 and 64..127 give layer 2. Nothing else handles this message.
            const auto layer = (value == 1 || value >= 64) ? 2 : 1;
            setAndAnnounce (target, 0, first->convertTo0to1 ((float) layer));
            return false;
        }
        case layeredTarget:
            applyLayered (target, value);
            return true;
        default:
            applyControllerValue (target, 0, value);
            return true;
    }
}

void MidiCCManager::applyLayered (const Target& target, int value) noexcept
{
    const auto layer = juce::jlimit (1, 2, parameters.getActiveLayerManager().getActiveLayer());
    const auto& offsetEdit = parameters.getOffsetEditManager();
    const auto linked = offsetEdit.isOffsetEditEnabled() || offsetEdit.isAltHeld();
    // Layer 1 gives indices 0 and 1, layer 2 gives 1 and 0: p is the active layer's copy, q the
    // other's.
    const auto pIndex = (size_t) layer - 1, qIndex = (size_t) (2 - layer);
    auto* p = target.parameters[pIndex];
    auto* q = target.parameters[qIndex];

    if (p == nullptr)
        return;

    if (! linked || q == nullptr)
    {
        applyControllerValue (target, pIndex, value);
        return;
    }

    const auto& range = p->getNormalisableRange();
    const auto twoState = juce::approximatelyEqual (range.start, 0.0f) && juce::approximatelyEqual (range.end, 1.0f)
                          && juce::approximatelyEqual (range.interval, 1.0f);

    // Switches and whole-number parameters take the same controller value on both layers, so an
    // earlier difference between the copies is lost here.
    if (twoState || dynamic_cast<ParameterInt*> (p) != nullptr)
    {
        applyControllerValue (target, pIndex, value);
        applyControllerValue (target, qIndex, value);
        return;
    }

    // The other layer keeps its distance, except where the range cuts it.
    const auto offset = q->getValue() - p->getValue();
    // The offset has to be measured before this call moves p; the line below reads p back, so q
    // follows the value p really took.
    applyControllerValue (target, pIndex, value);
    // With p at 0.5 and q at 0.7 the offset is 0.2; moving p to 0.9 asks for 1.1 and q stops at
    // 1.0. The next message measures 0.1, so a distance cut by the range does not grow back.
    setAndAnnounce (target, qIndex, juce::jlimit (0.0f, 1.0f, p->getValue() + offset));
}
} // namespace osmira::midi
