/*
 * Lets a test decide when audio is processed, with no hardware or audio thread involved.
 * useFakeDevice() registers the type with a device manager, which creates and opens the device and
 * starts it with its own callback. From then on render() calls that callback directly with silent
 * input and hands back what it wrote. The announced buffer size passes through the type to the
 * device and is only reported, so render() may use another length.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace osmira::testing
{
/** An audio device the test drives by hand: each render call is one device callback of any length,
    on the calling thread. It announces a fixed buffer size, and offers two inputs and two outputs. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, int announcedBufferSize)
        : juce::AudioIODevice (name, "Fake"), bufferSize (announcedBufferSize)
    {
    }

    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {bufferSize}; }
    int getDefaultBufferSize() override { return bufferSize; }

    // The requested rate and buffer size are ignored; the getters keep reporting 48000 Hz and the
    // announced size.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        activeInputs = inputs;
        // Drops channels beyond the two on offer: with bits 0 to 3 requested, the highest bit is
        // 3, so four bits from bit 2 are cleared and 0 and 1 remain. An empty set has highest bit
        // -1, which clears nothing.
        activeInputs.setRange (2, activeInputs.getHighestBit() + 1, false);
        activeOutputs = outputs;
        activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback prepares itself before it is stored, so render() can't reach it unprepared.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        callback = newCallback;
    }

    void stop() override
    {
        // Clearing the pointer first means a repeated stop, such as close() after stop(), does not
        // notify the callback twice.
        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** One device callback of numSamples; returns the output (one buffer per active output). */
    juce::AudioBuffer<float> render (int numSamples)
    {
        // At least one channel is allocated even without active inputs, while the callback is
        // still told the true count, 0.
        juce::AudioBuffer<float> input (juce::jmax (1, activeInputs.countNumberOfSetBits()), numSamples);
        juce::AudioBuffer<float> output (activeOutputs.countNumberOfSetBits(), numSamples);
        // A new AudioBuffer holds undefined samples; clearing also makes the result silence when
        // no callback is set.
        input.clear();
        output.clear();

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), activeInputs.countNumberOfSetBits(),
                                                        output.getArrayOfWritePointers(), output.getNumChannels(), numSamples,
                                                        {});
        return output;
    }

private:
    int bufferSize;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    // Not owned; null whenever the device is stopped, which is what isPlaying() reports.
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** The device type "Fake" with one device, "Fake Device". */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (int announcedBufferSize) : juce::AudioIODeviceType ("Fake"), bufferSize (announcedBufferSize) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {"Fake Device"}; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // The caller owns the new device. One device serves both directions, so either name will
        // do, the output's first.
        return new FakeAudioDevice (outputName.isNotEmpty() ? outputName : inputName, bufferSize);
    }

private:
    int bufferSize;
};

/** Puts the fake device type into a device manager and opens its device in place of any other. */
inline FakeAudioDevice* useFakeDevice (juce::AudioDeviceManager& deviceManager, int announcedBufferSize)
{
    deviceManager.closeAudioDevice();
    deviceManager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (announcedBufferSize));
    deviceManager.setCurrentAudioDeviceType ("Fake", true);
    // The manager keeps ownership, so the pointer is valid only until it closes or replaces the
    // device. Null if the current device is not a fake one.
    return dynamic_cast<FakeAudioDevice*> (deviceManager.getCurrentAudioDevice());
}
} // namespace osmira::testing
