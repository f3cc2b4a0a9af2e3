#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

#include "parameters/Identifiers.h"
#include "parameters/ParameterBase.h"
#include "parameters/XmoddedParameterBase.h"
#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/ptb/InterruptedChangeRecovery.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/SafeXml.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"
#include "processor/HostStateReader.h"
#include "processor/SettingsTree.h"
#include "utils/DataFolders.h"
#include "utils/TemporaryFileFolders.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const juce::Identifier stateType { "state" };

/** "A, B, C", or the first few and how many more, so a notice stays readable. */
juce::String listNames (const juce::StringArray& names)
{
    constexpr int maxNamesShown = 12;
    juce::StringArray shown;

    // A name taken from a damaged file may be of any length.
    constexpr int maxNameLength = 48;

    for (int i = 0; i < juce::jmin (names.size(), maxNamesShown); ++i)
        shown.add (names[i].length() > maxNameLength ? names[i].substring (0, maxNameLength) + "..." : names[i]);

    auto text = shown.joinIntoString (", ");

    if (names.size() > maxNamesShown)
        text << " and " << (names.size() - maxNamesShown) << " more";

    return text;
}

/** What a load left out because the instrument cannot use it, in one sentence about `what`. */
juce::String describeUnusedParts (const halvane::ptb::PatchManager::LoadReport& report, const juce::String& what)
{
    juce::StringArray parts;

    if (! report.unusedParts.isEmpty())
        parts.add (listNames (report.unusedParts));

    if (! report.unknownIds.isEmpty())
        parts.add ("values under ids that name no parameter (" + listNames (report.unknownIds) + ")");

    return what + " holds what Osmira cannot use, and it was left out (the values it would have set keep what they were): "
           + parts.joinIntoString ("; ") + ".";
}

/** What a load cut from the texts of `what`, in one sentence. */
juce::String describeCutTexts (const halvane::ptb::PatchManager::LoadReport& report, const juce::String& what)
{
    return what + " holds more text than Osmira keeps, and it was cut: " + listNames (report.cutTexts) + ".";
}

/** Characters that reading replaced, in one sentence about `what`. */
juce::String describeReplacedCharacters (int count, const juce::String& what)
{
    return what + " holds " + (count == 1 ? juce::String ("a character") : juce::String (count) + " characters")
           + " that XML does not allow (control characters, surrogates or codes past U+10FFFF); "
           + (count == 1 ? "it reads" : "they read") + " as U+FFFD, the replacement character.";
}

juce::File getPropsFileLocation()
{
    return osmira::getDataFolders().getUserDataFolder().getChildFile ("props.halvane");
}
} // namespace

const float PluginProcessor::outputGainFactor = std::pow (10.0f, 0.2f);

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      propsFile (getPropsFileLocation())
{
    // What the library found while it was built (a damaged library file) waits here for an editor.
    patchManager.setProblemHandler ([this] (const juce::String& title, const juce::String& message) { userNotices.post (title, message); });

    // Before every listing of the patch folders, a start's first one included: what a crash or a
    // kill left half done (a collection rename or deletion, a write, a move to the trash) is
    // finished or cleared, so no listing shows it.
    if (auto* library = patchManager.getLibrary())
    {
        const auto& directories = patchManager.getDirectoryList();
        auto recovery = std::make_shared<halvane::ptb::InterruptedChangeRecovery> (
            *library, halvane::ptb::InterruptedChangeRecovery::Folders { osmira::getTemporaryFileFolders (directories), directories },
            [this] (const juce::String& title, const juce::String& message) { userNotices.post (title, message); });
        patchManager.setRecoveryTask ([recovery] (halvane::BackgroundJob* job) { recovery->run (job); });
    }

    if (wrapperType != wrapperType_AAX)
        patchManager.loadAlphaPatch();

    loadUserProperties();
    instanceSettings.setProperty (osmira::InstanceSettings::enableMpe,
                                  (bool) userSettings.getProperty (osmira::UserSettings::enableMpeByDefault));

    tuningProvider.addListener (this);
    masterGain.setGainLinear (0.0f);
    masterGain.setRampDurationSeconds (masterGainRampSeconds);
    // The output runs one sub-block behind the input; hosts compensate for it.
    setLatencySamples (SubBlockGrid::latency);
    masterVolume = dynamic_cast<const osmira::ParameterBase*> (parameters.getParameter (osmira::ids::MasterVolume));
    activeMidiChannel.referTo (userSettings.getTree(), osmira::UserSettings::activeMidiChannel, nullptr, 0);
    layerRouter = createLayerRouter();
    patchManager.addListener (this);
    patchManager.addListener (&synthA);
    patchManager.addListener (&synthB);
    updateProgramName();

    // Tests and offline renders ask for repeatable randomness through the environment.
    if (const auto seed = parseRandomSeed (juce::SystemStats::getEnvironmentVariable (seedVariable, {})))
        setRandomSeed (*seed);

    // Built: the message thread may run this instance's updates from now on.
    Scope::release();
}

std::unique_ptr<osmira::midi::LayerRouter> PluginProcessor::createLayerRouter()
{
    auto global = [this] (const juce::String& id) -> juce::RangedAudioParameter&
    {
        auto* parameter = parameters.getParameter (id);
        jassert (parameter != nullptr); // the layout always has the router's global parameters
        return *parameter;
    };

    const osmira::midi::LayerRouter::Bindings bindings { global (osmira::ids::LayerMode), global (osmira::ids::KeyboardSplitNote),
                                                        global (osmira::ids::GlobalHold), global (osmira::ids::ModWheel),
                                                        global (osmira::ids::PitchBend) };

    // Layer A's MPE instrument decides who owns pitch bend (both layers share the MPE setting).
    return std::make_unique<osmira::midi::LayerRouter> (bindings, synthA.getMpeInstrument());
}

PluginProcessor::~PluginProcessor()
{
    // Held until the last base is gone: no update, timer or listener of this instance runs on the
    // message thread while its parts are taken down.
    Scope::acquire();

    parameters.removeXmodTempoListeners();
    tuningProvider.removeListener (this);
    saveUserProperties();
    patchManager.removeListener (&synthB);
    patchManager.removeListener (&synthA);
    patchManager.removeListener (this);
}

std::optional<std::uint64_t> PluginProcessor::parseRandomSeed (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto isHex = trimmed.startsWithIgnoreCase ("0x");
    const auto digits = isHex ? trimmed.substring (2) : trimmed;

    if (digits.isEmpty() || digits.length() > (isHex ? 16 : 20) || ! digits.containsOnly (isHex ? "0123456789abcdefABCDEF" : "0123456789"))
        return std::nullopt;

    std::uint64_t value = 0;
    for (const auto c : digits)
    {
        const auto digit = (std::uint64_t) juce::CharacterFunctions::getHexDigitValue (c);
        const auto base = isHex ? 16u : 10u;
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / base)
            return std::nullopt; // more than 64 bits
        value = value * base + digit;
    }
    return value;
}

void PluginProcessor::setRandomSeed (std::uint64_t seed)
{
    using halvane::RandomSource;
    synthA.seedRandomSources (RandomSource::deriveSeed (seed, 1));
    synthB.seedRandomSources (RandomSource::deriveSeed (seed, 2));
    parameters.seedRandomSources (RandomSource::deriveSeed (seed, 3));
}

void PluginProcessor::patchValuesReplaced (const halvane::ptb::PatchManager::LoadReport& report)
{
    // A host restore says everything it could not read in one notice of its own.
    if (restoringState)
        return;

    // A name may be as long as a file allows: shortened as the lists of names are.
    const auto name = report.patchName.isNotEmpty() ? "\"" + listNames ({ report.patchName }) + "\"" : juce::String ("loaded");
    juce::StringArray lines;

    if (report.hasReplacedValues())
        lines.add ("Some values of the patch " + name + " could not be read (not a number, or infinite) and were set to their defaults: "
                   + listNames (report.replacedValues) + ".");

    if (! report.unknownIds.isEmpty() || ! report.unusedParts.isEmpty())
        lines.add (describeUnusedParts (report, "The patch " + name));

    if (! report.cutTexts.isEmpty())
        lines.add (describeCutTexts (report, "The patch " + name));

    if (report.replacedCharacters > 0)
        lines.add (describeReplacedCharacters (report.replacedCharacters, "The patch " + name));

    userNotices.post ("WARNING", lines.joinIntoString ("\n"));
}

void PluginProcessor::patchLoadFinished()
{
    if (! patchManager.isSavingPatch())
        osmira::setSoloedLayer (instanceSettings.getTree(), 0);

    updateProgramName();
}

void PluginProcessor::updateProgramName()
{
    auto name = patchManager.getCurrentPatchName();

    if (name.isEmpty())
        name = "Init";

    const juce::SpinLock::ScopedLockType lock (programNameLock);
    programName = name;
}

const juce::String PluginProcessor::getName() const
{
    return "Osmira";
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The layers, effects and parameters are rebuilt while no update of the message thread can
    // reach them halfway.
    const halvane::MessageThreadAccess::Scope access;

    blockSize = juce::jmax (0, maximumBlockSize);
    subBlockSize = juce::jmin (blockSize, maxSubBlockSize);

    const auto fs = (float) sampleRate;
    referenceTone.prepare (fs);

    // Room for dense MIDI; a host that exceeds its announced block size still works, it may only
    // make the buffer grow once.
    blockMidi.ensureSize ((size_t) juce::jmax (blockSize, maxSubBlockSize) * 64);
    layerMidiA.ensureSize ((size_t) osmira::synth::Synth::getRequiredMidiBufferBytes (maxSubBlockSize));
    layerMidiB.ensureSize ((size_t) osmira::synth::Synth::getRequiredMidiBufferBytes (maxSubBlockSize));

    // The grid renders sub-blocks of 32 samples whatever block size the host announced, so the layers
    // are prepared for 32 even when the host promised less.
    const auto numChannels = juce::jmax (0, getTotalNumOutputChannels());
    grid.prepare (numChannels, blockSize);
    const juce::dsp::ProcessSpec spec { (double) fs, (juce::uint32) maxSubBlockSize, (juce::uint32) numChannels };
    synthA.prepareToPlay (spec);
    synthB.prepareToPlay (spec);

    // After the layers exist: every parameter learns the rate, and each cross-modulated one joins the
    // voices it follows (its own layer's, or both layers').
    parameters.prepareToPlay (sampleRate, [this] (int layer, osmira::XmoddedParameterBase& listener)
    {
        auto& synth = layer == osmira::Enums::layerB ? synthB : synthA;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<osmira::synth::Voice*> (synth.getVoice (i)))
                voice->addListener (&listener);
    });

    if (fs > 0.0f)
        masterGain.prepare (spec);
}

void PluginProcessor::releaseResources()
{
}

void PluginProcessor::filterIncomingMidi (const juce::MidiBuffer& hostMidi)
{
    blockMidi.clear();

    const int channel = isStandalone() ? activeMidiChannel.get().get() : 0;

    if (channel != lastActiveMidiChannel)
    {
        synthA.allNotesOff (lastActiveMidiChannel, false);
        synthB.allNotesOff (lastActiveMidiChannel, false);
        lastActiveMidiChannel = channel;
    }

    for (const auto metadata : hostMidi)
    {
        if (channel >= 1 && channel <= 16)
        {
            const auto* data = metadata.data;

            if (metadata.numBytes < 1 || data[0] >= 0xf0 || (data[0] & 0x0f) + 1 != channel)
                continue;
        }

        blockMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

void PluginProcessor::handleControllerMessages (const juce::MidiBuffer& midi) noexcept
{
    ccManager.processMidi (midi);

    // While learning, moving a controller only picks it; it changes no parameter.
    for (const auto metadata : midi)
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0xb0 && ! ccManager.isLearning())
            ccManager.handleControllerMessage ((metadata.data[0] & 0x0f) + 1, metadata.data[1], metadata.data[2]);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& hostMidi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    dawSyncHandler.processPlayHead (getPlayHead());
    tuningProvider.deliverPendingChange();

    filterIncomingMidi (hostMidi);
    keyboardState.processNextMidiBuffer (blockMidi, 0, numSamples, true);
    patchManager.processAuditionMidi (blockMidi, numSamples, getSampleRate());
    buffer.setNotClear();

    // Without inputs every channel starts cleared: while the layers add nothing it stays exactly
    // silent, and a gain that does not glide would only multiply zeros.
    const auto startsSilent = getTotalNumInputChannels() == 0 && buffer.getNumChannels() <= getTotalNumOutputChannels();
    const auto gridSilent = grid.process (buffer, blockMidi, *this);

    if (numSamples > 0)
    {
        if (! (startsSilent && gridSilent))
            buffer.applyGain (outputGain);
        juce::dsp::AudioBlock<float> wholeBlock (buffer);
        referenceTone.process (wholeBlock);
    }

    hostMidi.clear();
}

bool PluginProcessor::renderSubBlock (juce::AudioBuffer<float>& destination, int destinationStart, const juce::MidiBuffer& midi,
                                      int inputStart)
{
    constexpr int n = maxSubBlockSize;

    synthA.applyMpeSetting();
    synthB.applyMpeSetting();

    // The router splits the sub-block by layer mode and moves the wheels in this same sub-block.
    handleControllerMessages (midi);
    layerRouter->processMidi (midi, layerMidiA, layerMidiB);

    if (auto* observer = subBlockObserver.load())
        observer->subBlockStarting (inputStart, n, layerMidiA, layerMidiB);

    parameters.processChangedParameters (n);

    const auto added = osmira::synth::Synth::processLayers (synthA, layerMidiA, synthB, layerMidiB, destination, destinationStart, n);

    masterGain.setGainLinear (masterVolume != nullptr ? osmira::Parameters::getModulatedValue (*masterVolume) : 1.0f);
    if (added || masterGain.isSmoothing())
    {
        juce::dsp::AudioBlock<float> block (destination);
        auto subBlock = block.getSubBlock ((size_t) destinationStart, (size_t) n);
        masterGain.process (juce::dsp::ProcessContextReplacing<float> (subBlock));
    }

    return added;
}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return true; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

bool PluginProcessor::hasEditor() const { return true; }

// One program: the current patch, named after it.
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}

const juce::String PluginProcessor::getProgramName (int index)
{
    if (index != 0)
        return {};

    const juce::SpinLock::ScopedLockType lock (programNameLock);
    return programName;
}
void PluginProcessor::changeProgramName (int, const juce::String&) {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
void PluginProcessor::loadUserProperties()
{
    const auto [props, problem, keptAs] = propsFile.readOrSetAside();

    if (problem.isNotEmpty())
        userNotices.post ("WARNING", "Your settings file " + propsFile.getFile().getFullPathName() + " could not be read (" + problem
                                         + "), so the MIDI controller mappings, the patch folder list, the program-change slots, "
                                           "the browser preferences and the editor settings start from their defaults. "
                                         + (keptAs != juce::File() ? "The unreadable file is kept as " + keptAs.getFullPathName() + "."
                                                                   : juce::String ("The file was left where it is.")));

    if (halvane::UnusableFile::isMarkedReadOnly (propsFile.getFile()))
        reportPropsWriteFailure ("it is marked read-only");

    osmira::copyTreeProperties (userSettings.getTree(), props);
    userSettings.validate();

    if (const auto map = props.getChildWithName (halvane::MidiCCManager::mapType); map.isValid())
        ccManager.replaceMappingTree (map);
}

juce::ValueTree PluginProcessor::createPropsTree()
{
    juce::ValueTree props (osmira::PropsFile::propsType);
    props.appendChild (userSettings.getTree().createCopy(), nullptr);
    props.appendChild (patchManager.getGuiProperties()->createCopy(), nullptr);
    props.appendChild (ccManager.getMappingTree().createCopy(), nullptr);
    return props;
}

juce::Result PluginProcessor::saveUserProperties()
{
    auto props = createPropsTree();

    // Hosts may ask for the state often; an unchanged file is not rewritten.
    if (lastWrittenProps.isValid() && props.isEquivalentTo (lastWrittenProps) && propsFile.getFile().existsAsFile())
        return juce::Result::ok();

    const auto result = propsFile.write (props);

    if (result.wasOk())
        lastWrittenProps = props;
    else
        reportPropsWriteFailure (result.getErrorMessage());

    return result;
}

void PluginProcessor::reportPropsWriteFailure (const juce::String& reason)
{
    // Hosts save often: the user hears of it once per instance.
    if (! halvane::MessageThreadAccess::isHeldByThisThread() || std::exchange (propsWriteFailureReported, true))
        return;

    userNotices.post ("ERROR", "Your settings cannot be saved to " + propsFile.getFile().getFullPathName() + " (" + reason
                                   + "). MIDI controller mappings, patch folders, program-change slots and browser preferences "
                                     "changed now are lost when this instance closes.");
}

juce::ValueTree PluginProcessor::createStateTree()
{
    juce::ValueTree state (stateType);

    // The provider holds the latest frequency even when no block has delivered it yet. The live tree
    // belongs to the message thread; other threads only write the copy.
    const auto tuning = (double) tuningProvider.getState().frequency;

    if (halvane::MessageThreadAccess::isHeldByThisThread())
        instanceSettings.setProperty (osmira::InstanceSettings::referenceToneTuning, tuning);

    patchManager.createCurrentPatchTree (state);

    // The state always starts with a metadata child, also before any patch was loaded.
    if (! state.getChildWithName (halvane::ptb::ids::metadata).isValid())
    {
        auto metadata = halvane::ptb::PatchFile::createMetadataTree (patchManager.getInstrumentIdentity());
        metadata.setProperty (halvane::ptb::ids::path, juce::String(), nullptr);
        state.addChild (metadata, 0, nullptr);
    }

    auto settingsCopy = instanceSettings.getTree().createCopy();
    settingsCopy.setProperty (osmira::InstanceSettings::referenceToneTuning, tuning, nullptr);
    state.appendChild (settingsCopy, nullptr);
    state.appendChild (dawSyncHandler.getState(), nullptr);
    return state;
}

bool PluginProcessor::restoreStateTree (const juce::ValueTree& state)
{
    return restoreStateTree (state, false, {}, {}, 0);
}

bool PluginProcessor::restoreStateTree (const juce::ValueTree& state, bool damaged, const juce::StringArray& lostParameters,
                                        const juce::StringArray& lostParts, int replacedCharacters)
{
    if (! state.hasType (stateType))
        return false;

    auto patch = state.createCopy();

    {
        const juce::ScopedValueSetter<bool> restoring (restoringState, true);

        // The restored reverb values win over the preset that the restored preset choice would apply.
        synthA.getEffects().setReverbLoading (true);
        synthB.getEffects().setReverbLoading (true);
        // A host state loads exactly as saved; the restored locks apply afterwards.
        parameterLocks.suspend();
        patchManager.loadPatch (patch);

        osmira::copyTreeProperties (instanceSettings.getTree(), state);
        instanceSettings.validate ([this] (const juce::String& id) { return parameters.isXmoddedParameter (id); });
        parameterLocks.resume();
        synthA.getEffects().setReverbLoading (false);
        synthB.getEffects().setReverbLoading (false);
        dawSyncHandler.setState (state);
    }

    tuningProvider.setTuning ((float) (double) instanceSettings.getProperty (osmira::InstanceSettings::referenceToneTuning));

    // A restored state starts the edit history afresh: hosts keep their own, and restores made one
    // after the other must not pile up in it.
    undoManager.clearUndoHistory();

    reportRestoreProblems (state, damaged, lostParameters, lostParts, replacedCharacters);
    return true;
}

void PluginProcessor::reportRestoreProblems (const juce::ValueTree& state, bool damaged, juce::StringArray lostParameters,
                                             const juce::StringArray& lostParts, int replacedCharacters)
{
    const auto& report = patchManager.getLastLoadReport();

    // An intact text whose ids no longer name parameters or layers was damaged all the same (a
    // flipped letter or digit).
    if (! damaged && (! report.unknownIds.isEmpty() || ! report.unusedParts.isEmpty()))
    {
        damaged = true;
        lostParameters = osmira::HostStateReader (parameters).findMissingParameters (state);
    }

    if (! damaged && ! report.hasReplacedValues() && report.cutTexts.isEmpty() && replacedCharacters == 0)
        return;

    juce::String text;

    if (damaged)
        text << "The saved state of this instance was damaged. Osmira restored every part it could read.";

    if (report.hasReplacedValues())
        text << (text.isEmpty() ? "" : "\n") << "These values were not numbers (or were infinite) and are at their defaults: "
             << listNames (report.replacedValues) << ".";

    if (! lostParameters.isEmpty())
        text << "\nThese values could not be read and keep what they were before: " << listNames (lostParameters) << ".";

    if (! lostParts.isEmpty())
        text << "\nAlso lost: " << lostParts.joinIntoString (", ") << ".";

    if (! report.unusedParts.isEmpty())
        text << "\nLeft out: " << listNames (report.unusedParts) << ".";

    if (! report.cutTexts.isEmpty())
        text << (text.isEmpty() ? "" : "\n") << describeCutTexts (report, "The saved state of this instance");

    if (replacedCharacters > 0)
        text << (text.isEmpty() ? "" : "\n") << describeReplacedCharacters (replacedCharacters, "The saved state of this instance");

    userNotices.post ("WARNING", text);
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    halvane::MessageThreadAccess::callOnMessageThread ([this, &destData]
    {
        saveUserProperties();

        // Whatever the trees hold (a name typed or pasted with a control character), hosts get XML
        // that every reader accepts.
        if (const auto xml = createStateTree().createXml(); xml != nullptr && halvane::SafeXml::prepareForWriting (*xml).rootWritable)
            copyXmlToBinary (*xml, destData);
    });
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (isStandalone() || data == nullptr || sizeInBytes <= 0)
        return;

    // The state decides the voice mode and unison: a move of either that waits for its answer is
    // dropped, or the answer could land after the restore. Dropped again where the restore runs, for
    // a move made meanwhile: the message thread then answers nothing from before the restore.
    const auto forgetVoiceModeMoves = [this]
    {
        synthA.forgetVoiceModeMoves();
        synthB.forgetVoiceModeMoves();
    };
    forgetVoiceModeMoves();

    // Read (and, when damaged, recovered) on the host's thread; applied where the trees live.
    const auto read = osmira::HostStateReader (parameters).read (data, (size_t) sizeInBytes);

    halvane::MessageThreadAccess::callOnMessageThread ([this, &read, &forgetVoiceModeMoves]
    {
        forgetVoiceModeMoves();

        if (read.state.isValid())
            restoreStateTree (read.state, read.damaged, read.lostParameters, read.lostParts, read.replacedCharacters);
        else if (read.declaresEntities)
            userNotices.post ("WARNING", "The saved state of this instance declares entities or an external document type, which "
                                         "Osmira never reads. Osmira keeps the sound it had.");
        else if (read.damaged)
            userNotices.post ("WARNING", "The saved state of this instance was damaged beyond reading. Osmira keeps the sound it had.");
    });
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
