#pragma once

#include "HV_Shared_Lib/gui/AudioDeviceSettingsPanel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvane::gui
{
/** The standalone program's audio and MIDI device selector, as the framework's, with its working
    column at half the width (45 % wide), the toolkit's own settings panel, the MIDI inputs as tick
    boxes, no MIDI output and no Bluetooth button, an "Active MIDI channel" box ("ALL", then 1 to 16)
    under the MIDI inputs, and a plain notice while no audio output is open saying how to open one.
    It refreshes on every change of the device manager and checks the MIDI inputs once a second.
    Works with no audio device at all. Message thread. */
class AudioDeviceSelectorComponent : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    static constexpr int itemHeight = 24;
    static inline const juce::String noOutputText{
        "No audio output is open, so Osmira is silent. Choose an audio device type and an output device above."};

    AudioDeviceSelectorComponent (juce::AudioDeviceManager& deviceManager, int minInputChannels, int maxInputChannels,
                                  int minOutputChannels, int maxOutputChannels);
    ~AudioDeviceSelectorComponent() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** Shared with the settings dialog, which binds it to "activeMidiChannel" or removes it. */
    std::shared_ptr<juce::ComboBox> activeMidiChannelBox;
    std::unique_ptr<juce::Label> activeMidiChannelLabel;

    int getItemHeight() const noexcept { return itemHeight; }

    /** True when the manager has a device open with at least one active output. */
    static bool isAudioOutputOpen (juce::AudioDeviceManager& manager);

    /** True while no audio output is open (no device, or one without active outputs). */
    bool isNoOutputNoticeShown() const noexcept { return noOutputNotice.isVisible(); }

    juce::ComboBox* getDeviceTypeBox() const noexcept { return deviceTypeDropDown.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return audioDeviceSettingsComp.get(); }
    juce::ListBox* getMidiInputList() const noexcept { return midiInputsList.get(); }
    juce::Label& getNoOutputNotice() noexcept { return noOutputNotice; }

    /** Compares the MIDI inputs with the last check and refreshes the lists when they changed. */
    void timerCallback() override;

    /** The MIDI inputs as tick boxes; a click left of the name, a double click or Return switches one. */
    class MidiInputSelectorComponentListBox : public TickedDeviceList
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& noItemsText);

        void updateDevices();
        int getBestHeight (int preferredHeight);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    private:
        void flipEnablement (int row) override;

        juce::AudioDeviceManager& deviceManager;
        juce::Array<juce::MidiDeviceInfo> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
    };

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateAllControls();
    void updateDeviceType();

    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
    std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> audioDeviceSettingsComp;
    juce::String audioDeviceSettingsCompType;
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs = true, hideAdvancedOptionsWithButton = false;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::Label> midiInputsLabel;
    juce::Label noOutputNotice;
    juce::Array<juce::MidiDeviceInfo> knownMidiInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSelectorComponent)
};
} // namespace halvane::gui
