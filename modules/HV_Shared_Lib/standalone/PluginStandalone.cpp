#include "PluginStandalone.h"

#include "HV_Shared_Lib/platform/SpecialFolders.h"
#include "HV_Shared_Lib/utils/UserNoticesSource.h"

#include <atomic>
#include <csignal>
#include <cstdio>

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

        startTimer (50);
    }

private:
    void timerCallback() override
    {
        if (!quitSignalReceived.exchange (false))
            return;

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
        std::fprintf (stderr, "%s: the settings could not be saved to %s\n", getApplicationName().toRawUTF8(),
                      settingsFile->getProperties().getFile().getFullPathName().toRawUTF8());
}

void PluginStandalone::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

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
