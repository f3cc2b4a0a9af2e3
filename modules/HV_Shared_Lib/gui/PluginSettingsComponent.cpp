/*
 * Builds one combo box with a label for each setting and writes the chosen index to the shared
 * tree as soon as it changes. The tree must not be null, since both the constructor and the rows
 * dereference it.
 */
#include "HV_Shared_Lib/gui/PluginSettingsComponent.h"

namespace halvane::gui
{
void PluginSettingsComponent::DropdownOption::init (PluginSettingsComponent& owner, const juce::StringArray& choices,
                                                    const juce::String& labelText, const juce::Identifier& settingKey)
{
    key = settingKey;
    owner.addAndMakeVisible (this);
    addItemList (choices, 1);
    setJustificationType (juce::Justification::centredLeft);

    label.setText (labelText + ":", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (this, true);

    auto& tree = *owner.settings;
    // A missing key reads as 0 and selects the first choice. An index outside the list leaves the
    // box without a selection, and the stored value is not touched.
    selectedIndex = (int) tree[key];
    if (selectedIndex >= 0 && selectedIndex < getNumItems())
        setSelectedItemIndex (selectedIndex, juce::dontSendNotification);

    onChange = [this, &tree]
    {
        const auto index = getSelectedItemIndex();
        tree.setProperty (key, index, nullptr);
        selectedIndex = index;
    };
}

PluginSettingsComponent::PluginSettingsComponent (std::shared_ptr<juce::ValueTree> settingsTree,
                                                  const std::vector<Setting>& list)
    : settings (std::move (settingsTree))
{
    for (const auto& setting : list)
    {
        auto option = std::make_unique<DropdownOption>();
        option->init (*this, setting.choices, setting.label, setting.key);
        options.push_back (std::move (option));
    }
    settings->addListener (this);
}

PluginSettingsComponent::~PluginSettingsComponent()
{
    settings->removeListener (this);
}

void PluginSettingsComponent::resized()
{
    const auto w = getWidth();
    auto h = getHeight(), y = 0;
    // Rows are 24 pixels high with gaps of 12 until the height runs out. At a height of 50 the
    // second row starts at y 36 and gets 14 pixels, and later rows get none.
    for (auto& option : options)
    {
        const auto height = juce::jmin (h, rowHeight);
        option->setBounds (juce::roundToInt (w * 0.5), y, juce::roundToInt (w * 0.45), height);
        const auto gap = juce::jmin (h - height, rowHeight / 2);
        h -= height + gap;
        y += height + gap;
    }
}
} // namespace halvane::gui
