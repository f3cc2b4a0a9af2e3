#include "PluginStandalone.h"

#include "HV_Shared_Lib/platform/SpecialFolders.h"
#include "HV_Shared_Lib/utils/UserNoticesSource.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <utility>

namespace halvane
{
namespace
{
// Written by the signal handler, read by the watcher on the message thread.
std::atomic<bool> quitSignalReceived{false};
static_assert (std::atomic<bool>::is_always_lock_free);

extern "C" void onQuitSignal (int)
{
    quitSignalReceived.store (true);
}
} // namespace

/** Turns SIGINT and SIGTERM into the desktop's quit request, so that the state is kept as when the
    window is closed (the framework's own SIGINT handler quits without it). */
class PluginStandalone::QuitSignalWatcher : private juce::Timer
{
public:
    QuitSignalWatcher()
    {
        quitSignalReceived = false;

        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        sigaction (SIGINT, &action, nullptr);
        sigaction (SIGTERM, &action, nullptr);

        // A quarter of a second is soon enough to quit and keeps a resting program's thread asleep.
        startTimer (250);
    }

private:
    void timerCallback() override
    {
        if (!quitSignalReceived.exchange (false))
            return;

        // A signal (a logout, kill) never waits for the user.
        if (auto* standalone = dynamic_cast<PluginStandalone*> (juce::JUCEApplicationBase::getInstance()))
            standalone->quitDespiteUnsavedSettings = true;

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
};

PluginStandalone::PluginStandalone()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
}

PluginStandalone::~PluginStandalone() = default;

juce::PropertiesFile* PluginStandalone::getSettings()
{
    if (settingsFile == nullptr)
        settingsFile = std::make_unique<StandaloneSettingsFile> (getSettingsOptions (getApplicationName()));

    return &settingsFile->getProperties();
}

const juce::String PluginStandalone::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

juce::PropertiesFile::Options PluginStandalone::getSettingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = SpecialFolders ("Halvane", applicationName).getUserConfigFolder().getFullPathName();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void PluginStandalone::initialise (const juce::String&)
{
    // Without DISPLAY the framework would try ":0", another user's screen or none at all.
    if (getEnvironmentVariable ("DISPLAY").isEmpty() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "%s needs a graphical display: DISPLAY is not set or its X server cannot be reached.\n",
                      getApplicationName().toRawUTF8());
        setApplicationReturnValue (1);
        quit();
        return;
    }

    quitSignalWatcher = std::make_unique<QuitSignalWatcher>();
    mainWindow.reset (createWindow());

    // What the settings file had to tell goes to the processor's notices, shown by its editor.
    if (auto* holder = mainWindow->getPluginHolder(); holder != nullptr && settingsFile != nullptr)
        if (auto* source = dynamic_cast<UserNoticesSource*> (holder->processor.get()))
            settingsFile->setNoticeTarget (&source->getUserNotices());

    mainWindow->setVisible (true);

    // Written as soon as the devices are open, so settings that cannot be saved are said while the
    // window is open, not found at quit.
    if (auto* holder = mainWindow->getPluginHolder())
        holder->saveAudioDeviceState();
}

StandaloneFilterWindow* PluginStandalone::createWindow()
{
    return new StandaloneFilterWindow (
        getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        getSettings());
}

void PluginStandalone::shutdown()
{
    quitSignalWatcher = nullptr;

    if (settingsFile != nullptr)
        settingsFile->setNoticeTarget (nullptr); // the processor's notices go with the window

    mainWindow = nullptr;

    if (settingsFile != nullptr && ! settingsFile->saveIfNeeded())
        std::fprintf (stderr, "%s: the settings could not be saved to %s (%s)\n", getApplicationName().toRawUTF8(),
                      settingsFile->getFile().getFullPathName().toRawUTF8(), settingsFile->getWriteProblem().toRawUTF8());
}

bool PluginStandalone::keepSettings()
{
    if (auto* holder = mainWindow->getPluginHolder())
    {
        holder->savePluginState();
        holder->saveAudioDeviceState();
    }

    mainWindow->saveWindowPosition();

    if (settingsFile == nullptr)
        return true;

    const bool toldBefore = settingsFile->hasToldChangesAreNotSaved();
    return settingsFile->saveIfNeeded() || toldBefore;
}

void PluginStandalone::systemRequestedQuit()
{
    // The user hears of settings that cannot be kept while the window is still there to say it.
    if (mainWindow != nullptr && ! keepSettings() && ! std::exchange (quitDespiteUnsavedSettings, true))
        return;

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }

    quit();
}
} // namespace halvane
