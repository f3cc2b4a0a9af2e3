/*
 * Stacks the option rows below an optional device section and keeps the window's height in step
 * with that section. The constructor adds the section when a standalone plug-in holder is found;
 * addDeviceSection() then registers it as a listener of the settings tree and ties its MIDI
 * channel box to a property there. Layout runs through resized() when the window changes and
 * through childBoundsChanged() when the section does.
 */
#include "HV_Shared_Lib/gui/PluginSettingsWindow.h"

#include "HV_Shared_Lib/standalone/StandalonePluginHolder.h"
#include "HV_Shared_Lib/standalone/StandalonePluginHolderOwner.h"

namespace halvane::gui
{
namespace
{
const juce::Identifier activeMidiChannelId { "activeMidiChannel" };
}

PluginSettingsWindow::PluginSettingsWindow (std::shared_ptr<juce::ValueTree> settingsTree,
                                            const std::vector<PluginSettingsComponent::Setting>& list,
                                            juce::AudioProcessor* owner)
    : processor (owner), settingsComponent (settingsTree, list), settings (settingsTree)
{
    addAndMakeVisible (settingsComponent);

    if (auto* holder = StandalonePluginHolderOwner::findPluginHolder())
    {
        // With no configured channels, 0 and 0 stand in, so non-zero limits can then come only
        // from the processor's buses.
        const auto configured = holder->channelConfiguration.isEmpty() ? StandalonePluginHolder::PluginInOuts { 0, 0 }
                                                                        : holder->channelConfiguration.getFirst();
        const auto [maxInputs, maxOutputs] = getChannelLimits (processor, configured.numIns, configured.numOuts);
        addDeviceSection (std::make_unique<AudioMidiSettingsWindow> (*holder, maxInputs, maxOutputs));
    }
}

PluginSettingsWindow::~PluginSettingsWindow()
{
    // The tree is shared and can outlive this window, so the section leaves its listener list
    // before it is destroyed.
    if (audioSettings != nullptr)
        settings->removeListener (audioSettings.get());
}

std::pair<int, int> PluginSettingsWindow::getChannelLimits (juce::AudioProcessor* owner, int configuredInputs,
                                                             int configuredOutputs)
{
    auto maxInputs = juce::jmax (0, configuredInputs), maxOutputs = juce::jmax (0, configuredOutputs);
    // A first bus overrides the configured number for its direction; a missing one leaves it.
    // Configured 0 and 0 with a stereo output bus and no input bus gives { 0, 2 }.
    if (owner != nullptr)
    {
        if (auto* bus = owner->getBus (true, 0))
            maxInputs = juce::jmax (0, bus->getDefaultLayout().size());
        if (auto* bus = owner->getBus (false, 0))
            maxOutputs = juce::jmax (0, bus->getDefaultLayout().size());
    }
    return { maxInputs, maxOutputs };
}

void PluginSettingsWindow::addDeviceSection (std::unique_ptr<AudioMidiSettingsWindow> section)
{
    // The tree keeps plain pointers to its listeners, so the old section must go before the
    // assignment below destroys it.
    if (audioSettings != nullptr)
        settings->removeListener (audioSettings.get());

    audioSettings = std::move (section);
    settings->addListener (audioSettings.get());
    auto& selector = audioSettings->selector;

    if (settings->hasProperty (activeMidiChannelId))
    {
        midiChannelBox = selector.activeMidiChannelBox;
        const auto index = (int) (*settings)[activeMidiChannelId];
        // A stored index outside the list selects id 0, which means no selection. Notification is
        // asynchronous, so onChange is already set when it arrives.
        if (index >= 0 && index < midiChannelBox->getNumItems())
            midiChannelBox->setSelectedItemIndex (index, juce::sendNotificationAsync);
        else
            midiChannelBox->setSelectedId (0, juce::sendNotificationAsync);

        midiChannelBox->onChange = [this]
        {
            // The device section set the box itself: it need not hear its own change.
            settings->setPropertyExcludingListener (audioSettings.get(), activeMidiChannelId,
                                                    midiChannelBox->getSelectedItemIndex(), nullptr);
        };
    }
    else
    {
        selector.removeChildComponent (selector.activeMidiChannelBox.get());
        selector.activeMidiChannelLabel.reset();
    }

    addAndMakeVisible (*audioSettings);
    resized();
}

void PluginSettingsWindow::resized()
{
    const auto w = getWidth(), h = getHeight();
    auto y = 0;
    if (audioSettings != nullptr)
    {
        // Each change of the section's bounds comes back through childBoundsChanged(), which may
        // resize this window and enter here again. It settles because setting unchanged bounds
        // sends no message.
        audioSettings->setBounds (0, 0, w, 50);
        audioSettings->setSize (w, audioSettings->getRecommendedHeight());
        y = audioSettings->getBottom() + 24;
    }
    settingsComponent.setBounds (0, y, w, h);
}

void PluginSettingsWindow::childBoundsChanged (juce::Component* child)
{
    // Moving the option rows below also lands here; only the device section may trigger the new
    // layout.
    if (child == nullptr || child != audioSettings.get())
        return;

    settingsComponent.setBounds (0, audioSettings->getBottom() + 24, getWidth(), getHeight());

    // The window follows the device section, so in the dialog's scrolling view the rows stay
    // reachable however tall that section gets.
    setSize (getWidth(), getNeededHeight());
}

int PluginSettingsWindow::getNeededHeight() const
{
    const auto rowHeight = settingsComponent.getRowHeight();
    const auto deviceHeight = audioSettings != nullptr ? audioSettings->getRecommendedHeight() : 0;
    // Row height 25, 4 rows and a 300 pixel section give (25 + 12) * 4 + 300 + 12 = 460; the half
    // row is rounded down.
    return juce::jmax (0, (rowHeight + rowHeight / 2) * settingsComponent.getNumRows() + deviceHeight + 12);
}
} // namespace halvane::gui
