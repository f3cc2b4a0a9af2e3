/*
 * Checks where SpecialFolders places the user and factory folders, and in which order
 * findFactoryItem searches for factory data. The tests build small folder trees inside a
 * ScopedTestHome and compare the resolved paths with them. The roots come from OSMIRA_HOME when it
 * is set and from the XDG variables otherwise; in the second case data beside the program wins
 * over the writable folder, which wins over the configured install path. Environment variables
 * belong to the whole process, so tests that set the XDG ones unset them again at the end.
 */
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
    // createDirectory also makes missing parents, so the installed copy is on disk while the
    // writable factory folder has no Patches yet.
    ASSERT_TRUE (installed.getChildFile ("Patches").createDirectory());

    const halvane::SpecialFolders folders ("Halvane", "Osmira", installed.getFullPathName());
    EXPECT_EQ (folders.findFactoryItem ("Patches"), installed.getChildFile ("Patches"));

    // The same object must now give another answer, so findFactoryItem has to look at the disk on
    // each call and cannot keep its first result.
    ASSERT_TRUE (folders.getFactoryFolder().getChildFile ("Patches").createDirectory());
    EXPECT_EQ (folders.findFactoryItem ("Patches"), folders.getFactoryFolder().getChildFile ("Patches"));
}

TEST (SpecialFolders, EachFactoryItemComesFromTheFirstPlaceThatHasIt)
{
    osmira::testing::ScopedTestHome home;
    const auto installed = home.getFolder().getChildFile ("prefix/share/Halvane/Osmira");
    ASSERT_TRUE (installed.getChildFile ("Patches").createDirectory());
    ASSERT_TRUE (installed.getChildFile ("data.cpt5").create());

    // The user imported a controller map: the writable folder exists but holds no factory data.
    const halvane::SpecialFolders folders ("Halvane", "Osmira", installed.getFullPathName());
    // A search that settled on the first existing folder would stop here and miss data.cpt5 and
    // Patches; the expectations below force a check per item.
    ASSERT_TRUE (folders.getFactoryFolder().getChildFile ("CC").createDirectory());

    EXPECT_EQ (folders.findFactoryItem ("data.cpt5"), installed.getChildFile ("data.cpt5"));
    EXPECT_EQ (folders.findFactoryItem ("Patches"), installed.getChildFile ("Patches"));
    EXPECT_EQ (folders.findFactoryItem ("Images"), folders.getFactoryFolder().getChildFile ("Images"))
        << "an item no place has is looked for in the writable folder";
}

TEST (SpecialFolders, WithoutOverrideFollowsXdgVariables)
{
    osmira::testing::ScopedTestHome home;
    // While OSMIRA_HOME is set the roots come from it, so it has to go before the XDG roots can
    // show.
    unsetenv ("OSMIRA_HOME");
    // setenv copies its text, so the pointer into the temporary string needs to last just for the
    // call. The three variables name different folders, so a root taken from the wrong one fails
    // the comparison.
    setenv ("XDG_CONFIG_HOME", (home.getFolder().getFullPathName() + "/cfg").toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", (home.getFolder().getFullPathName() + "/data").toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (home.getFolder().getFullPathName() + "/docs").toRawUTF8(), 1);

    const halvane::SpecialFolders folders ("Halvane", "Osmira");
    EXPECT_EQ (folders.getUserDataFolder(), home.getFolder().getChildFile ("cfg/Halvane/Osmira/Data"));
    EXPECT_EQ (folders.getFactoryFolder(), home.getFolder().getChildFile ("data/Halvane/Osmira"));
    EXPECT_EQ (folders.getUserPatchFolder(), home.getFolder().getChildFile ("docs/Halvane/Osmira/User Patches"));

    // A failed EXPECT does not leave the test, so this cleanup is still reached and later tests in
    // the process do not inherit the folders.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
}

/** A home with the XDG roots inside it and no override, as a player's machine has. */
class ScopedXdgHome
{
public:
    // The member home is built before this body runs, so the override is removed after
    // ScopedTestHome has set itself up, and getFolder() is already usable.
    ScopedXdgHome()
    {
        unsetenv ("OSMIRA_HOME");
        setenv ("XDG_DATA_HOME", getFolder().getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", getFolder().getChildFile ("cfg").getFullPathName().toRawUTF8(), 1);
    }

    // This body runs before the member home is destroyed, so the variables stop naming its folders
    // first.
    ~ScopedXdgHome()
    {
        unsetenv ("XDG_DATA_HOME");
        unsetenv ("XDG_CONFIG_HOME");
    }

    const juce::File& getFolder() const { return home.getFolder(); }

private:
    osmira::testing::ScopedTestHome home;
};

TEST (SpecialFolders, ARelocatedProgramFindsTheFactoryDataBesideIt)
{
    const ScopedXdgHome home;
    const auto prefix = home.getFolder().getChildFile ("prefix");
    // For a program at prefix/bin/Osmira the data beside it is prefix/share/Halvane/Osmira: up out
    // of bin, then down into share.
    const auto beside = prefix.getChildFile ("share/Halvane/Osmira");
    const auto installed = home.getFolder().getChildFile ("usr/share/Halvane/Osmira");
    ASSERT_TRUE (beside.getChildFile ("Patches").createDirectory());
    ASSERT_TRUE (installed.getChildFile ("Patches").createDirectory());

    // Nothing creates bin/Osmira, so the place beside the program must follow from the module's
    // path alone.
    const halvane::SpecialFolders folders ("Halvane", "Osmira", installed.getFullPathName(), prefix.getChildFile ("bin/Osmira"));
    EXPECT_EQ (folders.getUserConfigFolder(), home.getFolder().getChildFile ("cfg/Halvane/Osmira"));
    EXPECT_EQ (folders.findFactoryItem ("Patches"), beside.getChildFile ("Patches")) << "the program's own data comes before an older installed copy";

    // With the first place gone and the writable folder still without Patches, the search has to
    // reach the configured path.
    ASSERT_TRUE (beside.deleteRecursively());
    EXPECT_EQ (folders.findFactoryItem ("Patches"), installed.getChildFile ("Patches"));

    ASSERT_TRUE (folders.getFactoryFolder().getChildFile ("Patches").createDirectory());
    EXPECT_EQ (folders.findFactoryItem ("Patches"), folders.getFactoryFolder().getChildFile ("Patches"))
        << "the user's copy comes before the configured prefix's";

    // Now three places hold Patches at once, which settles the full order: beside the program,
    // writable folder, configured path.
    ASSERT_TRUE (beside.getChildFile ("Patches").createDirectory());
    EXPECT_EQ (folders.findFactoryItem ("Patches"), beside.getChildFile ("Patches")) << "and after the program's own";
}

TEST (SpecialFolders, APluginModuleFindsTheDataOfItsBundleOrPrefix)
{
    const ScopedXdgHome home;
    const auto anywhere = home.getFolder().getChildFile ("copied here/Osmira.vst3");
    // The module lies in Contents/x86_64-linux, so its data is one folder up and then in
    // Resources.
    const auto resources = anywhere.getChildFile ("Contents/Resources");
    ASSERT_TRUE (resources.getChildFile ("Patches").createDirectory());
    ASSERT_TRUE (resources.getChildFile ("data.cpt5").create());
    const auto prefix = home.getFolder().getChildFile ("opt");
    ASSERT_TRUE (prefix.getChildFile ("share/Halvane/Osmira/Patches").createDirectory());

    // The second row climbs from opt/lib/vst to opt and then down into share. The third has no
    // data beside it and none in the user's data folder yet, so it expects the writable path that
    // an unfound item gets.
    const struct
    {
        const char* what;
        juce::File module, expectedPatches;
    } cases[] = {
        { "a VST3 bundle copied anywhere", anywhere.getChildFile ("Contents/x86_64-linux/Osmira.so"), resources.getChildFile ("Patches") },
        { "a VST2 module in <prefix>/lib/vst", prefix.getChildFile ("lib/vst/Osmira.so"), prefix.getChildFile ("share/Halvane/Osmira/Patches") },
        { "a VST2 module in ~/.vst", home.getFolder().getChildFile (".vst/Osmira.so"),
          home.getFolder().getChildFile ("data/Halvane/Osmira/Patches") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const halvane::SpecialFolders folders ("Halvane", "Osmira", "/nonexistent/share/Halvane/Osmira", c.module);
        EXPECT_EQ (folders.findFactoryItem ("Patches"), c.expectedPatches);
    }

    // An older copy in the user's data folder: the bundle's own data still comes first, and what
    // the bundle lacks comes from the user's copy.
    const auto userCopy = home.getFolder().getChildFile ("data/Halvane/Osmira");
    // Created after the loop, so the third row above still met a data folder without Patches.
    ASSERT_TRUE (userCopy.getChildFile ("Patches").createDirectory());
    ASSERT_TRUE (userCopy.getChildFile ("Images").createDirectory());
    // Patches is in both places, data.cpt5 just in the bundle and Images just in the user's copy,
    // so the three lookups show both the order and the fall-through for single items.
    const halvane::SpecialFolders bundled ("Halvane", "Osmira", {}, cases[0].module);
    EXPECT_EQ (bundled.findFactoryItem ("Patches"), resources.getChildFile ("Patches"));
    EXPECT_EQ (bundled.findFactoryItem ("data.cpt5"), resources.getChildFile ("data.cpt5"));
    EXPECT_EQ (bundled.findFactoryItem ("Images"), userCopy.getChildFile ("Images"));
}

TEST (SpecialFolders, TheLoadedModuleIsTheRunningProgram)
{
    const auto module = halvane::SpecialFolders::getLoadedModuleFile();
    EXPECT_TRUE (module.existsAsFile()) << module.getFullPathName();
    // Linux keeps /proc/self/exe as a link to the running executable, which gives an answer
    // independent of the code under test.
    EXPECT_EQ (module, juce::File ("/proc/self/exe").getLinkedTarget());
}

TEST (SpecialFolders, TheHomeOverrideIgnoresDataBesideTheProgram)
{
    osmira::testing::ScopedTestHome home;
    const auto prefix = home.getFolder().getChildFile ("prefix");
    // Both layouts that otherwise count as beside the program, prefix and bundle, get a Patches
    // folder, so a lookup that disregarded the override would find one.
    ASSERT_TRUE (prefix.getChildFile ("share/Halvane/Osmira/Patches").createDirectory());
    const auto bundle = home.getFolder().getChildFile ("Osmira.vst3");
    ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/Patches").createDirectory());

    const halvane::SpecialFolders folders ("Halvane", "Osmira", {}, prefix.getChildFile ("bin/Osmira"));
    EXPECT_EQ (folders.getUserConfigFolder(), home.getFolder().getChildFile ("config/Halvane/Osmira"));
    // The writable factory folder holds no Patches, so this is the path of an unfound item: the
    // copy in the prefix was passed over.
    EXPECT_EQ (folders.findFactoryItem ("Patches"), folders.getFactoryFolder().getChildFile ("Patches"));

    const halvane::SpecialFolders bundled ("Halvane", "Osmira", {}, bundle.getChildFile ("Contents/x86_64-linux/Osmira.so"));
    EXPECT_EQ (bundled.findFactoryItem ("Patches"), bundled.getFactoryFolder().getChildFile ("Patches"));
}
