#pragma once

#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "HV_Shared_Lib/gui/TooltipHandler.h"
#include "HV_Shared_Lib/gui/TranslucentOverlay.h"
#include "components/AlertManager.h"
#include "components/Image.h"
#include "browser/PatchBrowser.h"
#include "editor/EditorTooltipWindow.h"
#include "editor/PluginFrame.h"
#include "panels/ExtensionPanel.h"
#include "panels/MainPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

namespace osmira::panels
{
using components::PatchBrowser;

/** Everything the editor shows, laid out at the design width of 2600 pixels and scaled as a whole by
    the editor: from back to front the background picture, the extension panel (extended layout
    only), the main panel, the dimming layer and the patch browser, the frame with header and footer.

    The panel also owns what all panels share: the framework's tooltip window, the alert manager that
    shows every alert of the editor in the toolkit's look (logo, accent frame, its buttons), among them
    the processor's user notices once the panel is on screen, and the value-tip handler. Message
    thread. */
class PluginPanel : public juce::Component,
                    private juce::ValueTree::Listener,
                    private juce::ChangeListener,
                    private juce::Timer
{
public:
    static constexpr int designWidth = 2600;
    static constexpr int normalDesignHeight = 1223;
    static constexpr int extensionPanelHeight = 283;
    static constexpr int extendedDesignHeight = normalDesignHeight + extensionPanelHeight;
    static constexpr float browserOverlayOpacity = 0.4f;
    static constexpr int noticeRetryMilliseconds = 250;

    explicit PluginPanel (PluginProcessor& processor);
    ~PluginPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    components::Image& getBackground() noexcept { return background; }
    ExtensionPanel& getExtensionPanel() noexcept { return extensionPanel; }
    MainPanel& getMainPanel() noexcept { return mainPanel; }
    PatchBrowser& getPatchBrowser() noexcept { return patchBrowser; }
    ::AlertManager& getAlertManager() noexcept { return alertManager; }
    juce::Component& getBrowserOverlay() noexcept { return browserOverlay; }
    components::PluginFrame& getFrame() noexcept { return frame; }
    components::EditorTooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

    /** Draws the panel at the editor's scale and tells both browsers, whose popups open at it. */
    void setEditorTransform (const juce::AffineTransform& transform);

    /** Shows an alert with title, text and a "Close" button over the panel. */
    void showAlert (const juce::String& title, const juce::String& message);

    /** True while an alert stands; the frame then keeps every click. */
    bool isAlertStanding() const noexcept { return alertManager.getNumAlerts() > 0; }

    /** In the standalone program, once per run: a notice that no audio output is open and how to
        choose one (the settings dialog says so too while it is open). */
    void reportNoAudioOutput();
    static inline const juce::String noAudioOutputMessage{
        "No audio output is open, so Osmira is silent.\nOpen Settings in the header and choose an audio device type and an "
        "output device."};

    /** Shows the processor's waiting user notices as alerts once the panel is really on screen, with
        the image archive's problems (once per process) among them; until then they keep waiting, so
        an editor a host only creates to probe for one uses none up. */
    void showPendingNotices();

    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void updateBrowserVisibility();
    void updateValueTipTimeout();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    PluginProcessor& processor;
    juce::ValueTree userSettings;
    juce::ValueTree instanceSettings;
    // First, so panels still find it while they are destroyed. Its alerts are drawn by the toolkit's
    // look-and-feel, whatever the editor's own.
    ::AlertManager alertManager { this, std::make_unique<halvane::gui::GlobalLookAndFeel>() };
    components::Image background;
    PatchBrowser patchBrowser;
    components::PluginFrame frame;
    ExtensionPanel extensionPanel;
    MainPanel mainPanel;
    halvane::gui::TranslucentOverlay browserOverlay;
    components::EditorTooltipWindow tooltipWindow{this};

    // Last, so it lets go of every control before they are destroyed; "TimeoutLength" sets its delay.
    halvane::gui::TooltipHandler valueTips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPanel)
};
} // namespace osmira::panels
