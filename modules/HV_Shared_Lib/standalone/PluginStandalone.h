#pragma once

#include "StandaloneFilterWindow.h"
#include "StandaloneSettingsFile.h"

#include "HV_Shared_Lib/utils/ProductInfo.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace halvane
{
/** The standalone program: one main window around the processor and its editor, and a settings
    file of its own ("<config>/Halvane/<name>/<name>.settings", XML) that keeps the processor state,
    the device setup, the input-mute choice and the window position. A damaged settings file is kept
    aside and one that cannot be written is reported (StandaloneSettingsFile); the processor's
    notices carry that to its editor when the processor keeps notices (UserNoticesSource).

    The program needs a graphical display: without one it says so on stderr and ends with code 1.
    SIGINT and SIGTERM quit it the way the desktop does, keeping the processor state. Message
    thread only. */
class PluginStandalone : public juce::JUCEApplication
{
public:
    PluginStandalone();
    ~PluginStandalone() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override { return ProductInfo::version; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** Keeps the processor state, the device setup and the window position and writes the settings
        while the window is still open; while modal windows stand they are dismissed and the request
        repeats 100 ms later, else the program quits. When the settings cannot be written and the user
        had not been told yet, the editor now says so and the program stays open: the next request
        quits. A quit signal always quits (the failure then goes to stderr). */
    void systemRequestedQuit() override;

    virtual StandaloneFilterWindow* createWindow();

    /** The options of the settings file: where it lives, its format and when it is written. */
    static juce::PropertiesFile::Options getSettingsOptions (const juce::String& applicationName);

    StandaloneFilterWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** The settings file, opened on first use. */
    juce::PropertiesFile* getSettings();

private:
    class QuitSignalWatcher;

    /** Puts what the settings keep into them and writes them; false when that failed and the user
        learns of it only now. */
    bool keepSettings();

    std::unique_ptr<StandaloneSettingsFile> settingsFile;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<QuitSignalWatcher> quitSignalWatcher;
    bool quitDespiteUnsavedSettings = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStandalone)
};
} // namespace halvane
