#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace halvane::gui
{
/** The settings dialog's option rows: each a label and a combo box whose selected index is stored
    at once as an integer under its key of the user-settings tree. Message thread. */
class PluginSettingsComponent : public juce::Component, public juce::ValueTree::Listener
{
public:
    struct Setting
    {
        juce::StringArray choices;
        juce::String label;
        juce::Identifier key;
    };

    class DropdownOption : public juce::ComboBox
    {
    public:
        void init (PluginSettingsComponent& owner, const juce::StringArray& choices, const juce::String& labelText,
                   const juce::Identifier& settingKey);

        int selectedIndex = 0;
        juce::Label label;
        juce::Identifier key;
    };

    PluginSettingsComponent (std::shared_ptr<juce::ValueTree> settings, const std::vector<Setting>& list);
    ~PluginSettingsComponent() override;

    void resized() override;

    int getRowHeight() const noexcept { return rowHeight; }
    int getNumRows() const noexcept { return (int) options.size(); }
    DropdownOption& getOption (int index) { return *options[(size_t) index]; }

private:
    std::shared_ptr<juce::ValueTree> settings;
    int rowHeight = 24;
    std::vector<std::unique_ptr<DropdownOption>> options;
};
} // namespace halvane::gui
