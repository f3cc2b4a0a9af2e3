/*
 * Checks which paths count as factory data, using real folders and a symbolic link in a test home
 * because the answer must also hold for paths that reach the factory folder indirectly.
 */
#include "HV_Shared_Lib/ptb/FactoryFolders.h"
#include "TestHome.h"

#include <gtest/gtest.h>

TEST (FactoryFolders, TellsFactoryFilesAlsoThroughLinksAndNothingElse)
{
    osmira::testing::ScopedTestHome home;
    const auto factory = home.getFolder().getChildFile ("share/Halvane/Osmira/Patches");
    const auto user = home.getFolder().getChildFile ("User Patches");
    ASSERT_TRUE (factory.getChildFile ("Factory").createDirectory());
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (factory.getChildFile ("Factory/Deep Sub Bass.xml").replaceWithText ("patch"));
    const auto link = home.getFolder().getChildFile ("linked");
    // The folder it is called on is the target, so "linked" becomes a second path to the same
    // factory files.
    ASSERT_TRUE (factory.createSymbolicLink (link, true));

    const halvane::ptb::FactoryFolders folders (juce::Array<juce::File> { factory });

    struct Case
    {
        const char* what;
        juce::File file;
        bool isFactory;
    };

    // New.xml does not exist in either place, so the answer cannot depend on the file being there.
    // "Patches2" begins with the factory folder's full path, so a bare text prefix would wrongly
    // match it.
    const Case cases[] {
        { "a factory patch", factory.getChildFile ("Factory/Deep Sub Bass.xml"), true },
        { "the folder itself", factory, true },
        { "a file not written yet", factory.getChildFile ("Factory/New.xml"), true },
        { "a factory patch reached through a link", link.getChildFile ("Factory/Deep Sub Bass.xml"), true },
        { "a new file below the link", link.getChildFile ("New.xml"), true },
        { "a user patch", user.getChildFile ("Lead.xml"), false },
        { "a folder whose name starts alike", factory.getSiblingFile ("Patches2").getChildFile ("x.xml"), false },
        { "the folder above", factory.getParentDirectory(), false },
        { "no file", juce::File(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (folders.contains (c.file), c.isFactory) << c.what;

    EXPECT_FALSE (halvane::ptb::FactoryFolders().contains (factory)) << "without factory folders nothing is factory data";
}
