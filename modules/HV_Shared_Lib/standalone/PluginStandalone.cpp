#include "PluginStandalone.h"

#include "HV_Shared_Lib/platform/SpecialFolders.h"
#include "HV_Shared_Lib/utils/UserNoticesSource.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace halvane
{
namespace
{
// The write end of the watcher's pipe: the signal handler writes a byte, which wakes the message
// thread's event loop. -1 while no watcher lives.
std::atomic<int> quitSignalPipe{-1};
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void onQuitSignal (int)
{
    const auto savedErrno = errno;

    if (const auto fd = quitSignalPipe.load(); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1); // a full pipe holds a quit already
    }

    errno = savedErrno;
}
} // namespace

/** Turns SIGINT and SIGTERM into the desktop's quit request, so that the state is kept as when the
    window is closed (the framework's own SIGINT handler quits without it). The handler only writes to
    a pipe that the message thread's event loop watches, so a resting program spends nothing on it. */
class PluginStandalone::QuitSignalWatcher
{
public:
    QuitSignalWatcher()
    {
        if (::pipe2 (pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
        {
            std::perror ("Osmira: no pipe for quit signals");
            return;
        }

        quitSignalPipe.store (pipeEnds[1]);
        juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [] (int fd) { handleQuitSignal (fd); });

        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        sigaction (SIGINT, &action, nullptr);
        sigaction (SIGTERM, &action, nullptr);
    }

    ~QuitSignalWatcher()
    {
        if (pipeEnds[0] < 0)
            return;

        quitSignalPipe.store (-1);
        juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
    }

private:
    static void handleQuitSignal (int fd)
    {
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}

        // A signal (a logout, kill) never waits for the user.
        if (auto* standalone = dynamic_cast<PluginStandalone*> (juce::JUCEApplicationBase::getInstance()))
            standalone->quitDespiteUnsavedSettings = true;

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    int pipeEnds[2] = { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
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
