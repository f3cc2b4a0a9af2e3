#include "HV_Shared_Lib/gui/AudioDeviceSelectorComponent.h"

namespace halvane::gui
{
AudioDeviceSelectorComponent::AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int minInputs,
                                                            int maxInputs, int minOutputs, int maxOutputs)
    : activeMidiChannelBox (std::make_shared<juce::ComboBox> ("activeMidiChannel")),
      activeMidiChannelLabel (std::make_unique<juce::Label> ("activeMidiChannelLabel", "Active MIDI channel")),
      deviceManager (manager),
      selector (manager, minInputs, maxInputs, minOutputs, maxOutputs, true, false, true, false),
      knownMidiInputs (juce::MidiInput::getAvailableDevices())
{
    selector.setItemHeight (itemHeight);
    addAndMakeVisible (selector);
    selector.addComponentListener (this);

    activeMidiChannelBox->addItem ("ALL", 1);
    for (int channel = 1; channel <= 16; ++channel)
        activeMidiChannelBox->addItem (juce::String (channel), channel + 1);
    activeMidiChannelBox->setSelectedItemIndex (0, juce::dontSendNotification);
    addAndMakeVisible (*activeMidiChannelBox);

    activeMidiChannelLabel->setJustificationType (juce::Justification::centredRight);
    activeMidiChannelLabel->attachToComponent (activeMidiChannelBox.get(), true);

    startTimer (1000);
}

AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent()
{
    stopTimer();
    selector.removeComponentListener (this);
    activeMidiChannelLabel.reset();
}

void AudioDeviceSelectorComponent::timerCallback()
{
    auto inputs = juce::MidiInput::getAvailableDevices();
    if (inputs != knownMidiInputs)
    {
        knownMidiInputs = std::move (inputs);
        // The framework's selector reloads its lists on every change message of the manager.
        deviceManager.sendChangeMessage();
    }
}

void AudioDeviceSelectorComponent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        updateHeight();
}

void AudioDeviceSelectorComponent::updateHeight()
{
    if (isUpdatingHeight)
        return;
    const juce::ScopedValueSetter<bool> updating (isUpdatingHeight, true);
    const auto channelRow = activeMidiChannelBox->getParentComponent() == this ? itemHeight : 0;
    setSize (getWidth(), selector.getHeight() + channelRow + itemHeight / 2);
}

void AudioDeviceSelectorComponent::resized()
{
    // The framework's selector sets its own height to what it needs.
    selector.setBounds (0, 0, getWidth(), juce::jmax (selector.getHeight(), itemHeight));
    // In the framework selector's own column.
    if (activeMidiChannelBox->getParentComponent() == this)
        activeMidiChannelBox->setBounds (proportionOfWidth (0.35f), selector.getBottom(), proportionOfWidth (0.6f),
                                         itemHeight);
    updateHeight();
}
} // namespace halvane::gui
