#include "MidiCCManager.h"

#include "parameters/Identifiers.h"
#include "parameters/ParameterInt.h"

namespace osmira::midi
{
MidiCCManager::MidiCCManager (Parameters& p, juce::AudioProcessorValueTreeState& mainTree)
    : halvane::MidiCCManager (mainTree, ids::MasterVolume), parameters (p)
{
    publishSnapshot(); // the base built its map before this class could resolve layered ids
}

juce::String MidiCCManager::resolveParameterId (const juce::String& id) const
{
    const auto split = Parameters::splitLayerParameterId (id);
    return parameters.isLayeredParameter (split.baseId) ? split.baseId : id;
}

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

void MidiCCManager::applyControllerValue (juce::RangedAudioParameter& parameter, int value) noexcept
{
    setAndAnnounce (parameter, normalisedValueForController (parameter.getNormalisableRange(), value));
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
            setAndAnnounce (*first, first->convertTo0to1 ((float) layer));
            return false;
        }
        case layeredTarget:
            applyLayered (target, value);
            return true;
        default:
            if (first != nullptr)
                applyControllerValue (*first, value);
            return true;
    }
}

void MidiCCManager::applyLayered (const Target& target, int value) noexcept
{
    const auto layer = juce::jlimit (1, 2, parameters.getActiveLayerManager().getActiveLayer());
    const auto& offsetEdit = parameters.getOffsetEditManager();
    const auto linked = offsetEdit.isOffsetEditEnabled() || offsetEdit.isAltHeld();
    auto* p = target.parameters[(size_t) layer - 1];
    auto* q = target.parameters[(size_t) (2 - layer)];

    if (p == nullptr)
        return;

    if (! linked || q == nullptr)
    {
        applyControllerValue (*p, value);
        return;
    }

    const auto& range = p->getNormalisableRange();
    const auto twoState = juce::approximatelyEqual (range.start, 0.0f) && juce::approximatelyEqual (range.end, 1.0f)
                          && juce::approximatelyEqual (range.interval, 1.0f);

    if (twoState || dynamic_cast<ParameterInt*> (p) != nullptr)
    {
        applyControllerValue (*p, value);
        applyControllerValue (*q, value);
        return;
    }

    // The other layer keeps its distance, except where the range cuts it.
    const auto offset = q->getValue() - p->getValue();
    applyControllerValue (*p, value);
    setAndAnnounce (*q, juce::jlimit (0.0f, 1.0f, p->getValue() + offset));
}
} // namespace osmira::midi
