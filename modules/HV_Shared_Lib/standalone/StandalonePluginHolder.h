#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <vector>

namespace halvane
{
/** Runs the one processor of the standalone program on the computer's audio and MIDI devices.

    It creates the processor through createPluginFilter, opens the devices from the settings
    ("audioSetup", "shouldMuteInput"), plays the processor through an AudioProcessorPlayer and
    stores the processor state ("filterState") on request. Everything here runs on the message
    thread except the audio callbacks, which run on the device's audio thread and read only the
    atomic muteInput of the holder itself.

    The settings dialog reaches the public members through the main window's getPluginHolder. */
class StandalonePluginHolder : private juce::AudioIODeviceCallback, private juce::Value::Listener
{
public:
    /** A preferred channel layout. */
    struct PluginInOuts
    {
        juce::int16 numIns, numOuts;
    };

    /** The settings are not owned and may be null (nothing is then read or stored). */
    explicit StandalonePluginHolder (juce::PropertySet* settingsToUse, const juce::String& preferredDefaultDeviceName = {},
                                     const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                     const juce::Array<PluginInOuts>& channels = {});
    ~StandalonePluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void startPlaying();
    void stopPlaying();

    /** Stores the processor's state, Base64-encoded, under "filterState". */
    void savePluginState();

    /** Stores the device setup under "audioSetup" and the input-mute choice under "shouldMuteInput". */
    void saveAudioDeviceState();

    /** Hands a stored "filterState" that decodes to a non-empty block to the processor. */
    void reloadPluginState();

    /** The channel counts the devices are opened with: the first preferred layout's, else the
        processor's main buses'. */
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    juce::PropertySet* settings = nullptr;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;

    /** True when the processor has audio inputs and outputs, so a microphone could hear the speakers. */
    bool processorHasPotentialFeedbackLoop = false;
    std::atomic<bool> muteInput{true};
    juce::Value shouldMuteInput;
    /** Set once the editor has told the player that no audio output is open, so it says so once. */
    bool noAudioOutputReported = false;
    juce::AudioBuffer<float> emptyBuffer;

private:
    /** Cuts device blocks longer than the announced buffer size into pieces no longer than it, for
        devices that deliver more samples per callback than they announced. A device announcing no
        buffer size gets silence, as the processor was prepared for blocks of nothing. Audio thread. */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& innerCallback) : inner (innerCallback) {}

        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceStopped() override;

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
    };

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void valueChanged (juce::Value& value) override;

    void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                 const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    CallbackMaxSizeEnforcer maxSizeEnforcer{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};
} // namespace halvane
