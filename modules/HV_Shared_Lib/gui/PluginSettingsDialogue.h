#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "HV_Shared_Lib/gui/PluginSettingsWindow.h"
#include "HV_Shared_Lib/platform/LinkOpener.h"

#include <functional>

namespace halvane::gui
{
/** The settings dialog's content: product line, logo, "Manual", the option rows and, in the
    standalone program, the device section in a scrolling view above them. Message thread. */
class PluginSettingsDialogue : public juce::Component
{
public:
    static inline const juce::String manualAddress { "https://www.halvane.com/osmira/manual" };

    class DialogLF : public GlobalLookAndFeel
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int) override;
        juce::Font getLabelFont (juce::Label&) override;
    };

    PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> settings, std::vector<PluginSettingsComponent::Setting> list,
                            juce::AudioProcessor* processor);
    ~PluginSettingsDialogue() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Osmira (VST3) - v1.0": product, plug-in format and version. */
    static juce::String getProductLine (juce::AudioProcessor::WrapperType wrapper, const juce::String& version);

    /** The dialog's alerts take its whole width (less its margins): half of it is too narrow for
        their texts and buttons. */
    class DialogAlerts : public AlertManager
    {
    public:
        using AlertManager::AlertManager;
        juce::Rectangle<int> getAlertBounds() const override;
    };

    /** Alerts over the dialog. */
    DialogAlerts alerts { this };

    /** "Manual" opens the manual's address in the web browser through this; when that fails, an
        alert says so and holds the address, ready to copy. Tests replace its launcher. */
    LinkOpener linkOpener;

    juce::Label titleLabel;
    juce::TextButton manualButton { "Manual" };
    PluginSettingsWindow settingsWindow;
    juce::Viewport viewport { "viewport" };

private:
    void showManualNotOpened();

    DialogLF dialogLookAndFeel;
    std::unique_ptr<juce::Drawable> logo;
    juce::Rectangle<int> viewportBounds;
};
} // namespace halvane::gui
