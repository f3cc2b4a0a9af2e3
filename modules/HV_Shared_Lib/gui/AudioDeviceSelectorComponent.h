#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace halvane::gui
{
/** The framework's audio and MIDI device selector (MIDI inputs, no MIDI output) with an added
    "Active MIDI channel" box under it ("ALL", then channels 1 to 16) and a once-a-second check for
    MIDI devices plugged in or out. Works with no audio device at all. Message thread. */
class AudioDeviceSelectorComponent : public juce::Component, private juce::Timer, private juce::ComponentListener
{
public:
    static constexpr int itemHeight = 24;

    AudioDeviceSelectorComponent (juce::AudioDeviceManager& deviceManager, int minInputChannels, int maxInputChannels,
                                  int minOutputChannels, int maxOutputChannels);
    ~AudioDeviceSelectorComponent() override;

    void resized() override;

    /** Shared with the settings dialog, which binds it to "activeMidiChannel" or removes it. */
    std::shared_ptr<juce::ComboBox> activeMidiChannelBox;
    std::unique_ptr<juce::Label> activeMidiChannelLabel;

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return selector; }
    int getItemHeight() const noexcept { return itemHeight; }

    /** Compares the MIDI inputs with the last check and refreshes the lists when they changed. */
    void timerCallback() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void updateHeight();

    juce::AudioDeviceManager& deviceManager;
    juce::AudioDeviceSelectorComponent selector;
    juce::Array<juce::MidiDeviceInfo> knownMidiInputs;
    bool isUpdatingHeight = false;
};
} // namespace halvane::gui
