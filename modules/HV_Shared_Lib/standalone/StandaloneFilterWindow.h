#pragma once

#include "StandalonePluginHolder.h"
#include "StandalonePluginHolderOwner.h"

#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <optional>

namespace halvane
{
/** The standalone program's main window: shows the processor's editor, owns the plug-in holder
    and keeps its screen position in the settings ("windowX", "windowY").

    Its title bar carries only the minimise and close buttons: there is no options menu, since the
    devices are chosen in the editor's settings dialog, which finds the holder through
    getPluginHolder (StandalonePluginHolderOwner::findPluginHolder from code built into every
    format). The window is resizable exactly when the editor is, within the editor's own
    constrainer. Message thread only. */
class StandaloneFilterWindow : public juce::DocumentWindow, public StandalonePluginHolderOwner
{
public:
    /** The settings are not owned and may be null. */
    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                            const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<StandalonePluginHolder::PluginInOuts>& channels = {});
    ~StandaloneFilterWindow() override;

    /** Where a window of this size opens: at the stored position pulled inside the user area of
        the display that holds it, or centred on the primary display when none is stored (-100
        stands for absent). */
    static juce::Point<int> getInitialPosition (const juce::PropertySet* settings, int width, int height);

    /** The user area of the display that holds most of `bounds` (or the nearest; for empty bounds
        the primary display's); tests inject one with setUserAreaOverride. */
    static std::optional<juce::Rectangle<int>> getUserAreaFor (juce::Rectangle<int> bounds);
    static void setUserAreaOverride (std::optional<juce::Rectangle<int>> area);

    /** `bounds` moved the least that puts it inside `area`; one too large for it keeps its top left
        at the area's. */
    static juce::Rectangle<int> pullInside (juce::Rectangle<int> bounds, juce::Rectangle<int> area);

    /** The window grows with the editor keeping its top left: then it moves back inside the user
        area, its window frame included, so the resize corner and the editor's edges stay in reach. */
    void childBoundsChanged (juce::Component* child) override;

    juce::AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() const noexcept { return pluginHolder->deviceManager; }

    /** Asks the application to quit as the desktop would (it keeps the settings first); without
        one, stores the processor state and quits. */
    void closeButtonPressed() override;

    /** Stores the window's position under "windowX" and "windowY". */
    void saveWindowPosition();

    StandalonePluginHolder* getPluginHolder() override { return pluginHolder.get(); }

    gui::GlobalLookAndFeel& getWindowLookAndFeel() noexcept { return lookAndFeel; }

private:
    class MainContentComponent;

    /** Wraps the editor's own constrainer and adds the window's border (the content border, plus
        the banner while it shows), so that the window only takes sizes the editor accepts. */
    class DecoratorConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit DecoratorConstrainer (StandaloneFilterWindow& window) : owner (window) {}

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

    private:
        StandaloneFilterWindow& owner;
    };

    MainContentComponent* getMainContent() const;
    void keepInsideUserArea();

    // The toolkit's look draws the title bar and whatever has none of its own; declared first so
    // that it outlives everything it draws.
    gui::GlobalLookAndFeel lookAndFeel;
    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    DecoratorConstrainer decoratorConstrainer{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
} // namespace halvane
