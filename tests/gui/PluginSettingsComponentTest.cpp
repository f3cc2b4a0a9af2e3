/*
 * Checks how the rows of a PluginSettingsComponent exchange values with a ValueTree and where they
 * are placed. Each row offers a list of choices and stores the index of the chosen one under its
 * own key. Building the component reads the tree, and selecting an entry writes to it at once.
 */
#include "HV_Shared_Lib/gui/PluginSettingsComponent.h"

#include <gtest/gtest.h>

namespace
{
using Setting = halvane::gui::PluginSettingsComponent::Setting;

std::vector<Setting> rows()
{
    // Each entry holds the choices, the label text and the property key, in that order. The
    // position in this list is the index that getOption takes.
    return { { { "100%", "110%", "120%", "130%", "140%", "150%" }, "Patch browser font scale", "ptbFontSize" },
             { { "1", "2", "3", "4", "5" }, "Tooltip timeout length (seconds)", "TimeoutLength" },
             { { "Off", "On" }, "MPE enabled by default", "enableMpeByDefault" },
             { { "Normal", "Round Robin" }, "Voice allocation mode", "voiceAllocationMode" } };
}
} // namespace

TEST (PluginSettingsComponent, RowsStoreTheChosenIndexAsAnIntegerAndReadBooleansBack)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    tree->setProperty ("TimeoutLength", 2, nullptr);
    tree->setProperty ("enableMpeByDefault", true, nullptr);      // a bool written by an older version
    tree->setProperty ("voiceAllocationMode", 7, nullptr);        // no such entry
    halvane::gui::PluginSettingsComponent component (tree, rows());

    EXPECT_EQ (component.getOption (0).getSelectedItemIndex(), 0) << "a missing key shows the first entry";
    // The stored 2 is an index and not a number of seconds, so the third entry, "3", is selected.
    EXPECT_EQ (component.getOption (1).getSelectedItemIndex(), 2);
    // The stored true converts to 1 and selects "On".
    EXPECT_EQ (component.getOption (2).getSelectedItemIndex(), 1);
    EXPECT_EQ (component.getOption (3).getSelectedItemIndex(), -1) << "an index with no entry selects nothing";
    EXPECT_EQ (component.getOption (2).label.getText(), "MPE enabled by default:");

    // With synchronous notification the tree is already updated when the checks below run.
    component.getOption (0).setSelectedItemIndex (3, juce::sendNotificationSync);
    component.getOption (2).setSelectedItemIndex (0, juce::sendNotificationSync);
    component.getOption (3).setSelectedItemIndex (1, juce::sendNotificationSync);

    // The index itself must be stored as an integer, neither the text "130%" nor a bool.
    EXPECT_TRUE ((*tree)["ptbFontSize"].isInt());
    EXPECT_EQ ((int) (*tree)["ptbFontSize"], 3);
    EXPECT_EQ ((int) (*tree)["enableMpeByDefault"], 0);
    EXPECT_FALSE ((bool) (*tree)["enableMpeByDefault"]);
    EXPECT_EQ ((int) (*tree)["voiceAllocationMode"], 1);
    EXPECT_TRUE ((bool) (*tree)["voiceAllocationMode"]) << "the integer 1 reads as true";
}

TEST (PluginSettingsComponent, RowsSitInTheRightHalfAtTheirRowPitch)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsComponent component (tree, rows());
    component.setSize (552, 518);

    // Half of 552 is 276, where the rows begin, and they end 28 pixels before the right edge. Each
    // is 24 high with a gap of 12, which gives the pitch of 36.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (component.getOption (i).getBounds(), juce::Rectangle<int> (276, 36 * i, 248, 24)) << i;

    // Too little room squeezes the last rows instead of overlapping.
    component.setSize (552, 60);
    // Row 1 ends at 36 + 24 = 60 and just fits. Row 2 would start at 72, so no height is left for
    // it.
    EXPECT_EQ (component.getOption (1).getBounds(), juce::Rectangle<int> (276, 36, 248, 24));
    EXPECT_EQ (component.getOption (2).getHeight(), 0);
}
