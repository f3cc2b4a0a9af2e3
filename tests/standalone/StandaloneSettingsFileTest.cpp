// The standalone program's settings file when it is damaged, odd or cannot be written: one fixture per
// case. Nothing hangs, the damaged content is kept beside, the user is told what was reset, and a
// file the user marked read-only stays as it is.

#include "HV_Shared_Lib/standalone/PluginStandalone.h"
#include "HostileFiles.h"
#include "HV_Shared_Lib/standalone/StandaloneSettingsFile.h"
#include "HV_Shared_Lib/utils/UserNoticesSource.h"
#include "editor/PluginEditor.h"

#include "ContentChecksum.h"
#include "IndependentXmlParser.h"
#include "ScopedFilePermissionChecks.h"
#include "TestHome.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace osmira::testing::settings_file
{

namespace
{
constexpr int limitMs = 2000;

enum class Damage
{
    truncated,
    garbage,
    empty,
    wrongRoot,
    entities,
    fifo,
    folder,
    readOnly,
    readOnlyFolder,
    folderIsAFile
};

struct Case
{
    const char* name;
    Damage damage;
    const char* notice;  // names the damage
    bool keptAsBackup;   // the unreadable file is beside as "Osmira.settings.bak"
    bool settingsKept;   // the stored window position is still read
    bool laterSaveWorks; // a change is written
};

const Case cases[] = {
    { "truncated", Damage::truncated, "could not be read (it is damaged), so the audio and MIDI device choices", true, false, true },
    { "garbage", Damage::garbage, "could not be read (it is damaged)", true, false, true },
    { "empty", Damage::empty, "could not be read (it is empty)", true, false, true },
    { "wrong root", Damage::wrongRoot, "could not be read (it is damaged)", true, false, true },
    { "nested entities", Damage::entities, "could not be read (it declares entities or an external document type, which are never read)", true, false, true },
    { "FIFO", Damage::fifo, "could not be read (it is not a regular file)", true, false, true },
    { "folder", Damage::folder, "cannot be used (it is a folder, not a file)", false, false, false },
    { "read-only", Damage::readOnly, "is marked read-only, so changes to the audio and MIDI device choices", false, true, false },
    { "read-only folder", Damage::readOnlyFolder, "(Permission denied). Changes to the audio and MIDI device choices", false, true, false },
    { "folder is a file", Damage::folderIsAFile, "cannot be saved to", false, false, false },
};

class StandaloneSettingsFileTest : public ::testing::TestWithParam<Case>
{
protected:
    StandaloneSettingsFileTest()
    {
        juce::PropertiesFile good (options);
        good.setValue ("windowX", 123);
        EXPECT_TRUE (good.save());
    }

    ~StandaloneSettingsFileTest() override
    {
        permissionsHold.reset();
        ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    }

    void damage (Damage kind)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);

        switch (kind)
        {
            case Damage::truncated: ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize() / 2)); break;
            case Damage::garbage:
            {
                juce::MemoryBlock noise (content.getSize());
                juce::Random (99).fillBitsRandomly (noise.getData(), noise.getSize());
                ASSERT_TRUE (file.replaceWithData (noise.getData(), noise.getSize()));
                break;
            }
            case Damage::empty: ASSERT_TRUE (file.deleteFile() && file.create().wasOk()); break;
            case Damage::wrongRoot: ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<SETTINGS windowX=\"123\"/>")); break;
            case Damage::entities:
                ASSERT_TRUE (file.replaceWithText (hostile::withNestedEntities (file.loadFileAsString().replace ("val=\"123\"", "val=\"123" + hostile::nestedEntityReferences + "\""))));
                break;
            case Damage::fifo: ASSERT_TRUE (file.deleteFile() && hostile::make (hostile::Special::fifo, file)); break;
            case Damage::folder:
                ASSERT_TRUE (file.deleteFile() && hostile::make (hostile::Special::folder, file));
                ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("the user's"));
                break;
            case Damage::readOnly: ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0); break;
            case Damage::readOnlyFolder:
                ASSERT_EQ (::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0555), 0);
                permissionsHold.emplace(); // root too
                break;
            case Damage::folderIsAFile:
            {
                const auto folder = file.getParentDirectory();
                ASSERT_TRUE (folder.deleteRecursively());
                ASSERT_TRUE (folder.replaceWithText ("a file where the folder belongs"));
                break;
            }
        }
    }

    ScopedTestHome home;
    juce::PropertiesFile::Options options = halvane::PluginStandalone::getSettingsOptions ("Osmira");
    juce::File file = options.getDefaultFile();
    std::optional<ScopedFilePermissionChecks> permissionsHold;
};
} // namespace

TEST_P (StandaloneSettingsFileTest, OpensWithoutHangingKeepsTheDamagedFileAndSaysWhatWasReset)
{
    const auto& c = GetParam();
    damage (c.damage);

    const auto original = fileContentChecksum (file);
    const auto folderContent = fileContentChecksum (file.getParentDirectory());

    std::unique_ptr<halvane::StandaloneSettingsFile> settings;
    {
        const ScopedWatchdog watchdog (limitMs, juce::String ("opening a settings file: ") + c.name);
        settings = std::make_unique<halvane::StandaloneSettingsFile> (options);
    }

    EXPECT_EQ (settings->getProperties().getIntValue ("windowX", -1), c.settingsKept ? 123 : -1) << c.name;

    settings->getProperties().setValue ("windowY", 7);
    {
        const ScopedWatchdog watchdog (limitMs, juce::String ("saving a settings file: ") + c.name);
        EXPECT_EQ (settings->saveIfNeeded(), c.laterSaveWorks) << c.name;
    }

    // The message is named, once, and waits for a notice target.
    juce::StringArray messages;
    for (const auto& problem : settings->getWaitingProblems())
        messages.add (problem.title + ": " + problem.message);

    EXPECT_TRUE (messages.joinIntoString ("\n").contains (c.notice)) << c.name << ":\n" << messages.joinIntoString ("\n");
    EXPECT_TRUE (messages.joinIntoString ("\n").contains (file.getFullPathName())) << "the real path, " << c.name;
    EXPECT_EQ (messages.size(), 1) << messages.joinIntoString ("\n");

    // What is said on stderr at the very end, should a save fail there, has the reason too.
    EXPECT_EQ (settings->getWriteProblem().isEmpty(), c.laterSaveWorks) << c.name;

    halvane::UserNotices notices;
    settings->setNoticeTarget (&notices);
    EXPECT_TRUE (settings->getWaitingProblems().empty());
    EXPECT_EQ ((int) notices.takePending().size(), 1);

    settings->setNoticeTarget (nullptr);
    settings.reset();

    // No file of the user's is lost.
    const auto backup = file.getSiblingFile ("Osmira.settings.bak");

    if (c.keptAsBackup)
        EXPECT_EQ (fileContentChecksum (backup), original) << c.name;
    else
        EXPECT_FALSE (backup.exists()) << c.name;

    if (c.laterSaveWorks)
        EXPECT_EQ (juce::PropertiesFile (options).getIntValue ("windowY"), 7) << c.name;
    else if (c.damage == Damage::folderIsAFile)
        EXPECT_EQ (fileContentChecksum (file.getParentDirectory()), folderContent);
    else
        EXPECT_EQ (fileContentChecksum (file), original) << c.name << ": left as it was";

    if (c.damage == Damage::folder)
        EXPECT_EQ (file.getChildFile ("inside.txt").loadFileAsString(), "the user's");
}

INSTANTIATE_TEST_SUITE_P (Cases, StandaloneSettingsFileTest, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          {
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST (StandaloneSettingsFileValues, ValuesThatDeclareEntitiesOrHoldCharactersXmlForbidsAreNamedAndNeverWrittenBack)
{
    const ScopedTestHome home;
    const auto options = halvane::PluginStandalone::getSettingsOptions ("Osmira");
    const auto file = options.getDefaultFile();

    // The file itself declares nothing, but a value holds a text that would (the framework parses
    // every value as XML when it saves, and the device setup whenever it is asked for), and values
    // hold characters XML forbids, as references the framework's parser reads without a word.
    // Written as text: the framework's own writer would parse that value.
    juce::XmlElement document ("PROPERTIES");
    const auto addValue = [&document] (const char* name, const juce::String& value)
    {
        auto* element = document.createNewChildElement ("VALUE");
        element->setAttribute ("name", name);
        element->setAttribute ("val", value);
    };
    addValue ("audioSetup", hostile::withNestedEntities ("<DEVICESETUP deviceType=\"" + hostile::nestedEntityReferences + "\"/>"));
    addValue ("windowX", "123");
    addValue ("filterState", "AAAA");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (document.toString().replace ("val=\"AAAA\"", "val=\"A&#1;A&#xD800;A\"")));

    std::unique_ptr<halvane::StandaloneSettingsFile> settings;
    const auto cost = runWithinBounds ("opening settings whose value declares entities", 5000, 50 * 1024 * 1024,
                                       [&] { settings = std::make_unique<halvane::StandaloneSettingsFile> (options); });
    EXPECT_LT (cost.peakGrowthBytes, 50 * 1024 * 1024);

    auto& properties = settings->getProperties();
    EXPECT_FALSE (properties.containsKey ("audioSetup"));
    EXPECT_EQ (properties.getIntValue ("windowX"), 123);
    EXPECT_EQ (properties.getValue ("filterState"), "A" + juce::String::charToString (0xfffd) + "A" + juce::String::charToString (0xfffd) + "A");

    ASSERT_EQ (settings->getWaitingProblems().size(), 1u);
    const auto& problem = settings->getWaitingProblems().front().message;
    EXPECT_TRUE (problem.contains (file.getFullPathName())) << problem;
    EXPECT_TRUE (problem.contains ("2 characters that XML does not allow")) << problem;
    EXPECT_TRUE (problem.contains ("audioSetup")) << problem;

    // A value set now with a control character (a device named so) is saved as XML others read.
    properties.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Card&#7;\"/>");
    properties.setValue ("windowY", juce::String ("4") + juce::String::charToString (0x1b) + "5");
    const auto saving = runWithinBounds ("saving settings", 5000, 50 * 1024 * 1024, [&] { EXPECT_TRUE (settings->saveIfNeeded()); });
    EXPECT_LT (saving.peakGrowthBytes, 50 * 1024 * 1024);
    EXPECT_EQ (IndependentXmlParser::checkFile (file), "");
    EXPECT_FALSE (file.loadFileAsString().contains ("DOCTYPE"));

    settings->setNoticeTarget (nullptr);
    settings.reset();
    EXPECT_EQ (IndependentXmlParser::checkFile (file), "");
}

namespace
{
/** Runs the whole program in this (child) process over a damaged settings file and ends with 0 when
    its editor, on screen, shows the notice that names the damage. */
[[noreturn]] void runProgramOverADamagedSettingsFile()
{
    static juce::String shown;

    const auto file = halvane::PluginStandalone::getSettingsOptions ("Osmira").getDefaultFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"windowX\"");

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new halvane::PluginStandalone(); };

    static std::function<void (int)> look = [] (int attemptsLeft)
    {
        auto* holder = halvane::StandalonePluginHolderOwner::findPluginHolder();
        auto* editor = holder != nullptr && holder->processor != nullptr ? dynamic_cast<PluginEditor*> (holder->processor->getActiveEditor())
                                                                         : nullptr;

        // Other notices (no audio output on a machine without one) may stand beside it.
        if (editor != nullptr)
            for (int i = 0; i < editor->getPanel().getAlertManager().getNumAlerts(); ++i)
                if (const auto message = editor->getPanel().getAlertManager().getAlert (i)->getMessage();
                    message.contains ("settings file"))
                    shown = message;

        if (shown.isNotEmpty() || attemptsLeft == 0)
            juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
        else
            juce::Timer::callAfterDelay (100, [attemptsLeft] { look (attemptsLeft - 1); });
    };

    juce::MessageManager::callAsync ([] { look (100); });
    const auto exitCode = juce::JUCEApplicationBase::main();

    std::fprintf (stderr, "exit %d, notice: %s\n", exitCode, shown.toRawUTF8());
    std::_Exit (exitCode == 0 && shown.contains ("could not be read (it is damaged)") ? 0 : 1);
}

/** Runs the whole program in this (child) process; once it is up, its settings folder can no longer
    be written (read-only, for root too) and the user closes the window. Ends with 0 when the first
    close kept the window open with the editor saying where and why the settings were not saved, and
    the second close quit. */
[[noreturn]] void runProgramWhoseSettingsCannotBeSavedAtQuit()
{
    static juce::String shown;
    static bool openAfterFirstClose = false;
    static std::optional<ScopedFilePermissionChecks> permissionsHold;

    const auto file = halvane::PluginStandalone::getSettingsOptions ("Osmira").getDefaultFile();
    file.getParentDirectory().createDirectory();
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new halvane::PluginStandalone(); };

    static std::function<void (int)> look = [] (int attemptsLeft)
    {
        auto* holder = halvane::StandalonePluginHolderOwner::findPluginHolder();
        auto* editor = holder != nullptr && holder->processor != nullptr ? dynamic_cast<PluginEditor*> (holder->processor->getActiveEditor())
                                                                         : nullptr;
        openAfterFirstClose = openAfterFirstClose || editor != nullptr;

        if (editor != nullptr)
            for (int i = 0; i < editor->getPanel().getAlertManager().getNumAlerts(); ++i)
                if (const auto message = editor->getPanel().getAlertManager().getAlert (i)->getMessage(); message.contains ("settings"))
                    shown = message;

        if (shown.isNotEmpty() || attemptsLeft == 0)
            juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
        else
            juce::Timer::callAfterDelay (100, [attemptsLeft] { look (attemptsLeft - 1); });
    };

    juce::MessageManager::callAsync (
        [file]
        {
            // From now on nothing more can be written there.
            ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0555);
            permissionsHold.emplace();
            juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
            look (100);
        });

    const auto exitCode = juce::JUCEApplicationBase::main();
    permissionsHold.reset();
    ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);

    std::fprintf (stderr, "exit %d, open after the first close %d, notice: %s\n", exitCode, (int) openAfterFirstClose, shown.toRawUTF8());
    std::_Exit (exitCode == 0 && openAfterFirstClose && shown.contains (file.getFullPathName() + " (Permission denied)") ? 0 : 1);
}

TEST (PluginStandaloneNotices, SettingsThatCannotBeSavedAtQuitAreSaidInTheWindowBeforeItCloses)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ScopedTestHome home;
    EXPECT_EXIT (runProgramWhoseSettingsCannotBeSavedAtQuit(), ::testing::ExitedWithCode (0), "open after the first close 1, notice: ");
}

TEST (PluginStandaloneNotices, TheEditorShowsWhatTheSettingsFileHadToTell)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ScopedTestHome home;
    EXPECT_EXIT (runProgramOverADamagedSettingsFile(), ::testing::ExitedWithCode (0), "notice: The program's settings file");
}
} // namespace
} // namespace osmira::testing::settings_file
