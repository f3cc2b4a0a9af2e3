/*
 * Connects one processor to the audio and MIDI devices and moves its state and the device setup to
 * and from the settings. Audio passes from the device manager to CallbackMaxSizeEnforcer, which
 * limits the block length, then to the holder, which may replace the input with silence, and last
 * to the player, which runs the processor. The constructor opens the devices and restores the
 * state before the player gets the processor; the destructor takes the processor away before it
 * stores the device setup. The processor state is not stored on destruction, so savePluginState
 * has to be called earlier.
 */
#include "StandalonePluginHolder.h"

#include "HV_Shared_Lib/utils/SafeXml.h"

// Every format creates its processor through this function (the product defines it).
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace halvane
{
namespace
{
// These names are the link between one run and the next: a renamed key no longer finds what was
// stored under the old one.
const juce::String filterStateKey{"filterState"};
const juce::String audioSetupKey{"audioSetup"};
const juce::String shouldMuteInputKey{"shouldMuteInput"};
} // namespace

StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse, const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& channels)
    : settings (settingsToUse), channelConfiguration (channels)
{
    // Value listeners are called later, from the message loop. Until then muteInput keeps its
    // initial true, so the input starts muted even when the settings say otherwise.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // Comes before the devices are opened, because the channel counts are 0 without a processor.
    createPlugin();

    const bool enableAudioInput = getNumInputChannels() > 0;

    // The devices call the enforcer, not the holder, so the callbacks below only see blocks of a
    // limited length. MIDI input goes straight to the player.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    // The devices may start calling at once, but the player has no processor until startPlaying,
    // so the stored state is set while no audio runs through the processor.
    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, preferredSetupOptions);
    reloadPluginState();
    startPlaying();
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    deletePlugin();
    saveAudioDeviceState();

    // The callbacks are taken off here because members are destroyed in reverse order: the
    // enforcer would otherwise be gone while the device manager still pointed to it.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
    shouldMuteInput.removeListener (this);
}

// Called from the constructor, where this class's own version runs even if a derived class
// overrides it; the same holds for deletePlugin in the destructor.
void StandalonePluginHolder::createPlugin()
{
    // The processor's base class reads this type while it is constructed, so it is set just before
    // and put back right after, lest a processor created later be taken for a standalone one.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    jassert (processor != nullptr);
    processor->disableNonMainBuses();
    // Provisional values, so that the processor has a rate and block size before a device supplies
    // the real ones.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    // The player holds only a plain pointer, so it must give the processor up before the processor
    // is deleted.
    stopPlaying();
    processor = nullptr;
}

void StandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

int StandalonePluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;

    // Only the first layout counts, and it replaces the bus counts entirely: with {0, 2} no inputs
    // are opened, even if the processor has some.
    return channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels() : channelConfiguration.getFirst().numIns;
}

int StandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels() : channelConfiguration.getFirst().numOuts;
}

void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The text is JUCE's own form, with the byte count in front, and is meant to be read back by
    // fromBase64Encoding. This only fills the property set; writing a file is left to its owner.
    settings->setValue (filterStateKey, state.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock state;

    // When the entry is missing or does not decode, the processor keeps the state it was created
    // with.
    if (state.fromBase64Encoding (settings->getValue (filterStateKey)) && state.getSize() > 0)
        processor->setStateInformation (state.getData(), (int)state.getSize());
}

void StandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                                     const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<juce::XmlElement> savedSetup;

    if (settings != nullptr)
    {
        // Not the framework's parser: a stored text could declare entities.
        savedSetup = halvane::SafeXml::parse (settings->getValue (audioSetupKey)).xml;
        // Without a stored choice the input is muted. The change reaches muteInput through
        // valueChanged.
        shouldMuteInput = settings->getBoolValue (shouldMuteInputKey, true);
    }

    // An element of another kind is treated as no setup, and the device manager then opens default
    // devices.
    if (savedSetup != nullptr && !savedSetup->hasTagName ("DEVICESETUP"))
        savedSetup = nullptr;

    const auto inputs = enableAudioInput ? getNumInputChannels() : 0;
    auto outputs = getNumOutputChannels();

    // A MIDI effect gets one output so that the device calls it at all.
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    // Without a usable device the error is not shown: the program runs silent until the user picks one.
    [[maybe_unused]] const auto error =
        deviceManager.initialise (inputs, outputs, savedSetup.get(), true, preferredDefaultDeviceName, preferredSetupOptions);
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // Null when no device was ever chosen explicitly; no setup is then kept.
    const auto setup = deviceManager.createStateXml();
    settings->setValue (audioSetupKey, setup.get());
    settings->setValue (shouldMuteInputKey, (bool)shouldMuteInput.getValue());
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    // Carries the choice from the message thread to the atomic flag that the audio thread reads.
    muteInput = (bool)value.getValue();
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Relaxed order is enough, since the flag guards no other data.
    if (muteInput.load (std::memory_order_relaxed))
    {
        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
        // The silent buffer has one channel for each input active when the device started, so the
        // count must not exceed it. Its length is the announced buffer size, which numSamples
        // stays within because the enforcer has already cut the block.
        numInputChannels = juce::jmin (numInputChannels, emptyBuffer.getNumChannels());
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples,
                                             context);
}

void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Allocated before the device runs, so that the audio callback never has to.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

//==============================================================================
void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // All three are set before the inner callback is told, so they are ready for the first block.
    maximumSize = device->getCurrentBufferSizeSamples();
    inputs.resize ((size_t)device->getActiveInputChannels().countNumberOfSetBits());
    outputs.resize ((size_t)device->getActiveOutputChannels().countNumberOfSetBits());

    inner.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData, int numOutputChannels,
    int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Never more channels than the pointer arrays were sized for on the message thread.
    const auto numInputs = juce::jmin (numInputChannels, (int)inputs.size());
    const auto numOutputs = juce::jmin (numOutputChannels, (int)outputs.size());

    // A device announcing no buffer size had everything prepared for blocks of nothing: it plays silence.
    if (maximumSize <= 0)
    {
        // Clears every channel the device passed, not only the first numOutputs. Returning here
        // also keeps the loop below from running with a step of 0, which would never end.
        for (int channel = 0; channel < numOutputChannels; ++channel)
            if (outputChannelData[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);

        return;
    }

    // Example: with an announced size of 512, a block of 1200 samples is passed on as 512, 512 and
    // 176.
    for (int position = 0; position < numSamples; position += maximumSize)
    {
        const auto length = juce::jmin (maximumSize, numSamples - position);

        // A null channel pointer stays null, as adding the position to it would make it look like
        // a valid one.
        for (int channel = 0; channel < numInputs; ++channel)
            inputs[(size_t)channel] = inputChannelData[channel] != nullptr ? inputChannelData[channel] + position : nullptr;

        for (int channel = 0; channel < numOutputs; ++channel)
            outputs[(size_t)channel] = outputChannelData[channel] != nullptr ? outputChannelData[channel] + position : nullptr;

        inner.audioDeviceIOCallbackWithContext (inputs.data(), numInputs, outputs.data(), numOutputs, length, context);
    }
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}
} // namespace halvane
