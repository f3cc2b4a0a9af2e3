#pragma once

#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "HV_Shared_Lib/midi/MidiKeyboardState.h"
#include "HV_Shared_Lib/utils/AtomicWrapper.h"
#include "HV_Shared_Lib/utils/MessageThreadAccess.h"
#include "HV_Shared_Lib/utils/UserNotices.h"
#include "HV_Shared_Lib/utils/UserNoticesSource.h"
#include "dsp/DawSyncHandler.h"
#include "dsp/ReferenceTone.h"
#include "midi/LayerRouter.h"
#include "midi/MidiCCManager.h"
#include "parameters/Parameters.h"
#include "patches/PatchManager.h"
#include "processor/GlobalTuningProvider.h"
#include "processor/InstanceSettings.h"
#include "processor/ParameterLocks.h"
#include "processor/PropsFile.h"
#include "processor/SubBlockGrid.h"
#include "processor/UserSettings.h"
#include "synth/Synth.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <optional>

/** The one audio processor of an instance; every deliverable creates it through createPluginFilter.
    It owns the settings trees, the tuning reference and both synth layers, renders in sub-blocks of
    32 samples on a grid of its own (SubBlockGrid: the output runs one sub-block behind, reported to
    the host as latency, and sounds the same whatever lengths the host's blocks have), and saves and
    restores the host state.

    Threads. The value trees (parameter trees, settings trees, current patch), their listeners, the
    undo manager, the asynchronous updaters and the timers belong to the message thread: the plug-in's
    own message thread, which a host may share (a VST3 host once it has attached its run loop, a VST2
    host while an editor is open). Host calls reach that state as follows:
    - constructor, destructor and prepareToPlay, on any thread: run whole (for the first two members
      and bases included) while the message thread is parked between two messages
      (halvane::MessageThreadAccess::Scope), so no asynchronous update, timer or listener of this
      instance runs meanwhile, listeners are bound and removed while their trees exist, and nothing
      pending outlives what it refers to;
    - setStateInformation and getStateInformation, on any thread: handed to the message thread while
      the host thread waits (halvane::MessageThreadAccess::callOnMessageThread), so a restore
      behaves exactly as one made on the message thread; a restore drops the voice-mode link's
      answers that are not made or not told to the host yet, so none from before it follows it;
    - the program calls, any thread: one program, named from a copy of the current patch's name;
    - parameter setters, any thread: the parameters hold atomics and a lock-free change queue;
      notifications reach trees and links only through asynchronous updaters on the message thread,
      or at once when the setter runs there. What the voice-mode link changes in answer reaches the
      host as an edit of the instrument's own, made on the message thread outside the host's call
      (format wrappers pass on no edit made inside it), whichever thread the host called from;
    - processBlock, audio thread: atomics and lock-free queues only; never trees, locks or waits;
    - prepareToPlay and releaseResources: never concurrent with processBlock.
    A thread that is the message thread, holds the framework's message manager lock or already runs
    inside such an access does its work at once, so a host that calls in from its message thread, or
    while holding that lock, never waits for itself. A message thread that does not answer within
    the time-out is taken as blocked by the calling host; the work then runs on the host's thread. */
class PluginProcessor : private halvane::MessageThreadAccess::Scope, // first base: held while constructed and destroyed
                        public juce::AudioProcessor,
                        public GlobalTuningProvider::Listener,
                        public osmira::PatchManager::Listener,
                        private SubBlockGrid::Renderer,
                        public halvane::UserNoticesSource
{
public:
    /** The number of samples the engine renders in one go. */
    static constexpr int maxSubBlockSize = SubBlockGrid::size;

    /** Fixed gain after the master volume: 10^0.2, about +4 dB. */
    static const float outputGainFactor;

    /** Ramp time of the master volume, seconds. */
    static constexpr double masterGainRampSeconds = 0.05;

    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Accessors for the editor and the browsers (message thread).
    osmira::Parameters& getParameters() noexcept { return parameters; }
    osmira::PatchManager& getPatchManager() noexcept { return patchManager; }
    osmira::ParameterLocks& getParameterLocks() noexcept { return parameterLocks; }

    /** A finished patch load (or host restore) ends any layer solo, unless a patch is being saved.
        Message thread. */
    void patchLoadFinished() override;
    /** A patch held values that are no numbers, parts the instrument cannot use or texts longer than
        it keeps: the user is told what was replaced, left out or cut (a host restore tells it in its
        own notice). Message thread. */
    void patchValuesReplaced (const halvane::ptb::PatchManager::LoadReport& report) override;
    osmira::InstanceSettings& getInstanceSettings() noexcept { return instanceSettings; }
    osmira::UserSettings& getUserSettings() noexcept { return userSettings; }
    GlobalTuningProvider& getGlobalTuningProvider() noexcept { return tuningProvider; }
    osmira::dsp::DawSyncHandler& getDawSyncHandler() noexcept { return dawSyncHandler; }
    halvane::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    halvane::MidiCCManager& getMidiCCManager() noexcept { return ccManager; }
    osmira::dsp::ReferenceTone& getReferenceTone() noexcept { return referenceTone; }
    osmira::synth::Synth& getSynth (osmira::Enums::Layer layer) noexcept { return layer == osmira::Enums::layerB ? synthB : synthA; }
    const osmira::PropsFile& getPropsFile() const noexcept { return propsFile; }
    /** Problems found away from the editor that the user must be told about; the editor shows them
        once it is on screen. Message thread. */
    halvane::UserNotices& getUserNotices() noexcept override { return userNotices; }

    /** The environment variable that seeds an instance when it is created (see setRandomSeed). */
    static constexpr const char* seedVariable = "OSMIRA_SEED";

    /** A seed as given on a command line or in OSMIRA_SEED: a whole number from 0 to 2^64 - 1,
        decimal or hexadecimal with 0x; nothing for anything else. */
    static std::optional<std::uint64_t> parseRandomSeed (const juce::String& text);

    /** Seeds every random source of the engine (noise, start phases, random pan, wheel noise,
        arpeggiator, cross-modulation LFOs): the same seed and the same input give the same output,
        sample for sample, whatever block lengths the host sends. Without a seed (and without
        OSMIRA_SEED when the instance was created), every instance draws fresh randomness. The start
        phases are drawn at each prepareToPlay, so seed before preparing. Message thread, never
        during a block. */
    void setRandomSeed (std::uint64_t seed);

    /** Writes the props file (user settings, browser properties, controller map). Message thread. */
    juce::Result saveUserProperties();

    /** The host state tree "state" as the two state methods write and read it. Message thread.
        A restore that found values it could not use says so once, in a user notice. */
    juce::ValueTree createStateTree();
    bool restoreStateTree (const juce::ValueTree& state);

    /** Block steps of their own (audio thread). */
    void filterIncomingMidi (const juce::MidiBuffer& hostMidi);
    void handleControllerMessages (const juce::MidiBuffer& midi) noexcept;
    const juce::MidiBuffer& getBlockMidi() const noexcept { return blockMidi; }

    int getBlockSize() const noexcept { return blockSize; }
    int getSubBlockSize() const noexcept { return subBlockSize; }

    /** Sees each sub-block just before the layers render it: for tests and measurement tools. Set it
        on the message thread while no block is being processed; it runs on the audio thread. */
    struct SubBlockObserver
    {
        virtual ~SubBlockObserver() = default;
        /** startSample is where the sub-block starts on the current host block's input time line, so
            startSample + an event's position is the event's position in the host's block (negative for
            a sub-block that began in an earlier block). */
        virtual void subBlockStarting (int startSample, int numSamples, const juce::MidiBuffer& layerMidiA,
                                       const juce::MidiBuffer& layerMidiB) = 0;
    };
    void setSubBlockObserver (SubBlockObserver* observer) noexcept { subBlockObserver.store (observer); }

private:
    std::unique_ptr<osmira::midi::LayerRouter> createLayerRouter();
    juce::ValueTree createPropsTree();
    void loadUserProperties();
    void reportPropsWriteFailure (const juce::String& reason);
    void updateProgramName();
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }
    bool renderSubBlock (juce::AudioBuffer<float>& destination, int destinationStart, const juce::MidiBuffer& midi,
                         int inputStart) override;
    /** Restores a state read from a block; `damaged` with what the reader could not recover, and the
        characters XML does not allow that it read as U+FFFD. */
    bool restoreStateTree (const juce::ValueTree& state, bool damaged, const juce::StringArray& lostParameters,
                           const juce::StringArray& lostParts, int replacedCharacters);
    void reportRestoreProblems (const juce::ValueTree& state, bool damaged, juce::StringArray lostParameters,
                                const juce::StringArray& lostParts, int replacedCharacters);

    // First, so everything built after it may post what it found while it was built.
    halvane::UserNotices userNotices;
    osmira::dsp::DawSyncHandler dawSyncHandler;
    osmira::InstanceSettings instanceSettings;
    osmira::UserSettings userSettings;
    juce::UndoManager undoManager;
    osmira::Parameters parameters { *this, instanceSettings.getTree(), userSettings.getTree(), &undoManager, dawSyncHandler };
    osmira::PatchManager patchManager { parameters };
    // The stored locks hold with or without an editor.
    osmira::ParameterLocks parameterLocks { parameters, instanceSettings.getTree() };
    halvane::MidiKeyboardState keyboardState;
    osmira::midi::MidiCCManager ccManager { parameters, parameters.getValueTreeState() };
    GlobalTuningProvider tuningProvider;
    osmira::dsp::ReferenceTone referenceTone { tuningProvider };
    juce::MidiBuffer layerMidiA, layerMidiB;
    osmira::synth::Synth synthA { parameters, instanceSettings.getTree(), userSettings.getTree(), osmira::Enums::layerA, tuningProvider, dawSyncHandler };
    osmira::synth::Synth synthB { parameters, instanceSettings.getTree(), userSettings.getTree(), osmira::Enums::layerB, tuningProvider, dawSyncHandler };
    std::unique_ptr<osmira::midi::LayerRouter> layerRouter;
    juce::dsp::Gain<float> masterGain;
    const osmira::ParameterBase* masterVolume = nullptr; // found once; read per sub-block
    juce::CachedValue<halvane::AtomicWrapper<int>> activeMidiChannel;
    int lastActiveMidiChannel = 0;
    int blockSize = 0;
    int subBlockSize = 0;
    juce::MidiBuffer blockMidi;
    SubBlockGrid grid;
    const float outputGain = outputGainFactor;

    osmira::PropsFile propsFile;
    juce::ValueTree lastWrittenProps;
    bool propsWriteFailureReported = false;
    juce::SpinLock programNameLock;
    juce::String programName; // the current patch's name, for hosts asking on any thread
    std::atomic<SubBlockObserver*> subBlockObserver { nullptr };
    bool restoringState = false; // message thread: a host restore reports its replaced values itself

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
