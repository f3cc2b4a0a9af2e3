/*
 * Pins the default GUI state tree: the names, order and values of its own properties, then the
 * IVT_State child that holds the save dialog's input. Both tests build a new tree with
 * createDefaults, so neither depends on the other.
 */
#include "HV_Shared_Lib/ptb/GUIProperties.h"

#include <gtest/gtest.h>

TEST (GUIProperties, DefaultsShowNoPanelsSelectAllInEveryTagListAndNoPatch)
{
    const auto tree = halvane::ptb::GUIProperties::createDefaults();
    ASSERT_EQ (tree.getType().toString(), "GUIProperties");

    const juce::StringArray expectedOrder { "addCollectionVisible", "saveMenuVisible", "searchBarText", "showProgChange",
                                            "colLBState", "catLBState", "typLBState", "timLBState", "patchLBState",
                                            "colEditLBState", "catEditLBState", "typEditLBState", "timEditLBState",
                                            "auditionModeActive" };
    // The count is compared first, so an extra property fails the test as well, and the loop below
    // stays within both lists.
    ASSERT_EQ (tree.getNumProperties(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedOrder[i]);

    for (const auto* flag : { "addCollectionVisible", "saveMenuVisible", "showProgChange", "auditionModeActive" })
    {
        // The type is checked separately because a missing property or a number 0 would also
        // convert to false.
        EXPECT_TRUE (tree[flag].isBool()) << flag;
        EXPECT_FALSE ((bool) tree[flag]) << flag;
    }

    EXPECT_EQ (tree["searchBarText"].toString(), "");

    for (const auto* list : { "colLBState", "catLBState", "typLBState", "timLBState", "colEditLBState", "catEditLBState",
                              "typEditLBState", "timEditLBState" })
    {
        const auto* rows = tree[list].getArray();
        // getArray gives null for a value that is not an array, so the test has to stop here
        // before rows is dereferenced.
        ASSERT_NE (rows, nullptr) << list;
        EXPECT_EQ (*rows, (juce::Array<juce::var> { 0 })) << list;
    }

    EXPECT_EQ (*tree["patchLBState"].getArray(), (juce::Array<juce::var> { -1 }));
}

TEST (GUIProperties, SaveDialogInputStartsAsAnUntitledUserPatchWithTenEmptyTagsEach)
{
    const auto input = halvane::ptb::GUIProperties::createDefaults().getChildWithName ("IVT_State");
    ASSERT_TRUE (input.isValid());
    EXPECT_EQ (input["name"].toString(), "Untitled");
    EXPECT_EQ (input["collection"].toString(), "User");
    EXPECT_EQ (input["author"].toString(), "");
    EXPECT_EQ (input["category"].toString(), "");
    // Four named fields are followed by ten types and ten timbres, so the numbered tags run from
    // index 4 to index 4 + 19 = 23.
    EXPECT_EQ (input.getNumProperties(), 4 + 20);
    EXPECT_EQ (input.getPropertyName (4).toString(), "types0");
    EXPECT_EQ (input.getPropertyName (23).toString(), "timbres9");
    EXPECT_EQ (input["types9"].toString(), "");
}
