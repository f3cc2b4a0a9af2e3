/*
 * Checks where the standalone program keeps its settings and how it quits. The first test reads
 * the storage options under two environment variables. The second runs the whole program in a
 * child process, asks it to quit while an alert is open, and reads the settings file afterwards;
 * the child reports through its exit code and one line on stderr.
 */
#include "HV_Shared_Lib/standalone/PluginStandalone.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
TEST (PluginStandalone, TheSettingsFileIsXmlInTheUsersConfigurationFolder)
{
    // Points the program at a temporary home, so the real settings of the user are not touched.
    osmira::testing::ScopedTestHome home;

    const auto options = halvane::PluginStandalone::getSettingsOptions ("Osmira");
    EXPECT_EQ (options.getDefaultFile(), home.getFolder().getChildFile ("config/Halvane/Osmira/Osmira.settings"));
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.commonToAllUsers);

    // With OSMIRA_HOME gone, XDG_CONFIG_HOME decides the folder. The variables belong to the whole
    // process, so the second is removed again at the end.
    unsetenv ("OSMIRA_HOME");
    setenv ("XDG_CONFIG_HOME", (home.getFolder().getFullPathName() + "/xdg").toRawUTF8(), 1);
    EXPECT_EQ (halvane::PluginStandalone::getSettingsOptions ("Osmira").getDefaultFile(),
               home.getFolder().getChildFile ("xdg/Halvane/Osmira/Osmira.settings"));
    unsetenv ("XDG_CONFIG_HOME");
}

/** Runs the whole program in this (child) process: a modal alert stands when the system asks it to
    quit. Ends with 0 when the settings dialog's lookup found the holder, the alert went, the state
    was saved and the program ended within 1 s. */
[[noreturn]] void runProgramAndQuitOverAnAlert()
{
    // Static, because the lambdas below capture nothing and still have to write to them.
    static double quitRequestedAt = 0.0;
    static bool holderFound = false;

    // main() calls this function to create the application object.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new halvane::PluginStandalone(); };

    // Queued before main() starts the message loop, so it runs as soon as the loop does.
    juce::MessageManager::callAsync (
        []
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING", "Something to answer");

            juce::Timer::callAfterDelay (200,
                                         []
                                         {
                                             if (juce::ModalComponentManager::getInstance()->getNumModalComponents() != 1)
                                                 std::fprintf (stderr, "the alert is not up\n");

                                             holderFound = halvane::StandalonePluginHolderOwner::findPluginHolder() != nullptr;

                                             // Taken right before the request, so the 200 ms wait
                                             // for the alert does not count.
                                             quitRequestedAt = juce::Time::getMillisecondCounterHiRes();
                                             juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
                                         });
        });

    const auto exitCode = juce::JUCEApplicationBase::main();
    const auto quitMilliseconds = juce::Time::getMillisecondCounterHiRes() - quitRequestedAt;

    const auto settingsFile = halvane::PluginStandalone::getSettingsOptions ("Osmira").getDefaultFile();
    const auto xml = juce::parseXML (settingsFile);
    bool stateSaved = false;

    // A missing or unreadable file leaves stateSaved false. An entry counts only with more than
    // 100 characters, so an empty state is not taken for a saved one.
    if (xml != nullptr)
        for (auto* value : xml->getChildIterator())
            stateSaved = stateSaved || (value->getStringAttribute ("name") == "filterState" &&
                                        value->getStringAttribute ("val").length() > 100);

    const auto alertsLeft = juce::ModalComponentManager::getInstance()->getNumModalComponents();
    std::fprintf (stderr, "exit %d, quit took %.0f ms, holder found %d, state saved %d, alerts left %d\n", exitCode,
                  quitMilliseconds, (int)holderFound, (int)stateSaved, alertsLeft);

    // _Exit ends the child at once, without static destructors or exit handlers that could change
    // the result.
    std::_Exit (exitCode == 0 && holderFound && stateSaved && alertsLeft == 0 && quitMilliseconds < 1000.0 ? 0 : 1);
}

TEST (PluginStandalone, QuittingWhileAnAlertStandsClosesItSavesTheStateAndEndsWithinASecond)
{
    // This style starts the test program anew for the child instead of going on in a forked copy,
    // which matters once threads are running.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // Both must fit: the exit code 0 and the text on stderr.
    EXPECT_EXIT (runProgramAndQuitOverAnAlert(), ::testing::ExitedWithCode (0), "holder found 1, state saved 1, alerts left 0");
}
} // namespace
