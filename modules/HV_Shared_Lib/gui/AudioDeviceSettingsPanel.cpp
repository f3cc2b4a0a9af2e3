/*
 * Builds and runs the controls for one audio device type, reading their state from the shared
 * juce::AudioDeviceManager and writing the user's choices back to it. A user's choice in a box
 * goes through updateConfig(), and a click on a channel row through flipEnablement(). Both take a
 * copy of the manager's setup, change it and hand it back. The manager then announces the change,
 * and updateAllControls() creates, refills or drops controls to match the device that is open. The
 * layout in resized() works out the panel's own height from whichever controls exist at that
 * moment.
 */
#include "HV_Shared_Lib/gui/AudioDeviceSettingsPanel.h"

#include "HV_Shared_Lib/gui/AudioDeviceSelectorComponent.h"
#include "HV_Shared_Lib/gui/SimpleDeviceManagerInputLevelMeter.h"

namespace halvane::gui
{
namespace
{
// Text of the list entry that stands for no device. The entry is recognised by its id of -1 and
// not by this text, so a translation can change the word freely.
juce::String getNoDeviceString()
{
    return "<< " + TRANS ("none") + " >>";
}

} // namespace


//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType, const AudioDeviceSetupDetails& details,
                                                    bool hideAdvancedOptionsWithButton)
    : type (deviceType), setup (details)
{
    // Without this button the sample rate, buffer size and device buttons stay visible, because
    // resized() treats a missing button as "show advanced settings".
    if (hideAdvancedOptionsWithButton)
    {
        showAdvancedSettingsButton = std::make_unique<juce::TextButton> (TRANS ("Show advanced settings..."));
        addAndMakeVisible (*showAdvancedSettingsButton);
        showAdvancedSettingsButton->setClickingTogglesState (true);
        showAdvancedSettingsButton->onClick = [this] { toggleAdvancedSettings(); };
    }

    // A device type has to be scanned before it can be asked for its device names, which
    // addNamesToDeviceBox() does later.
    type.scanForDevices();
    // From here on the manager's changes reach updateAllControls() through
    // changeListenerCallback(). The manager must not be null and has to outlive the panel, since
    // the destructor uses it again.
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // The manager outlives the panel, so it would otherwise keep calling a deleted listener.
    setup.manager->removeChangeListener (this);
}

// Lays the controls out from top to bottom by cutting rows off a column, skipping those that do
// not exist. Only the width and the set of controls decide the result, not the current height.
// That matters because the method ends by setting its own height, which can call it again.
void AudioDeviceSettingsPanel::resized()
{
    auto* selector = findParentComponentOfClass<AudioDeviceSelectorComponent>();
    if (selector == nullptr)
        return;

    // The working column, as the selector's own: from half the width, 45 % of it wide.
    juce::Rectangle<int> r (proportionOfWidth (0.5f), 0, proportionOfWidth (0.45f), 3000);

    const int maxListBoxHeight = 100;
    const int h = selector->getItemHeight();
    // With the selector's item height of 24 this gives a gap of 6.
    const int space = h / 4;

    if (outputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);

        if (testButton != nullptr)
        {
            // The button is sized before the box, which takes whatever is left of the row. The
            // input row below reuses this width.
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (testButton->getWidth()));
            row.removeFromRight (space);
        }

        outputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        // Taking the test button's width makes both device boxes end at the same place. Without a
        // test button the meter gets a sixth of the row. The meter is created together with the
        // input box, so it needs no null check of its own.
        inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : row.getWidth() / 6));
        row.removeFromRight (space);
        inputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (outputChanList != nullptr)
    {
        // The row height has to be set before getBestHeight(), which multiplies by it.
        outputChanList->setRowHeight (juce::jmin (22, h));
        outputChanList->setBounds (r.removeFromTop (outputChanList->getBestHeight (maxListBoxHeight)));
        // Places the label from the panel's left edge to the start of the column, centred
        // vertically on its list.
        outputChanLabel->setBounds (0, outputChanList->getBounds().getCentreY() - h / 2, r.getX(), h);
        r.removeFromTop (space);
    }

    if (inputChanList != nullptr)
    {
        inputChanList->setRowHeight (juce::jmin (22, h));
        inputChanList->setBounds (r.removeFromTop (inputChanList->getBestHeight (maxListBoxHeight)));
        inputChanLabel->setBounds (0, inputChanList->getBounds().getCentreY() - h / 2, r.getX(), h);
        r.removeFromTop (space);
    }

    r.removeFromTop (space * 2);

    if (showAdvancedSettingsButton != nullptr && sampleRateDropDown != nullptr && bufferSizeDropDown != nullptr)
    {
        showAdvancedSettingsButton->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
        showAdvancedSettingsButton->changeWidthToFitText();
    }

    // A missing button counts as "shown", so the advanced controls can only be hidden when there
    // is a button to bring them back.
    const auto advancedSettingsVisible = showAdvancedSettingsButton == nullptr || showAdvancedSettingsButton->getToggleState();

    for (auto* box : {sampleRateDropDown.get(), bufferSizeDropDown.get()})
    {
        if (box == nullptr)
            continue;

        // A hidden box takes no row, so the controls below move up.
        box->setVisible (advancedSettingsVisible);

        if (advancedSettingsVisible)
        {
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }
    }

    r.removeFromTop (space);

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        auto buttons = r.removeFromTop (h);

        for (auto* button : {showUIButton.get(), resetDeviceButton.get()})
        {
            if (button == nullptr)
                continue;

            button->setVisible (advancedSettingsVisible);
            button->changeWidthToFitText (h);
            button->setBounds (buttons.removeFromLeft (button->getWidth()));
            buttons.removeFromLeft (space);
        }

        r.removeFromTop (space);
    }

    // The column started at y = 0, so its remaining top edge is the height used so far. If this
    // changes the height, resized() runs again, arrives at the same value and stops there.
    setSize (getWidth(), r.getY());
}

// Applies one kind of change to the manager. Each caller sets exactly one flag. The device flags
// are tested first, then sample rate, then buffer size, so a second flag would be ignored in
// favour of the earlier one.
void AudioDeviceSettingsPanel::updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate,
                                             bool updateBufferSize)
{
    // This is a copy. Nothing changes until it is passed to setAudioDeviceSetup(), where the
    // argument true marks the setup as the user's own choice.
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (updateOutputDevice || updateInputDevice)
    {
        // The "none" entry has the id -1 and becomes an empty name, which means no device on that
        // side. Both boxes are read even when only one changed, so the setup matches what is on
        // screen.
        if (outputDeviceDropDown != nullptr)
            config.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();

        if (inputDeviceDropDown != nullptr)
            config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();

        // Such a type has one box for the whole device, so the same name has to serve both
        // directions.
        if (!type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The channel selection belonged to the previous device and may not fit the new one, so
        // the side that was changed goes back to its default channels. The other side keeps its
        // setting.
        if (updateInputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // The manager may have failed to open the chosen device, so the boxes are set again from
        // the device that is really open.
        showCorrectDeviceName (inputDeviceDropDown.get(), true);
        showCorrectDeviceName (outputDeviceDropDown.get(), false);

        updateControlPanelButton();
        resized();
    }
    else if (updateSampleRate)
    {
        // The item ids are the rates themselves, so 48000 Hz has the id 48000. An id of 0 means
        // that no listed rate is selected, and then nothing is changed.
        if (sampleRateDropDown->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (updateBufferSize)
    {
        // As with the rates, the id is the size in samples, and 0 means no listed size is
        // selected.
        if (bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error when trying to open audio device!"),
                                                error);
}

// Returns what the device reports after its panel was shown. On true, showDeviceUIPanel() closes
// and reopens the device.
bool AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // This empty window is modal while the device's panel is open, so the program's other
        // components take no input meanwhile. It is a local object, so the modal state ends when
        // the method returns.
        juce::Component modalWindow;
        modalWindow.setOpaque (true);
        modalWindow.addToDesktop (0);
        modalWindow.enterModalState();

        return device->showControlPanel();
    }

    return false;
}

void AudioDeviceSettingsPanel::toggleAdvancedSettings()
{
    // The button flips its toggle state before onClick runs, so the state read here is already the
    // new one: on means the settings are showing and the text must offer to hide them.
    showAdvancedSettingsButton->setButtonText ((showAdvancedSettingsButton->getToggleState() ? "Hide " : "Show ")
                                               + juce::String ("advanced settings..."));
    resized();
}

void AudioDeviceSettingsPanel::showDeviceUIPanel()
{
    if (showDeviceControlPanel())
    {
        // The device is closed first because restartLastAudioDevice() reopens the one that was
        // shut down here, this time with the settings made in its panel.
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();
        getTopLevelComponent()->toFront (true);
    }
}

void AudioDeviceSettingsPanel::resetDevice()
{
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

// Matches the controls to the manager's current state. The device boxes come first and stay even
// without a device, so the user can always pick one. Everything that describes an open device is
// built, refreshed or removed after that. It runs after every change message from the manager, so
// it must not alter the device setup itself.
void AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();

    updateControlPanelButton();
    updateResetButton();

    if (auto* currentDevice = setup.manager->getCurrentAudioDevice())
    {
        // A list is only useful when there is something to switch off. With a minimum of 2, a
        // device with 2 outputs gets no list because both must stay on, while one with 4 outputs
        // does.
        if (setup.maxNumOutputChannels > 0 && setup.minNumOutputChannels < currentDevice->getOutputChannelNames().size())
        {
            if (outputChanList == nullptr)
            {
                outputChanList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::audioOutputType,
                                                                           TRANS ("(no audio output channels found)"));
                addAndMakeVisible (*outputChanList);
                outputChanLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active output channels:"));
                outputChanLabel->setJustificationType (juce::Justification::centredRight);
                outputChanLabel->attachToComponent (outputChanList.get(), true);
            }

            outputChanList->refresh();
        }
        else
        {
            // The label is a separate child owned by the panel, so it has to be removed along with
            // its list.
            outputChanLabel.reset();
            outputChanList.reset();
        }

        if (setup.maxNumInputChannels > 0 && setup.minNumInputChannels < currentDevice->getInputChannelNames().size())
        {
            if (inputChanList == nullptr)
            {
                inputChanList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::audioInputType,
                                                                          TRANS ("(no audio input channels found)"));
                addAndMakeVisible (*inputChanList);
                inputChanLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active input channels:"));
                inputChanLabel->setJustificationType (juce::Justification::centredRight);
                inputChanLabel->attachToComponent (inputChanList.get(), true);
            }

            inputChanList->refresh();
        }
        else
        {
            inputChanLabel.reset();
            inputChanList.reset();
        }

        updateSampleRateComboBox (currentDevice);
        updateBufferSizeComboBox (currentDevice);
    }
    else
    {
        // With no device open there are no channels, rates or sizes to offer, so these controls go
        // away and resized() skips them.
        inputChanLabel.reset();
        outputChanLabel.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();

        inputChanList.reset();
        outputChanList.reset();
        sampleRateDropDown.reset();
        bufferSizeDropDown.reset();

        // Shows the "none" entry without a notification, which would otherwise run updateConfig()
        // as if the user had chosen it.
        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);

        if (inputDeviceDropDown != nullptr)
            inputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();
    // Where resized() found no selector and returned early, this height stays. Inside a selector,
    // a change of height here runs resized() again, which sets the height from its own layout.
    setSize (getWidth(), getLowestY() + 4);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

// Selects the entry of the device that is open, without notifying, so that showing the state does
// not reopen a device. The box may be null, as either side can be without one.
void AudioDeviceSettingsPanel::showCorrectDeviceName (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;

    const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), isInput);
    // ComboBox reserves id 0 for "nothing selected", so device 0 has id 1, device 1 has id 2 and
    // so on. An index of -1 is passed on unchanged and selects the "none" entry.
    box->setSelectedId (index < 0 ? index : index + 1, juce::dontSendNotification);

    if (testButton != nullptr && !isInput)
        testButton->setEnabled (index >= 0);
}

// Refills the box with ids that showCorrectDeviceName() relies on: the device index plus one, and
// -1 for "none". It leaves "none" selected, so the caller has to call showCorrectDeviceName()
// afterwards.
void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& combo, bool isInputs)
{
    const auto names = type.getDeviceNames (isInputs);
    combo.clear (juce::dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
        combo.addItem (names[i], i + 1);

    combo.addItem (getNoDeviceString(), -1);
    combo.setSelectedId (-1, juce::dontSendNotification);
}

int AudioDeviceSettingsPanel::getLowestY() const
{
    int y = 0;
    for (auto* child : getChildren())
        y = juce::jmax (y, child->getBottom());
    return y;
}

// Always drops the old button and builds a new one if the current device has a control panel, then
// repeats the layout because the button row may have come or gone.
void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    auto* currentDevice = setup.manager->getCurrentAudioDevice();
    showUIButton.reset();

    if (currentDevice != nullptr && currentDevice->hasControlPanel())
    {
        showUIButton = std::make_unique<juce::TextButton> (TRANS ("Control Panel"), TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (*showUIButton);
        showUIButton->onClick = [this] { showDeviceUIPanel(); };
    }

    resized();
}

// The reset button exists under the same condition as the control panel button, but is kept while
// that holds. Removing it does no layout here; updateAllControls(), the only caller, does that at
// its end.
void AudioDeviceSettingsPanel::updateResetButton()
{
    if (auto* currentDevice = setup.manager->getCurrentAudioDevice(); currentDevice != nullptr && currentDevice->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> (
                TRANS ("Reset Device"),
                TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (*resetDeviceButton);
            resetDeviceButton->onClick = [this] { resetDevice(); };
            resized();
        }

        return;
    }

    resetDeviceButton.reset();
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // A type that does not separate inputs from outputs needs this box even when no outputs are
    // wanted, since it is then the only place to choose the device.
    if (setup.maxNumOutputChannels > 0 || !type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = std::make_unique<juce::ComboBox>();
            outputDeviceDropDown->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (*outputDeviceDropDown);

            outputDeviceLabel = std::make_unique<juce::Label> (juce::String(), type.hasSeparateInputsAndOutputs() ? TRANS ("Output:")
                                                                                                                : TRANS ("Device:"));
            outputDeviceLabel->attachToComponent (outputDeviceDropDown.get(), true);

            // The test button is made only along with the box, so it never exists without it.
            // resized() and showCorrectDeviceName() still check for it, because a panel without
            // outputs has none.
            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
                addAndMakeVisible (*testButton);
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }

        // The box is built once, but its names are filled in again on every update.
        addNamesToDeviceBox (*outputDeviceDropDown, false);
    }

    showCorrectDeviceName (outputDeviceDropDown.get(), false);
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    // For a type with shared devices the single box from updateOutputsComboBox() also covers the
    // input, so no second one is made.
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = std::make_unique<juce::ComboBox>();
            inputDeviceDropDown->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (*inputDeviceDropDown);

            inputDeviceLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Input:"));
            inputDeviceLabel->attachToComponent (inputDeviceDropDown.get(), true);

            inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
            addAndMakeVisible (*inputLevelMeter);
        }

        addNamesToDeviceBox (*inputDeviceDropDown, true);
    }

    showCorrectDeviceName (inputDeviceDropDown.get(), true);
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice* currentDevice)
{
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateDropDown);

        sampleRateLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Sample rate:"));
        sampleRateLabel->attachToComponent (sampleRateDropDown.get(), true);
    }
    else
    {
        sampleRateDropDown->clear();
        sampleRateDropDown->onChange = nullptr;
    }

    const auto getFrequencyString = [] (int rate) { return juce::String (rate) + " Hz"; };

    for (auto rate : currentDevice->getAvailableSampleRates())
    {
        // Ids must be whole numbers, so the rate is rounded and then serves as both the id and the
        // text.
        const auto intRate = juce::roundToInt (rate);
        sampleRateDropDown->addItem (getFrequencyString (intRate), intRate);
    }

    // ComboBox selects the entry whose text matches. A current rate that is not in the list is
    // still shown, but with id 0, which updateConfig() ignores.
    sampleRateDropDown->setText (getFrequencyString (juce::roundToInt (currentDevice->getCurrentSampleRate())), juce::dontSendNotification);
    sampleRateDropDown->onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice* currentDevice)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeDropDown);

        bufferSizeLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio buffer size:"));
        bufferSizeLabel->attachToComponent (bufferSizeDropDown.get(), true);
    }
    else
    {
        bufferSizeDropDown->clear();
        bufferSizeDropDown->onChange = nullptr;
    }

    auto currentRate = currentDevice->getCurrentSampleRate();

    // Avoids a division by zero in the millisecond figures below when the device reports no rate.
    if (currentRate <= 0.0)
        currentRate = 48000.0;

    // For example, 512 samples at 48000 Hz last 512 * 1000 / 48000 = 10.67 ms and appear as "512
    // samples (10.7 ms)".
    for (auto size : currentDevice->getAvailableBufferSizes())
        bufferSizeDropDown->addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / currentRate, 1) + " ms)", size);

    bufferSizeDropDown->setSelectedId (currentDevice->getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->onChange = [this] { updateConfig (false, false, false, true); };
}

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& details, BoxType boxType,
                                                                          const juce::String& noItemsText)
    : TickedDeviceList (noItemsText), setup (details), type (boxType)
{
    refresh();
    setModel (this);
}

// Reads the channel names of the current device again, leaving the list empty when there is none.
// Only names are stored; the ticks are read from the manager while painting, so the repaint is
// needed even if the names are the same.
void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    items.clear();

    if (auto* currentDevice = setup.manager->getCurrentAudioDevice())
    {
        items = type == audioInputType ? currentDevice->getInputChannelNames() : currentDevice->getOutputChannelNames();

        if (setup.useStereoPairs)
        {
            juce::StringArray pairs;

            // With an odd number of channels the last one gets a row to itself: 5 channels give
            // rows for 0 and 1, 2 and 3, and 4 alone.
            for (int i = 0; i < items.size(); i += 2)
                pairs.add (i + 1 >= items.size() ? items[i].trim() : getNameForChannelPair (items[i], items[i + 1]));

            items = pairs;
        }
    }

    updateContent();
    repaint();
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return items.size();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A ListBox may ask for rows past the last item when it fills its visible area.
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    const auto config = setup.manager->getAudioDeviceSetup();
    const auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;
    // Row 1 in pair mode stands for channels 2 and 3, and is ticked when at least one of them is
    // active.
    const auto enabled = setup.useStereoPairs ? channels[row * 2] || channels[row * 2 + 1] : channels[row];

    drawTickedRow (g, items[row], width, height, enabled);
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getBestHeight (int maxHeight)
{
    // Shows at least 2 rows and at most as many as fit in maxHeight. With rows of 22 and a limit
    // of 100 that is 4 rows: 1 channel row gives 44, 3 give 66 and 10 give 88, each plus the
    // outline. Further rows are reached by scrolling.
    return getRowHeight() * juce::jlimit (2, juce::jmax (2, maxHeight / getRowHeight()), getNumRows()) + getOutlineThickness() * 2;
}

// Joins two names and leaves out the beginning they share, so "Output 1" and "Output 2" become
// "Output 1 + 2". The comparison ignores case, and names with nothing in common are written out in
// full.
juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::getNameForChannelPair (const juce::String& name1,
                                                                                      const juce::String& name2)
{
    juce::String commonBit;

    for (int j = 0; j < name1.length(); ++j)
        if (name1.substring (0, j).equalsIgnoreCase (name2.substring (0, j)))
            commonBit = name1.substring (0, j);

    // Split only at a space, so that "input 11" + "input 12" does not become "input 11 + 2".
    while (commonBit.isNotEmpty() && !juce::CharacterFunctions::isWhitespace (commonBit.getLastCharacter()))
        commonBit = commonBit.dropLastCharacters (1);

    return name1.trim() + " + " + name2.substring (commonBit.length()).trim();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row)
{
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;

    // Works on a copy of the setup and turns off the default channels for this direction, because
    // the manager would otherwise use its own selection in place of the one made here.
    auto config = setup.manager->getAudioDeviceSetup();
    const auto isInput = type == audioInputType;
    auto& original = isInput ? config.inputChannels : config.outputChannels;
    (isInput ? config.useDefaultInputChannels : config.useDefaultOutputChannels) = false;
    const auto minNumber = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const auto maxNumber = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

    if (setup.useStereoPairs)
    {
        juce::BigInteger bits;

        // Folds the channels into one bit per pair so that flipBit() can count and switch rows.
        // Channels 0 to 255 are covered.
        for (int i = 0; i < 256; i += 2)
            bits.setBit (i / 2, original[i] || original[i + 1]);

        // The limits are halved to count pairs: a maximum of 2 channels allows 1 pair. If row 0 is
        // on and row 1 is clicked, row 0 goes off and channels 2 and 3 come on.
        flipBit (bits, row, minNumber / 2, maxNumber / 2);

        // Writes each pair bit back to both of its channels, so a pair that had only one channel
        // active ends up with both.
        for (int i = 0; i < 256; ++i)
            original.setBit (i, bits[i / 2]);
    }
    else
    {
        flipBit (original, row, minNumber, maxNumber);
    }

    setup.manager->setAudioDeviceSetup (config, true);
}

// Switches one bit while keeping the number of active ones within the limits. Switching off is
// refused at the minimum. Switching on at the maximum first drops another bit, so the click still
// takes effect.
void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipBit (juce::BigInteger& channels, int index, int minNumber, int maxNumber)
{
    const auto numActive = channels.countNumberOfSetBits();

    if (channels[index])
    {
        if (numActive > minNumber)
            channels.setBit (index, false);
        return;
    }

    if (numActive >= maxNumber)
    {
        const auto firstActiveChannel = channels.findNextSetBit (0);
        // Drops the active bit at the far end from the new one. With a maximum of 2 and bits 1 and
        // 2 set, choosing 3 clears 1 and leaves 2 and 3, while choosing 0 clears 2 and leaves 0
        // and 1.
        channels.clearBit (index > firstActiveChannel ? firstActiveChannel : channels.getHighestBit());
    }

    channels.setBit (index, true);
}
} // namespace halvane::gui
