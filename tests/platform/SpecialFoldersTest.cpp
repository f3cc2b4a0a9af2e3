#include "HV_Shared_Lib/platform/SpecialFolders.h"
#include "TestHome.h"

#include <gtest/gtest.h>

TEST (SpecialFolders, HomeOverridePutsEveryRootBelowOneFolder)
{
    osmira::testing::ScopedTestHome home;
    const halvane::SpecialFolders folders ("Halvane", "Osmira", "/nonexistent/share/Halvane/Osmira");

    EXPECT_EQ (folders.getHomeOverrideVariable(), "OSMIRA_HOME");
    EXPECT_TRUE (folders.getUserDataFolder().isAChildOf (home.getFolder()));
    EXPECT_TRUE (folders.getUserPatchFolder().isAChildOf (home.getFolder()));
    EXPECT_TRUE (folders.getFactoryFolder().isAChildOf (home.getFolder()));
    EXPECT_TRUE (folders.getUserDataFolder().getFullPathName().endsWith ("Halvane/Osmira/Data"));
    EXPECT_TRUE (folders.getUserPatchFolder().getFullPathName().endsWith ("Halvane/Osmira/User Patches"));
    EXPECT_TRUE (folders.getFactoryFolder().getFullPathName().endsWith ("Halvane/Osmira"));
}

TEST (SpecialFolders, FactoryFallsBackToTheInstalledCopyOnlyWhenTheWritableOneIsMissing)
{
    osmira::testing::ScopedTestHome home;
    const auto installed = home.getFolder().getChildFile ("prefix/share/Halvane/Osmira");
    ASSERT_TRUE (installed.createDirectory());

    const halvane::SpecialFolders folders ("Halvane", "Osmira", installed.getFullPathName());
    EXPECT_EQ (folders.findFactoryFolder(), installed);

    ASSERT_TRUE (folders.getFactoryFolder().createDirectory());
    EXPECT_EQ (folders.findFactoryFolder(), folders.getFactoryFolder());
}

TEST (SpecialFolders, WithoutOverrideFollowsXdgVariables)
{
    osmira::testing::ScopedTestHome home;
    unsetenv ("OSMIRA_HOME");
    setenv ("XDG_CONFIG_HOME", (home.getFolder().getFullPathName() + "/cfg").toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", (home.getFolder().getFullPathName() + "/data").toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (home.getFolder().getFullPathName() + "/docs").toRawUTF8(), 1);

    const halvane::SpecialFolders folders ("Halvane", "Osmira");
    EXPECT_EQ (folders.getUserDataFolder(), home.getFolder().getChildFile ("cfg/Halvane/Osmira/Data"));
    EXPECT_EQ (folders.getFactoryFolder(), home.getFolder().getChildFile ("data/Halvane/Osmira"));
    EXPECT_EQ (folders.getUserPatchFolder(), home.getFolder().getChildFile ("docs/Halvane/Osmira/User Patches"));

    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
}

TEST (SpecialFolders, ARelocatedProgramFindsTheFactoryDataBesideIt)
{
    osmira::testing::ScopedTestHome home;
    const auto prefix = home.getFolder().getChildFile ("prefix");
    const auto beside = prefix.getChildFile ("share/Halvane/Osmira");
    const auto installed = home.getFolder().getChildFile ("usr/share/Halvane/Osmira");
    ASSERT_TRUE (beside.createDirectory());
    ASSERT_TRUE (installed.createDirectory());
    unsetenv ("OSMIRA_HOME");
    setenv ("XDG_DATA_HOME", (home.getFolder().getFullPathName() + "/data").toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", (home.getFolder().getFullPathName() + "/cfg").toRawUTF8(), 1);

    const halvane::SpecialFolders folders ("Halvane", "Osmira", installed.getFullPathName(), prefix.getChildFile ("bin/Osmira"));
    EXPECT_EQ (folders.getUserConfigFolder(), home.getFolder().getChildFile ("cfg/Halvane/Osmira"));
    EXPECT_EQ (folders.findFactoryFolder(), beside) << "the program's own data comes before an older installed copy";

    ASSERT_TRUE (beside.deleteRecursively());
    EXPECT_EQ (folders.findFactoryFolder(), installed);

    ASSERT_TRUE (folders.getFactoryFolder().createDirectory());
    EXPECT_EQ (folders.findFactoryFolder(), folders.getFactoryFolder()) << "the user's writable copy wins";

    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

TEST (SpecialFolders, TheHomeOverrideIgnoresDataBesideTheProgram)
{
    osmira::testing::ScopedTestHome home;
    const auto prefix = home.getFolder().getChildFile ("prefix");
    ASSERT_TRUE (prefix.getChildFile ("share/Halvane/Osmira").createDirectory());

    const halvane::SpecialFolders folders ("Halvane", "Osmira", {}, prefix.getChildFile ("bin/Osmira"));
    EXPECT_EQ (folders.getUserConfigFolder(), home.getFolder().getChildFile ("config/Halvane/Osmira"));
    EXPECT_EQ (folders.findFactoryFolder(), folders.getFactoryFolder());
}
