#pragma once

#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "parameters/Parameters.h"

namespace osmira::midi
{
/** The instrument's controller manager: a per-layer parameter is mapped once under its base id and a
    controller moves the active layer's copy, or both copies while offset editing is on or Alt is held
    (keeping their difference); a mapping of "SelectedLayer" switches the layer and ends the message.
    A change of a per-layer mapping is announced under the base id and under both layered ids, so the
    controls of either layer show it. Stored maps live in the "CC" folder of the factory data. */
class MidiCCManager : public halvane::MidiCCManager
{
public:
    /** Message thread. The map folder defaults to the instrument's own. */
    MidiCCManager (Parameters& parameters, juce::AudioProcessorValueTreeState& mainTree, const juce::File& mapFolder);
    MidiCCManager (Parameters& parameters, juce::AudioProcessorValueTreeState& mainTree);

    /** The base id of a per-layer id ("L2FilterCutoff" gives "FilterCutoff"), other ids unchanged. Any thread. */
    juce::String resolveParameterId (const juce::String& id) const;

private:
    enum TargetKind
    {
        plainTarget = 0,
        layeredTarget = 1,
        selectedLayerTarget = 2
    };

    std::vector<Target> resolveMappedId (const juce::String& id, int cc) const override;
    juce::String getMappingKey (const juce::String& parameterId) const override { return resolveParameterId (parameterId); }
    juce::StringArray getAnnouncedIds (const juce::String& storedId) const override;
    bool applyTarget (const Target& target, int value) noexcept override;
    void applyLayered (const Target& target, int value) noexcept;

    static void applyControllerValue (const Target& target, size_t index, int value) noexcept;

    Parameters& parameters;
};
} // namespace osmira::midi
