/*
 * Pins down the shape of the settings tree and how stored settings are laid over it. The tests
 * start from createDefaults, which gives seven child nodes in a fixed order, and pass that tree to
 * completeFromStored or writeDirectoryList, both of which change it in place. The folder list is
 * not among the defaults and appears only once written, so readDirectoryList takes a fallback.
 */
#include "HV_Shared_Lib/ptb/PTB_Props.h"

#include <gtest/gtest.h>

using halvane::ptb::PTB_Props;

namespace
{
const juce::File userFolder { "/home/someone/Documents/Halvane/Osmira/User Patches" };

// A ValueTree is a handle to a shared node, so each child is adopted rather than copied and must
// not have a parent yet. An empty list still gives a valid root, unlike a default-constructed
// tree.
juce::ValueTree storedWith (std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree stored (PTB_Props::type);
    for (const auto& child : children)
        stored.appendChild (child, nullptr);
    return stored;
}
} // namespace

TEST (PTB_PropsTest, DefaultsHave128EmptySlotsAlphaSortAndNameSearch)
{
    const auto props = PTB_Props::createDefaults (userFolder);
    const auto slots = props.getChildWithName (PTB_Props::progChangeSlots);
    ASSERT_EQ (slots.getNumChildren(), 128);

    for (int n = 1; n <= 128; ++n)
    {
        // Slot names count from 1 and child indices from 0: Slot1 is child 0 and Slot128 is child
        // 127.
        const auto slot = slots.getChild (n - 1);
        EXPECT_EQ (slot.getType().toString(), "Slot" + juce::String (n));
        EXPECT_EQ (slot["assigned_patch"].toString(), "Empty");
        EXPECT_EQ (slot["path"].toString(), "");
    }

    // Stored nodes are matched by type name, so respelling one, QsConfimationState included, would
    // make settings stored under the old name count as unknown and be dropped.
    const juce::StringArray order { "ProgChangeSlots", "AndOrStates", "QsConfimationState", "ProgChangeOverwriteState",
                                    "PatchSortState", "SearchBarState", "LastDirectorySaved" };
    ASSERT_EQ (props.getNumChildren(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (props.getChild (i).getType().toString(), order[i]);

    EXPECT_EQ (props.getChildWithName ("AndOrStates")["typeAndFilterState"].toString(), "or");
    EXPECT_TRUE ((bool) props.getChildWithName ("QsConfimationState")["state"]);
    EXPECT_TRUE ((bool) props.getChildWithName ("ProgChangeOverwriteState")["state"]);
    EXPECT_EQ ((int) props.getChildWithName ("PatchSortState")["id"], 4);
    EXPECT_EQ ((int) props.getChildWithName ("SearchBarState")["id"], 1);
    EXPECT_EQ (props.getChildWithName ("LastDirectorySaved")["state"].toString(), userFolder.getFullPathName());
}

TEST (PTB_PropsTest, AStoredNodeReplacesItsDefaultAndTheRestStay)
{
    auto props = PTB_Props::createDefaults (userFolder);
    PTB_Props::completeFromStored (props, storedWith ({ juce::ValueTree ("PatchSortState", { { "id", 2 } }),
                                                        juce::ValueTree ("GlobalDirectoryList", { { "Dir0", "/x" } }),
                                                        juce::ValueTree ("Stray", {}) }));

    EXPECT_EQ ((int) props.getChildWithName ("PatchSortState")["id"], 2);
    // PatchSortState is child 4 in the defaults but was stored first, so it ends up as child 0.
    // Nodes must be looked up by type, not by index.
    EXPECT_EQ (props.getChild (0).getType().toString(), "PatchSortState") << "the stored position is kept";
    EXPECT_EQ (props.getNumChildren(), 7);
    EXPECT_FALSE (props.getChildWithName ("GlobalDirectoryList").isValid());
    EXPECT_FALSE (props.getChildWithName ("Stray").isValid());
    EXPECT_EQ ((int) props.getChildWithName ("SearchBarState")["id"], 1);
    EXPECT_EQ (props.getChildWithName ("ProgChangeSlots").getNumChildren(), 128);
}

TEST (PTB_PropsTest, AShortStoredSlotListIsPaddedTo128KeepingItsSlots)
{
    juce::ValueTree slots ("ProgChangeSlots");
    slots.appendChild (juce::ValueTree ("Slot1", { { "assigned_patch", "Bass" }, { "path", "/p/Bass.xml" } }), nullptr);
    slots.appendChild (juce::ValueTree ("Slot3", { { "assigned_patch", "Lead" }, { "path", "/p/Lead.xml" } }), nullptr);
    // Slot2 is left out to make a gap, and Slot200 lies beyond 128, so it has to be dropped.
    slots.appendChild (juce::ValueTree ("Slot200", { { "assigned_patch", "Out" } }), nullptr);

    auto props = PTB_Props::createDefaults (userFolder);
    PTB_Props::completeFromStored (props, storedWith ({ slots }));

    const auto result = props.getChildWithName ("ProgChangeSlots");
    ASSERT_EQ (result.getNumChildren(), 128);
    EXPECT_EQ (result.getChild (0)["assigned_patch"].toString(), "Bass");
    // Slots are placed by name, not by stored position: Slot3 was stored second yet lands at index
    // 2, and the gap at index 1 is filled with an empty slot.
    EXPECT_EQ (result.getChild (1)["assigned_patch"].toString(), "Empty");
    EXPECT_EQ (result.getChild (2)["path"].toString(), "/p/Lead.xml");
    EXPECT_EQ (result.getChild (127).getType().toString(), "Slot128");
}

TEST (PTB_PropsTest, DirectoryListFallsBackToTheDefaultFoldersWhenMissingOrEmpty)
{
    const juce::Array<juce::File> fallback { juce::File ("/f/Patches"), juce::File ("/u/User Patches") };

    EXPECT_EQ (PTB_Props::readDirectoryList ({}, fallback), fallback);
    EXPECT_EQ (PTB_Props::readDirectoryList (storedWith ({}), fallback), fallback);
    EXPECT_EQ (PTB_Props::readDirectoryList (storedWith ({ juce::ValueTree ("GlobalDirectoryList") }), fallback), fallback);

    auto props = PTB_Props::createDefaults (userFolder);
    const juce::Array<juce::File> custom { juce::File ("/a"), juce::File ("/b"), juce::File ("/c") };
    PTB_Props::writeDirectoryList (props, custom);
    // The second write must find the node of the first: 7 defaults plus 1 list make 8 children,
    // where a plain append would give 9.
    PTB_Props::writeDirectoryList (props, custom);
    EXPECT_EQ (props.getChild (props.getNumChildren() - 1).getType().toString(), "GlobalDirectoryList");
    EXPECT_EQ (props.getNumChildren(), 8) << "the list is replaced, not added twice";
    EXPECT_EQ (PTB_Props::readDirectoryList (props, fallback), custom);
}
