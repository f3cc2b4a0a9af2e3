/*
 * Places a device selector below an optional mute row and keeps the window's height matched to the
 * selector's. When the selector changes its own size, childBoundsChanged resizes the window, and
 * that runs resized, which lays the children out again. Whether the mute row counts is read from
 * the button's parent, so the constructor's choice governs layout and height alike. A separate
 * path lets a tree property move the MIDI channel box.
 */
#include "HV_Shared_Lib/gui/AudioMidiSettingsWindow.h"

#include "HV_Shared_Lib/gui/Palette.h"
#include "HV_Shared_Lib/standalone/StandalonePluginHolder.h"

namespace halvane::gui
{
AudioMidiSettingsWindow::AudioMidiSettingsWindow (juce::AudioDeviceManager& deviceManager, juce::Value muteInput,
                                                  bool canFeedBack, int maxInputs, int maxOutputs)
    : selector (deviceManager, 0, maxInputs, 0, maxOutputs)
{
    muteInputButton.setClickingTogglesState (true);
    muteInputButton.getToggleStateValue().referTo (muteInput);
    setOpaque (true);
    addAndMakeVisible (selector);

    if (canFeedBack)
    {
        addAndMakeVisible (feedbackLabel);
        addAndMakeVisible (muteInputButton);
        feedbackLabel.attachToComponent (&muteInputButton, true);
    }
}

// Reads only the holder's data members, so the plug-ins need none of the standalone code.
AudioMidiSettingsWindow::AudioMidiSettingsWindow (StandalonePluginHolder& holder, int maxInputs, int maxOutputs)
    : AudioMidiSettingsWindow (holder.deviceManager, holder.shouldMuteInput, holder.processorHasPotentialFeedbackLoop,
                               maxInputs, maxOutputs)
{
}

void AudioMidiSettingsWindow::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::background.brighter (0.8f));
    g.drawLine (juce::Line<float> (selector.getBounds().getBottomLeft().toFloat(),
                                   selector.getBounds().getBottomRight().toFloat()),
                2.0f);
}

void AudioMidiSettingsWindow::resized()
{
    // Setting the selector's bounds below calls childBoundsChanged at once; the flag stops that
    // call from resizing the window in the middle of its own layout.
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);
    auto r = getLocalBounds();

    if (isMuteRowShown())
    {
        const auto h = selector.getItemHeight();
        muteInputButton.setBounds ((int) (0.35 * getWidth()), h / 2, (int) (0.6 * getWidth()), h);
        // With an item height of 24 the row takes 24 + 12 = 36 pixels, the sum
        // getRecommendedHeight adds. In a window 30 high it takes 24 + 6 = 30, and the selector
        // gets no height.
        const auto top = juce::jmin (r.getHeight(), h);
        r.removeFromTop (top + juce::jmin (r.getHeight() - top, h / 2));
    }
    selector.setBounds (r);
}

int AudioMidiSettingsWindow::getRecommendedHeight() const
{
    const auto h = selector.getItemHeight();
    return selector.getHeight() + (isMuteRowShown() ? h + h / 2 : 0);
}

void AudioMidiSettingsWindow::childBoundsChanged (juce::Component* child)
{
    if (child == &selector && ! isResizing)
        setSize (getWidth(), getRecommendedHeight());
}

void AudioMidiSettingsWindow::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != juce::Identifier ("activeMidiChannel"))
        return;
    const auto index = (int) tree[property];
    // The index counts from 0, and one outside the box clears the selection through id 0. A
    // removed property reads as 0 and so picks the first item.
    if (index >= 0 && index < selector.activeMidiChannelBox->getNumItems())
        selector.activeMidiChannelBox->setSelectedItemIndex (index, juce::dontSendNotification);
    else
        selector.activeMidiChannelBox->setSelectedId (0, juce::dontSendNotification);
}
} // namespace halvane::gui
