/*
 * Drops patches and slots onto the rows of a program change list by building the drag details by
 * hand and calling the target row directly. The outcome is read from the list's slot tree, where a
 * slot holds a name and a path. A drop on empty slots is written at once; one that would overwrite
 * a slot raises an alert and waits for the answer, unless that question has been switched off. The
 * patch column supplies the sources, and its marks decide what a multi-drop carries.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"
#include "HV_Shared_Lib/browser/ProgramChangeComponent_ListRowComponent.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"

using namespace osmira::testing;
using halvane::ptb::PatchLibrary_List;
using halvane::ptb::PTB_Props;
using DragDetails = juce::DragAndDropTarget::SourceDetails;

namespace
{
/** A patch column beside the slot list; drops land on the slot rows as the drag container would
    deliver them. */
class ProgramChange_ListTest : public BrowserFixture
{
public:
    ProgramChange_ListTest()
    {
        patchList = makePatchList();
        patchList->programChangeShown = true;
        fillPatchList (*patchList);
        slotList = std::make_unique<halvane::ptb::ProgramChange_List> (&alerts, *patchManager);
        slotList->setBrowserLookAndFeel (&browserLookAndFeel);
        // Tests drop on slots up to 127 and need a row component there; 8000 pixels over 128 rows
        // leave 62 for each.
        slotList->setBounds (400, 0, 300, 8000); // every slot row has its component
        parent.addAndMakeVisible (*slotList);
        slotList->refreshContent();
    }

    // Looks the row up by path, because its position depends on how the column sorts its patches:
    // path to tree child, child to index, index to component.
    halvane::ptb::PatchLibrary_Patch_ListRowComponent* patchRow (const juce::String& name)
    {
        const auto index = patchList->getListTree().indexOf (patchList->findRowByPath (pathOf (name)));
        return dynamic_cast<halvane::ptb::PatchLibrary_Patch_ListRowComponent*> (patchList->getComponentForRowNumber (index));
    }

    halvane::ptb::ProgramChangeComponent_ListRowComponent* slotRow (int slot)
    {
        return dynamic_cast<halvane::ptb::ProgramChangeComponent_ListRowComponent*> (slotList->getComponentForRowNumber (slot));
    }

    /** Drops on slot `slot` through its row, as the container does. */
    void drop (const juce::String& description, juce::Component* source, int slot)
    {
        auto* target = slotRow (slot);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE (target, nullptr);
        const DragDetails details (description, source, {});
        ASSERT_TRUE (target->isInterestedInDragSource (details));
        target->itemDragEnter (details);
        EXPECT_TRUE (target->highlight);
        target->itemDropped (details);
        EXPECT_FALSE (target->highlight);
        // Lets messages queued by the drop run before the test reads slots or alerts.
        pump();
    }

    void dropPatch (const juce::String& name, int slot) { drop ("ProgramChange", patchRow (name), slot); }

    // Writes straight into the slot tree, past the drop code and its overwrite question, to set up
    // an occupied slot. The local child is a handle to the shared node, so the list sees the
    // change.
    void assign (int slot, const juce::String& name)
    {
        auto child = slotList->getSlots().getChild (slot);
        child.setProperty (PTB_Props::assignedPatch, name, nullptr);
        child.setProperty (PTB_Props::path, pathOf (name), nullptr);
    }

    juce::String nameIn (int slot) { return slotList->getSlots().getChild (slot)[PTB_Props::assignedPatch].toString(); }
    juce::String pathIn (int slot) { return slotList->getSlots().getChild (slot)[PTB_Props::path].toString(); }
    // Reads the stored setting that "OK & Hide" switches off; true means the next overwrite still
    // asks.
    bool overwriteQuestionOn()
    {
        return (bool)patchManager->getGuiProperties()->getChildWithName (PTB_Props::progChangeOverwriteState)[PTB_Props::state];
    }

    std::unique_ptr<halvane::ptb::PatchLibrary_PatchList> patchList;
    std::unique_ptr<halvane::ptb::ProgramChange_List> slotList;
};
} // namespace

TEST_F (ProgramChange_ListTest, ADropOnAnEmptySlotFillsItWithoutAQuestion)
{
    dropPatch ("Lead", 4);

    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_EQ (nameIn (4), "Lead");
    EXPECT_EQ (pathIn (4), pathOf ("Lead"));
    // Slot types count from 1, so index 4 is "Slot5". A drop changes the slot's properties and
    // leaves its type alone.
    EXPECT_EQ (slotList->getSlots().getChild (4).getType().toString(), "Slot5");
}

TEST_F (ProgramChange_ListTest, ADropOnAnAssignedSlotAsksAndEachAnswerDoesWhatItSays)
{
    struct AnswerCase
    {
        const char* answer;
        const char* expectedName;
        bool questionStaysOn;
    };
    // "OK & Hide" has to come last: it turns the question off, and a later case would find no
    // alert to answer.
    const std::vector<AnswerCase> cases{{"Cancel", "Keys", true}, {"OK", "Lead", true}, {"OK & Hide", "Lead", false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Restores the occupied slot for each round, since "OK" leaves "Lead" in it.
        assign (7, "Keys");

        dropPatch ("Lead", 7);

        auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (findTopAlert (alerts));
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "WARNING");
        EXPECT_EQ (alert->getMessage(),
                   "The current drag operation will overwrite pre-existing slots. Do you want to continue?\nPress "
                   "OK & Hide to to not show this message again when this plugin is reopened.");
        ASSERT_EQ (alert->getNumButtons(), 3);
        EXPECT_EQ (alert->getButton (0)->getButtonText(), "OK");
        EXPECT_EQ (alert->getButton (1)->getButtonText(), "OK & Hide");
        EXPECT_EQ (alert->getButton (2)->getButtonText(), "Cancel");
        EXPECT_EQ (nameIn (7), "Keys") << "nothing changes before the answer";

        ASSERT_TRUE (clickAlertButton (alerts, c.answer));

        EXPECT_EQ (nameIn (7), c.expectedName);
        EXPECT_EQ (overwriteQuestionOn(), c.questionStaysOn);
    }

    // Hidden for good: the next overwrite asks nothing.
    assign (7, "Keys");
    dropPatch ("Lead", 7);
    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_EQ (nameIn (7), "Lead");
}

TEST_F (ProgramChange_ListTest, APatchNamedEmptyIsAnAssignment)
{
    // An empty slot also shows the name "Empty", so the name alone cannot tell whether a slot is
    // assigned.
    addPatchesAndRescan ({{"Empty", "User", "Pads", "Pad,", "Warm,", false, 0, true}});
    // The column was filled before the rescan and has to be filled again to hold a row for the new
    // patch.
    fillPatchList (*patchList);
    dropPatch ("Empty", 2);
    EXPECT_TRUE (slotList->isSlotAssigned (2));

    dropPatch ("Lead", 2);
    EXPECT_NE (findTopAlert (alerts), nullptr) << "overwriting a patch named \"Empty\" asks too";
}

TEST_F (ProgramChange_ListTest, FiveMarkedPatchesOnIndex125FillTheLastThreeSlotsAfterOneQuestion)
{
    // Five patches from index 125 would reach 129, so only three fit: 125, 126 and 127. Of these
    // just 127 is occupied, which is enough to raise the question.
    assign (127, "Keys");
    for (const auto* name : {"ALL", "bass 2", "Bass 10", "Keys", "Lead"})
        patchList->findRowByPath (pathOf (name)).setProperty ("multidrag", true, nullptr);

    // The drag starts on "bass 2", the second marked row, yet "ALL" goes into the first slot:
    // filling starts from the first marked row, not the grabbed one.
    drop ("ProgramChangeMulti", patchRow ("bass 2"), 125);

    ASSERT_EQ (alerts.getNumAlerts(), 1);
    // The whole drop waits for the answer, including the slots that were empty.
    EXPECT_EQ (nameIn (125), "Empty");
    ASSERT_TRUE (clickAlertButton (alerts, "OK"));
    EXPECT_EQ (alerts.getNumAlerts(), 0);

    // In the column's order (A - Z); the two that would pass slot 128 are dropped.
    EXPECT_EQ (nameIn (125), "ALL");
    EXPECT_EQ (nameIn (126), "bass 2");
    EXPECT_EQ (nameIn (127), "Bass 10");
    EXPECT_EQ (pathIn (127), pathOf ("Bass 10"));
    EXPECT_EQ (slotList->getSlots().getNumChildren(), 128);
    // The marks are cleared once the drop has been carried out, so a later drag does not carry the
    // same group.
    EXPECT_EQ (patchList->getNumMultiDragRows(), 0);
}

TEST_F (ProgramChange_ListTest, AMultiDropNearTheEndOnEmptySlotsAsksNothing)
{
    for (const auto* name : {"ALL", "bass 2", "Bass 10"})
        patchList->findRowByPath (pathOf (name)).setProperty ("multidrag", true, nullptr);

    // Slots 126 and 127 take the first two patches; "Bass 10" would land on 128, past the last
    // index, and is left out.
    drop ("ProgramChangeMulti", patchRow ("ALL"), 126);

    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_EQ (nameIn (126), "ALL");
    EXPECT_EQ (nameIn (127), "bass 2");
}

TEST_F (ProgramChange_ListTest, AnAnswerAfterTheSourceWentStillWritesWhatWasDropped)
{
    assign (1, "Keys");
    dropPatch ("Lead", 1);
    // Destroys the column, and the dragged row with it, while the question is still open. The
    // answer must therefore work from values taken at the drop and not reach back to the source.
    patchList.reset();

    ASSERT_TRUE (clickAlertButton (alerts, "OK"));
    EXPECT_EQ (nameIn (1), "Lead");
}

TEST_F (ProgramChange_ListTest, ReorderMovesASlotAndAsksBeforeOverwriting)
{
    assign (3, "Lead");
    drop ("Reorder", slotRow (3), 10);

    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_EQ (nameIn (10), "Lead");
    EXPECT_EQ (pathIn (10), pathOf ("Lead"));
    EXPECT_EQ (nameIn (3), "Empty");
    EXPECT_EQ (pathIn (3), "");
    // The contents move, not the nodes: index 10 keeps type "Slot11" and index 3 keeps "Slot4", so
    // a slot's type goes on matching its position.
    EXPECT_EQ (slotList->getSlots().getChild (10).getType().toString(), "Slot11");
    EXPECT_EQ (slotList->getSlots().getChild (3).getType().toString(), "Slot4");

    assign (3, "Keys");
    drop ("Reorder", slotRow (3), 10);
    // Cancel must leave both ends alone: the target keeps "Lead" and the source is not emptied.
    ASSERT_TRUE (clickAlertButton (alerts, "Cancel"));
    EXPECT_EQ (nameIn (10), "Lead");
    EXPECT_EQ (nameIn (3), "Keys");

    // Onto itself: nothing changes.
    drop ("Reorder", slotRow (3), 3);
    // The target is occupied, by the dragged slot itself, so the question still comes. After "OK"
    // the slot must keep its content; writing the target and then clearing the source would empty
    // it.
    ASSERT_TRUE (clickAlertButton (alerts, "OK"));
    EXPECT_EQ (nameIn (3), "Keys");
}

TEST_F (ProgramChange_ListTest, TheRowPopupClearsItsSlot)
{
    assign (5, "Lead");
    auto* row = slotRow (5);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (getPopupItemTexts (row->popup), juce::StringArray ({"Clear"}));

    ASSERT_TRUE (runPopupItem (row->popup, "Clear"));

    EXPECT_EQ (nameIn (5), "Empty");
    EXPECT_EQ (pathIn (5), "");
    // The cleared slot's node is still in place: "Slot6" is found at index 5, not removed or
    // moved.
    EXPECT_EQ (slotList->getSlots().indexOf (slotList->getSlots().getChildWithName ("Slot6")), 5);
}

TEST_F (ProgramChange_ListTest, SlotsFollowARenamedPatchAndMissingFilesAreCleared)
{
    assign (0, "Lead");
    assign (1, "Keys");
    // Only the path is made up here; no file is renamed or written. The list is told of the rename
    // and finds the slot by the old path.
    const auto newPath = folders.user.getChildFile ("Lead 2.xml").getFullPathName();

    slotList->followRenamedPatch (pathOf ("Lead"), newPath, "Lead 2");
    EXPECT_EQ (nameIn (0), "Lead 2");
    EXPECT_EQ (pathIn (0), newPath);

    // "Lead 2.xml" does not exist: its slot is emptied; Keys stays.
    slotList->clearSlotsOfMissingFiles();
    EXPECT_EQ (pathIn (0), "");
    EXPECT_EQ (nameIn (1), "Keys");
}

TEST_F (ProgramChange_ListTest, OnlyBrowserDragsAreAccepted)
{
    auto* row = slotRow (0);
    ASSERT_NE (row, nullptr);

    // The source is null, so the description alone decides whether a row takes the drag.
    for (const auto* description : {"ProgramChange", "ProgramChangeMulti", "Reorder"})
        EXPECT_TRUE (row->isInterestedInDragSource (DragDetails (description, nullptr, {})));

    EXPECT_FALSE (row->isInterestedInDragSource (DragDetails ("Files", nullptr, {})));
    EXPECT_EQ (slotList->getNumRows(), 128);
}
