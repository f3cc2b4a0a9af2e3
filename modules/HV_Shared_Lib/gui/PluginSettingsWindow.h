#pragma once

#include "HV_Shared_Lib/gui/AudioMidiSettingsWindow.h"
#include "HV_Shared_Lib/gui/PluginSettingsComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halvane::gui
{
/** The option rows and, in the standalone program, the device section above them, whose "Active
    MIDI channel" box is bound to "activeMidiChannel" of the settings. Message thread. */
class PluginSettingsWindow : public juce::Component
{
public:
    PluginSettingsWindow (std::shared_ptr<juce::ValueTree> settings, const std::vector<PluginSettingsComponent::Setting>& list,
                          juce::AudioProcessor* processor);

    /** Builds the device section on a device manager (the standalone program's, or a test's). */
    void addDeviceSection (std::unique_ptr<AudioMidiSettingsWindow> section);

    ~PluginSettingsWindow() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** The device section's channel limits, as the framework's standalone settings compute them. */
    static std::pair<int, int> getChannelLimits (juce::AudioProcessor* processor, int configuredInputs, int configuredOutputs);

    /** The height that shows the device section and every row: each row and half a row of gap, the
        device section and 12 pixels. In the standalone program the window keeps this height, also
        when the device section grows or shrinks, and its viewport scrolls it. */
    int getNeededHeight() const;

    PluginSettingsComponent& getSettingsComponent() noexcept { return settingsComponent; }
    AudioMidiSettingsWindow* getAudioSettings() noexcept { return audioSettings.get(); }

private:
    juce::AudioProcessor* processor;
    PluginSettingsComponent settingsComponent;
    std::unique_ptr<AudioMidiSettingsWindow> audioSettings;
    std::shared_ptr<juce::ComboBox> midiChannelBox;
    std::shared_ptr<juce::ValueTree> settings;
};
} // namespace halvane::gui
