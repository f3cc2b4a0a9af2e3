/*
 * Exercises saving a settings tree to disk and reading it back, on a PropsFile whose path lies
 * inside the fixture's own test home. makeProps builds the small tree that the tests write. They
 * then read the file again and look at the children that came back, and at the backup file, which
 * receives content that a write finds unreadable.
 */
#include "processor/PropsFile.h"

#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
juce::ValueTree makeProps (int fontSize)
{
    juce::ValueTree props ("props");
    props.appendChild (juce::ValueTree ("userSettings", { { "ptbFontSize", fontSize } }), nullptr);
    return props;
}

class PropsFileTest : public ::testing::Test
{
protected:
    // Must stay declared before props: members are built in declaration order, and the initialiser
    // of props calls home.getFolder().
    osmira::testing::ScopedTestHome home;
    osmira::PropsFile props { home.getFolder().getChildFile ("Data/props.halvane") };
};
} // namespace

TEST_F (PropsFileTest, WritesAndReadsBackAndCreatesTheFolder)
{
    EXPECT_FALSE (props.read().isValid());
    ASSERT_TRUE (props.write (makeProps (3)).wasOk());
    // isEquivalentTo compares content; operator== on two ValueTrees only asks whether they share
    // one underlying object.
    EXPECT_TRUE (props.read().isEquivalentTo (makeProps (3)));
}

TEST_F (PropsFileTest, KeepsStoredChildrenItIsNotGiven)
{
    auto full = makeProps (2);
    full.appendChild (juce::ValueTree ("PTB_Props", { { "sort", 4 } }), nullptr);
    full.appendChild (juce::ValueTree ("MIDICC", {}, { juce::ValueTree ("MAPPING", { { "id", "Osc1Freq" }, { "cc", 20 } }) }), nullptr);
    ASSERT_TRUE (props.write (full).wasOk());

    // Only userSettings is passed here. Its new value 5 replaces 2 at index 0, while PTB_Props and
    // MIDICC keep their places at 1 and 2, nested MAPPING included.
    ASSERT_TRUE (props.write (makeProps (5)).wasOk());
    const auto stored = props.read();

    ASSERT_EQ (stored.getNumChildren(), 3);
    EXPECT_EQ ((int) stored.getChild (0)["ptbFontSize"], 5);
    EXPECT_EQ (stored.getChild (1).getType().toString(), "PTB_Props");
    EXPECT_EQ (stored.getChild (2).getType().toString(), "MIDICC");
    EXPECT_EQ ((int) stored.getChild (2).getChild (0)["cc"], 20);
}

TEST_F (PropsFileTest, NeverDestroysAFileItCannotRead)
{
    const auto file = props.getFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("not a props file"));

    EXPECT_FALSE (props.read().isValid());
    ASSERT_TRUE (props.write (makeProps (4)).wasOk());

    EXPECT_TRUE (props.read().isEquivalentTo (makeProps (4)));
    const auto backup = props.getBackupFile();
    ASSERT_TRUE (backup.existsAsFile());
    EXPECT_EQ (backup.loadFileAsString(), "not a props file");
}

TEST_F (PropsFileTest, ConcurrentWritersAlwaysLeaveAReadableFile)
{
    std::vector<std::thread> writers;

    for (int writer = 0; writer < 4; ++writer)
    {
        writers.emplace_back ([this, writer] {
            // Each thread has its own PropsFile on the same path, so the writers share no object
            // that could order their 100 writes.
            osmira::PropsFile own (props.getFile());
            for (int i = 0; i < 25; ++i)
            {
                EXPECT_TRUE (own.write (makeProps (writer)).wasOk());
                EXPECT_TRUE (own.read().isValid());
            }
        });
    }

    // The lambdas use the fixture through this, and destroying a joinable std::thread terminates
    // the program, so all must finish first.
    for (auto& writer : writers)
        writer.join();

    EXPECT_TRUE (props.read().isValid());
    EXPECT_FALSE (props.getBackupFile().exists()) << "no writer ever saw a partial file";
}
