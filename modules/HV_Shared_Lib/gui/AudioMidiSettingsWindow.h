#pragma once

#include "HV_Shared_Lib/gui/AudioDeviceSelectorComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace halvane
{
class StandalonePluginHolder;
}

namespace halvane::gui
{
/** The standalone program's device section: the device selector and, when the processor could feed
    its output back into its input, a "Mute audio input" toggle. It follows "activeMidiChannel" of
    the tree it listens to. Message thread. */
class AudioMidiSettingsWindow : public juce::Component, public juce::ValueTree::Listener
{
public:
    /** `muteInput` is the holder's mute switch; the toggle appears only when `canFeedBack`. */
    AudioMidiSettingsWindow (juce::AudioDeviceManager& deviceManager, juce::Value muteInput, bool canFeedBack,
                             int maxInputChannels, int maxOutputChannels);

    /** Built on the standalone program's holder (its device manager, mute switch and feedback flag). */
    AudioMidiSettingsWindow (StandalonePluginHolder& holder, int maxInputChannels, int maxOutputChannels);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The height the window needs: the selector's, plus the mute row when shown. */
    int getRecommendedHeight() const;

    AudioDeviceSelectorComponent selector;
    juce::Label feedbackLabel { "Feedback Loop:", "Feedback Loop:" };
    juce::ToggleButton muteInputButton { "Mute audio input" };

private:
    bool isMuteRowShown() const { return muteInputButton.getParentComponent() == this; }

    bool isResizing = false;
};
} // namespace halvane::gui
