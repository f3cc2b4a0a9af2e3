#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/PluginFrameComponent.h"
#include "HV_Shared_Lib/gui/PluginSettingsComponent.h"
#include "editor/PluginFooter.h"
#include "editor/PluginHeader.h"

#include <functional>
#include <memory>
#include <vector>

class PluginProcessor;

namespace osmira::components
{
/** The header and footer strip over the whole plug-in panel. Clicks outside the strips fall through
    to the panels, except while an alert stands: then the frame keeps every click. The frame owns the
    settings dialog, which its header's Settings button opens and closes. Message thread. */
class PluginFrame : public halvane::gui::PluginFrameComponent<PluginHeader, PluginFooter>, public juce::KeyListener
{
public:
    /** `isAlertStanding` tells whether the panel holds at least one alert; `alerts` shows the
        footer's questions and results. */
    PluginFrame (PluginProcessor& processor, std::function<bool()> isAlertStanding, halvane::gui::AlertManager* alerts);
    ~PluginFrame() override;

    bool hitTest (int x, int y) override;

    /** The settings dialog's rows: browser font scale, tooltip time-out, MPE default, voice allocation. */
    static std::vector<halvane::gui::PluginSettingsComponent::Setting> createSettingsList();

    /** Opens the settings dialog, or closes it when it shows. */
    void showSettingsWindow();

    /** Escape closes the settings dialog also when the keyboard focus stayed with the editor's
        window; the editor listens to its keys with this. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using halvane::gui::PluginFrameComponent<PluginHeader, PluginFooter>::keyPressed;

    juce::DialogWindow* getSettingsDialogWindow() noexcept { return settingsDialogWindow.get(); }

private:
    PluginProcessor& processor;
    std::function<bool()> isAlertStanding;
    std::unique_ptr<juce::DialogWindow> settingsDialogWindow;
};
} // namespace osmira::components
