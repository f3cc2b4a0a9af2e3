#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterGroup.h"
#include "parameters/ActiveLayerManager.h"
#include "parameters/InternalProcessor.h"
#include "parameters/OffsetEditManager.h"
#include "parameters/ParameterChangeQueue.h"
#include "parameters/ParameterLayoutTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace osmira
{
class ParameterBase;
class XmoddedParameterBase;

namespace dsp { class DawSyncHandler; }
namespace xmod { class Xlfo; class Xadsr; }

/** A parameter id split into its layer number and base id ("L2Osc1Freq" -> {2, "Osc1Freq"}). */
struct LayerParameterId
{
    int layer = 0;
    juce::String baseId;
};

/** The two per-layer groups of one section, layer A's first. */
using LayerGroups = std::array<std::unique_ptr<halvane::ProcessorParameterGroup>, 2>;

/** Current modulation value of each of the 15 modulation destinations, per layer (A, B). Written by the
    layer's synth and voices with atomic stores, read by the editor. */
using ModulationReadout = std::array<std::array<std::atomic<float>, 15>, 2>;

/** The parameter model of one instance: both parameter trees with every parameter, the layered-id
    scheme, lookups, locks, layer colours, the change queue that hands changes to the audio thread, and
    the active-layer and offset-edit state. Owned by the processor; neither copied nor moved.

    Threads: construction, destruction, lookups that edit, locks and colours run on the message thread;
    processChangedParameters runs on the audio thread; id helpers may run on any thread. */
class Parameters
{
public:
    /** The settings trees are held as handles of the processor's trees ("instanceSettings",
        "userSettings"). Message thread. */
    Parameters (juce::AudioProcessor& processor, const juce::ValueTree& instanceSettings, const juce::ValueTree& userSettings,
                juce::UndoManager* undoManager, dsp::DawSyncHandler& dawSyncHandler);
    ~Parameters();

    // Members
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return mainTree; }
    const juce::AudioProcessorValueTreeState& getValueTreeState() const noexcept { return mainTree; }
    helpers::InternalProcessor& getInternalProcessor() noexcept { return internalProcessor; }
    juce::AudioProcessorValueTreeState& getInternalValueTreeState() noexcept { return internalTree; }
    juce::UndoManager* getUndoManager() const noexcept { return mainTree.undoManager; }
    juce::ValueTree& getInstanceSettings() noexcept { return instanceSettings; }
    juce::ValueTree& getUserSettings() noexcept { return userSettings; }
    dsp::DawSyncHandler& getDawSyncHandler() const noexcept { return dawSyncHandler; }
    ActiveLayerManager& getActiveLayerManager() noexcept { return activeLayerManager; }
    const ActiveLayerManager& getActiveLayerManager() const noexcept { return activeLayerManager; }
    OffsetEditManager& getOffsetEditManager() noexcept { return offsetEditManager; }
    ModulationReadout& getModulationReadout() noexcept { return modulationReadout; }

    /** Every parameter of both trees that is a product parameter, main tree first, in queue order. */
    const std::vector<ParameterBase*>& getRegisteredParameters() const noexcept { return registeredParameters; }

    // Ids; any thread (the sets are written only during construction).
    static juce::String getLayerPrefix (int layer);
    static juce::String getLayerName (int layer);
    juce::String getLayerParameterId (const juce::String& id, int layer) const;
    static LayerParameterId splitLayerParameterId (const juce::String& id);
    bool isLayeredParameter (const juce::String& baseId) const;
    bool isLayerParameterId (const juce::String& id) const;
    /** Layout building only. */
    void addLayeredParameterId (const juce::String& baseId);
    static void addLayerGroups (LayerGroups& groups, const juce::String& groupId, const juce::String& groupName);
    static juce::String getXadsrParameterId (const juce::String& id, int inlet);
    static juce::String getXlfoParameterId (const juce::String& id, int index);
    static bool isMidiLearnable (const juce::String& id);

    // Lookups; unknown ids give null, 0 or false and never throw. Message thread (or any thread that
    // may build strings; never the audio thread).
    juce::RangedAudioParameter* getParameter (const juce::String& id, int layer = 0) const;
    float getParameterValue (const juce::String& id, int layer = 0) const;
    float getModulatedValue (const juce::String& id) const;
    bool isParameterLocked (const juce::String& id, int layer = 0) const;
    juce::Colour getParameterColour (const juce::String& id) const;
    bool isXmoddedParameter (const juce::String& id) const;
    xmod::Xlfo* getXlfo (const juce::String& id) const;
    xmod::Xadsr* getXadsr (const juce::String& id) const;
    bool hasInternalParameter (const juce::String& id) const;

    /** The value the engine sees for a parameter found once, up front: allocation-free, audio thread. */
    static float getModulatedValue (const ParameterBase& parameter) noexcept;

    // Edits of the active layer's parameters. Message thread.
    void setParameterValue (const juce::String& id, float plainValue);
    void resetToDefault (const juce::String& id);
    void resetXmodParametersToDefault();
    void resetAllParametersToDefault();
    /** Locks or unlocks a parameter and its cross-mod sub-parameters; layer 0 is the active layer,
        1 or 2 a layer's own copy (global ids ignore it). */
    void setParameterLocked (const juce::String& id, bool locked, int layer = 0);

    /** Adds a cross-modulated parameter (a synth::Voice::Listener) to every voice of one layer (1 or 2),
        once per voice; supplied by the owner of the synth layers, who holds each synth's voice lock. */
    using VoiceListenerAdder = std::function<void (int layer, XmoddedParameterBase& listener)>;

    /** Sets the sample rate of every parameter, connects every cross-modulated parameter to its amount
        sub-parameters and, when an adder is given, to the voices (per-voice parameters to their own
        layer's voices, the others to both layers'). May run many times. Never concurrent with a block. */
    void prepareToPlay (double sampleRate, const VoiceListenerAdder& addToVoicesOfLayer = {});

    /** Drains the change queue: every parameter changed since the last drain gets its per-block update.
        Audio thread, once per sub-block. */
    void processChangedParameters (int numSamples) noexcept;

    /** Parameters changed since the last drain (a snapshot). Any thread. */
    size_t getNumQueuedChanges() const noexcept { return changeQueue.getNumQueued(); }
    /** Queues one parameter; the same as its own markChanged. Any thread. */
    void enqueueChange (ParameterBase& parameter) noexcept;

    /** Seeds the random sources of every cross-modulation LFO, one sequence per parameter and voice
        slot. Message thread, never during a block. */
    void seedRandomSources (std::uint64_t seed) noexcept;

    /** Removes every cross-mod LFO and envelope from the tempo handler; the processor calls it while it is
        destroyed, before the parameter model goes. Message thread. */
    void removeXmodTempoListeners();

    // Value texts that depend on other parameters (any thread that asks for texts).
    juce::String getDelayTimeText (float value) const;
    float getDelayTimeFromText (const juce::String& text) const;
    static juce::String getOsc1FrequencyText (float value);
    static float getOsc1FrequencyFromText (const juce::String& text);
    juce::String getOsc2FrequencyText (float value, int layer) const;
    float getOsc2FrequencyFromText (const juce::String& text, int layer) const;
    juce::String getLfoFrequencyText (float value, int layer) const;

    /** The entry of the 18 LFO sync lengths that a synced LFO rate position selects; the layer LFO uses
        the same function. Pure, any thread. */
    static int getLfoSyncIndex (float value) noexcept;
    float getLfoFrequencyFromText (const juce::String& text, int layer) const;

    static const juce::Colour layerAColour;
    static const juce::Colour layerBColour;

private:
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    juce::AudioProcessorValueTreeState::ParameterLayout createInternalParameterLayout();
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    std::unique_ptr<halvane::ProcessorParameterGroup> addGlobalGroup (const GroupSpec& spec);
    void addLayerGroup (LayerGroups& groups, const GroupSpec& spec);
    void addParameter (const ParameterSpec& spec, halvane::ProcessorParameterGroup& group, int layer);
    void addModulationAmounts (const juce::String& namePrefix, const juce::StringArray& ids,
                               const juce::StringArray& names, LayerGroups& groups);
    std::pair<ValueToText, TextToValue> makeConverters (ValueText text, halvane::ProcessorParameterGroup& group, int layer);

    /** A plain value for converters, 0 when the trees are not built or the id is unknown. */
    float readSibling (const juce::String& id, int layer) const;

    void registerParameters();
    template <typename Function>
    void forEachParameter (Function&& function) const;

    ActiveLayerManager activeLayerManager;
    OffsetEditManager offsetEditManager;
    juce::ValueTree instanceSettings;
    juce::ValueTree userSettings;
    dsp::DawSyncHandler& dawSyncHandler;
    juce::AudioProcessor& processor;
    std::unordered_set<juce::String> layeredIds;
    helpers::InternalProcessor internalProcessor;
    juce::AudioProcessorValueTreeState internalTree;
    juce::AudioProcessorValueTreeState mainTree;
    std::vector<ParameterBase*> registeredParameters;
    ParameterChangeQueue changeQueue;
    ModulationReadout modulationReadout {};
    std::unordered_map<juce::String, int> layerOfParameterId;
    std::atomic<bool> treesBuilt { false };

    JUCE_DECLARE_NON_COPYABLE (Parameters)
};
} // namespace osmira
