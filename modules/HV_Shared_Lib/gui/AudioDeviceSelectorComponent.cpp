/*
 * Shows the audio and MIDI settings of a JUCE device manager and writes the user's choices back to
 * it. The constructor, the manager's change messages, a new device type and a one-second MIDI poll
 * all lead to updateAllControls, which reads the manager's state again, rebuilds the settings
 * panel if the type differs and ends in resized(). That lays the controls out from top to bottom
 * and sets the component's own height from the result.
 */
#include "HV_Shared_Lib/gui/AudioDeviceSelectorComponent.h"

#include "HV_Shared_Lib/gui/Palette.h"

#include <cmath>

namespace halvane::gui
{
AudioDeviceSelectorComponent::AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int minInputs, int maxInputs,
                                                            int minOutputs, int maxOutputs)
    : activeMidiChannelBox (std::make_shared<juce::ComboBox> ("activeMidiChannel")),
      activeMidiChannelLabel (std::make_unique<juce::Label> ("activeMidiChannelLabel", "Active MIDI channel")),
      deviceManager (manager),
      minOutputChannels (minOutputs),
      maxOutputChannels (maxOutputs),
      minInputChannels (minInputs),
      maxInputChannels (maxInputs),
      knownMidiInputs (juce::MidiInput::getAvailableDevices())
{
    jassert (minOutputChannels >= 0 && minOutputChannels <= maxOutputChannels);
    jassert (minInputChannels >= 0 && minInputChannels <= maxInputChannels);

    const auto& types = deviceManager.getAvailableDeviceTypes();

    // With fewer than two types there is nothing to choose: the drop-down stays null and
    // updateAllControls uses index 0.
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<juce::ComboBox>();

        // Ids are the type's index plus 1, since JUCE keeps id 0 for no selection. A nameless type
        // is left out but still uses up its index, so id 3 means types[2] either way.
        for (int i = 0; i < types.size(); ++i)
            if (const auto name = types.getUnchecked (i)->getTypeName(); name.isNotEmpty())
                deviceTypeDropDown->addItem (name, i + 1);

        addAndMakeVisible (*deviceTypeDropDown);
        deviceTypeDropDown->onChange = [this] { updateDeviceType(); };

        deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
        deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
    }

    midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (deviceManager, "(" + TRANS ("No MIDI inputs available") + ")");
    addAndMakeVisible (*midiInputsList);

    midiInputsLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active MIDI inputs:"));
    midiInputsLabel->setJustificationType (juce::Justification::topRight);
    midiInputsLabel->attachToComponent (midiInputsList.get(), true);

    // Item ids run one ahead of the channel: ALL is 1, channel 1 is 2 and channel 16 is 17.
    activeMidiChannelBox->addItem ("ALL", 1);
    for (int channel = 1; channel <= 16; ++channel)
        activeMidiChannelBox->addItem (juce::String (channel), channel + 1);
    activeMidiChannelBox->setSelectedItemIndex (0, juce::dontSendNotification);
    addAndMakeVisible (*activeMidiChannelBox);

    activeMidiChannelLabel->setJustificationType (juce::Justification::centredRight);
    activeMidiChannelLabel->attachToComponent (activeMidiChannelBox.get(), true);

    noOutputNotice.setName ("noOutputNotice");
    noOutputNotice.setText (noOutputText, juce::dontSendNotification);
    noOutputNotice.setJustificationType (juce::Justification::centred);
    noOutputNotice.setColour (juce::Label::textColourId, Palette::accent);
    noOutputNotice.setMinimumHorizontalScale (1.0f);
    // No top or bottom border, so the two lines it is given hold two lines of the dialog's font.
    noOutputNotice.setBorderSize ({ 0, 5, 0, 5 });
    addChildComponent (noOutputNotice);

    deviceManager.addChangeListener (this);
    updateAllControls();
    startTimer (1000);
}

AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent()
{
    stopTimer();
    deviceManager.removeChangeListener (this);
    // The label is attached to the shared box, which may outlive this component.
    activeMidiChannelLabel.reset();
}

void AudioDeviceSelectorComponent::resized()
{
    // The controls share a right-hand column, in a width of 400 px from x = 200 and 180 px wide,
    // with the attached labels to its left. Each control cuts its slice from the top, so r.getY()
    // is the next free position; the 3000 is only stock to cut from.
    juce::Rectangle<int> r (proportionOfWidth (0.5f), 15, proportionOfWidth (0.45f), 3000);
    const auto space = itemHeight / 4;

    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds (r.removeFromTop (itemHeight));
        r.removeFromTop (space * 3);
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        audioDeviceSettingsComp->resized();
        audioDeviceSettingsComp->setBounds (r.removeFromTop (audioDeviceSettingsComp->getHeight()).withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    // Over the whole width, under the device boxes it points to, as many lines of the look's font as
    // its text needs (at least two), so no word of it is cut.
    if (noOutputNotice.isVisible())
    {
        const auto font = getLookAndFeel().getLabelFont (noOutputNotice);
        const auto usableWidth = juce::jmax (1, getWidth() - noOutputNotice.getBorderSize().getLeftAndRight());
        // Wrapping at words wastes part of each line, which the factor 1.2 allows for. Text 900 px
        // wide in 400 usable px gives 2.7, so 3 lines; with a 15 px font and an itemHeight of 24
        // that is 45 px, raised to the minimum of 48.
        const auto lines = juce::jlimit (2, 6, (int) std::ceil (1.2f * font.getStringWidthFloat (noOutputText) / (float) usableWidth));
        const auto height = juce::jmax (2 * itemHeight, lines * (int) std::ceil (font.getHeight()));
        noOutputNotice.setBounds (r.removeFromTop (height).withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->setRowHeight (juce::jmin (22, itemHeight));
        // The list is offered eight items' height, or what the current height leaves after a gap
        // and the channel box if that is less. With itemHeight 24, height 600 and y at 200 that is
        // min (192, 370) = 192.
        midiInputsList->setBounds (
            r.removeFromTop (midiInputsList->getBestHeight (juce::jmin (itemHeight * 8, getHeight() - r.getY() - space - itemHeight))));
        r.removeFromTop (space);
    }

    // The box is shared and may sit in another component, in which case it gets no room here.
    if (activeMidiChannelBox->getParentComponent() == this && activeMidiChannelBox->isVisible())
        activeMidiChannelBox->setBounds (r.removeFromTop (itemHeight));

    r.removeFromTop (itemHeight);
    // The height follows from the content. If it changed, JUCE calls resized() again; an equal
    // size ends the recursion.
    setSize (getWidth(), r.getY());
}

void AudioDeviceSelectorComponent::childBoundsChanged (juce::Component* child)
{
    // The settings panel grows and shrinks with the device's lists.
    if (child != nullptr && child == audioDeviceSettingsComp.get())
        resized();
}

void AudioDeviceSelectorComponent::timerCallback()
{
    auto inputs = juce::MidiInput::getAvailableDevices();
    // An input that was plugged in or removed shows up here at the next tick, about a second later
    // at most.
    if (inputs != knownMidiInputs)
    {
        knownMidiInputs = std::move (inputs);
        updateAllControls();
    }
}

void AudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void AudioDeviceSelectorComponent::updateDeviceType()
{
    // With nothing selected the id is 0 and the index -1, for which the array returns null.
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeDropDown->getSelectedId() - 1])
    {
        // Dropping the panel makes updateAllControls build a new one even if the type name stays
        // the same.
        audioDeviceSettingsComp.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls(); // the type may not have changed
    }
}

bool AudioDeviceSelectorComponent::isAudioOutputOpen (juce::AudioDeviceManager& manager)
{
    // A device opened for input alone counts as no output.
    const auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

void AudioDeviceSelectorComponent::updateAllControls()
{
    // This selects the item with that text, so getSelectedId() below matches the current type. It
    // sends no notification, since onChange would call updateDeviceType and come back here.
    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
    {
        audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
        audioDeviceSettingsComp.reset();

        const auto typeIndex = deviceTypeDropDown == nullptr ? 0 : deviceTypeDropDown->getSelectedId() - 1;

        if (auto* type = deviceManager.getAvailableDeviceTypes()[typeIndex])
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            audioDeviceSettingsComp = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
            addAndMakeVisible (*audioDeviceSettingsComp);
            audioDeviceSettingsComp->updateAllControls();
        }
    }

    // New items come first, then the row count, then a repaint, because a tick can change while
    // the rows stay the same.
    midiInputsList->updateDevices();
    midiInputsList->updateContent();
    midiInputsList->repaint();

    // The notice takes up room only while visible, so the layout has to run after this.
    noOutputNotice.setVisible (!isAudioOutputOpen (deviceManager));
    resized();
}

//==============================================================================
AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager,
                                                                                                    const juce::String& noItemsText)
    : TickedDeviceList (noItemsText), deviceManager (manager)
{
    updateDevices();
    setModel (this);
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::updateDevices()
{
    items = juce::MidiInput::getAvailableDevices();
}

int AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::getNumRows()
{
    return items.size();
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                                        int height, bool selected)
{
    // JUCE may ask for rows past the last one to fill the visible area.
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto item = items[row];
    const auto enabled = deviceManager.isMidiInputDeviceEnabled (item.identifier);
    drawTickedRow (g, item.name, width, height, enabled);
}

// Two rows are the minimum, even if the preferred height is smaller. With 22 px rows, a 1 px
// outline and 192 preferred, one input gives 46 and ten give 192 instead of 222.
int AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::getBestHeight (int preferredHeight)
{
    const auto extra = getOutlineThickness() * 2;
    return juce::jmax (getRowHeight() * 2 + extra, juce::jmin (getRowHeight() * getNumRows() + extra, preferredHeight));
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::flipEnablement (int row)
{
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;

    // The enabled state lives in the device manager; the list keeps no copy and asks again at each
    // paint.
    const auto identifier = items[row].identifier;
    deviceManager.setMidiInputDeviceEnabled (identifier, !deviceManager.isMidiInputDeviceEnabled (identifier));
}
} // namespace halvane::gui
