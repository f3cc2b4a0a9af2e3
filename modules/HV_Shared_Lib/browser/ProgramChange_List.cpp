/*
 * Shows the program-change slots and rewrites them when patches or other slots are dropped on the
 * rows. A row passes its drop to one of three methods, which reads what it needs from the source
 * component at once and gives the write to confirmThen(), to run directly or after the user's
 * answer. `slots` is a handle to the node inside the preferences tree, so a write changes the
 * preferences directly. Rows show a change after refreshContent().
 */
#include "ProgramChange_List.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchLibrary_PatchList.h"
#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"
#include "HV_Shared_Lib/browser/ProgramChangeComponent_ListRowComponent.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

namespace halvane::ptb
{
ProgramChange_List::ProgramChange_List (halvane::gui::AlertManager* alerts, PatchManager& patches)
    : preferences (patches.getGuiProperties()), alertManager (alerts), patchManager (&patches)
{
    // Without preferences `slots` stays an invalid tree: its children are invalid too, so each
    // slot reads as unassigned and writes do nothing.
    if (preferences != nullptr)
        slots = preferences->getChildWithName (PTB_Props::progChangeSlots);

    setModel (this);
    setMultipleSelectionEnabled (false);
}

ProgramChange_List::~ProgramChange_List()
{
    // The list is its own model, and the model base is destroyed before the ListBox base, which
    // must not keep a pointer to it.
    setModel (nullptr);
}

bool ProgramChange_List::isSlotAssigned (int slot) const
{
    // A slot counts as assigned by its path alone: a patch named "Empty" is an ordinary patch.
    return slots.getChild (slot)[PTB_Props::path].toString().isNotEmpty();
}

// The question is on unless it was turned off: missing preferences, a missing child and a missing
// `state` all count as on.
bool ProgramChange_List::isOverwriteQuestionOn() const
{
    if (preferences == nullptr)
        return true;

    const auto overwrite = preferences->getChildWithName (PTB_Props::progChangeOverwriteState);
    return !overwrite.isValid() || (bool)overwrite.getProperty (PTB_Props::state, true);
}

void ProgramChange_List::confirmThen (bool overwrites, std::function<void()> apply)
{
    // With no alert manager there is no way to ask, so the write goes ahead even over an assigned
    // slot.
    if (!overwrites || !isOverwriteQuestionOn() || alertManager == nullptr)
    {
        apply();
        return;
    }

    alertManager->showAlertWithButtons ("WARNING", overwriteQuestion,
                                        [this, weakAlive = std::weak_ptr<bool> (alive),
                                         apply = std::move (apply)] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                                        {
                                            // The answer can come after this list was destroyed.
                                            // `alive` goes with the list, so an expired pointer
                                            // means `this` must not be touched.
                                            if (weakAlive.expired() || button == nullptr)
                                                return;

                                            const auto answer = button->getButtonText();

                                            if (answer == "OK & Hide" && preferences != nullptr)
                                                preferences
                                                    ->getOrCreateChildWithName (PTB_Props::progChangeOverwriteState, nullptr)
                                                    .setProperty (PTB_Props::state, false, nullptr);

                                            // Any other answer, such as "Cancel", drops `apply`
                                            // and leaves the slots as they were.
                                            if (answer == "OK" || answer == "OK & Hide")
                                                apply();
                                        },
                                        {"OK", "OK & Hide", "Cancel"});
}

void ProgramChange_List::writeSlot (int slot, const Assignment& assignment)
{
    // getChild() gives an invalid tree for an index outside the slots, which makes such a write a
    // no-op.
    auto child = slots.getChild (slot);

    if (!child.isValid())
        return;

    child.setProperty (PTB_Props::assignedPatch, assignment.name, nullptr);
    child.setProperty (PTB_Props::path, assignment.path, nullptr);
}

void ProgramChange_List::assignToSlot (const juce::DragAndDropTarget::SourceDetails& details, int slot)
{
    dropSlot = slot;
    auto* row = dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (details.sourceComponent.get());

    if (!slots.getChild (slot).isValid() || row == nullptr)
        return;

    // Name and path are copied now: while the question is open the row component may be deleted or
    // show another entry.
    const Assignment assignment{PatchLibrary_List::getListData (row->entry), PatchLibrary_List::getPath (row->entry)};
    confirmThen (isSlotAssigned (slot),
                 [this, slot, assignment]
                 {
                     writeSlot (slot, assignment);
                     refreshContent();
                 });
}

void ProgramChange_List::assignToMultipleSlots (const juce::DragAndDropTarget::SourceDetails& details, int slot)
{
    dropSlot = slot;
    auto* row = dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (details.sourceComponent.get());

    if (row == nullptr || slot < 0)
        return;

    // The source list is needed again after the answer and may be gone by then, so it is held by a
    // SafePointer.
    juce::Component::SafePointer<PatchLibrary_PatchList> sourceList (&row->owner);
    std::vector<Assignment> assignments;

    for (const auto& item : row->owner.createMultiDragTree())
        assignments.push_back ({PatchLibrary_List::getListData (item), PatchLibrary_List::getPath (item)});

    // Only real slots can be overwritten; what falls beyond the last slot is dropped.
    bool overwrites = false;

    // Each patch is checked against its own target, slot + j. Indices past the end read as
    // unassigned and raise no question.
    for (size_t j = 0; j < assignments.size(); ++j)
        overwrites = overwrites || isSlotAssigned (slot + (int)j);

    confirmThen (overwrites,
                 [this, slot, assignments, sourceList]
                 {
                     // With 128 slots, three patches dropped on index 126 fill 126 and 127, and
                     // the third is left out.
                     for (size_t j = 0; j < assignments.size() && slot + (int)j < slots.getNumChildren(); ++j)
                         writeSlot (slot + (int)j, assignments[j]);

                     // The marks are cleared once the patches are written; after "Cancel" they
                     // remain, so the user can drag them again.
                     if (sourceList != nullptr)
                         sourceList->clearMultiDrag();

                     refreshContent();
                 });
}

void ProgramChange_List::reorderSlots (const juce::DragAndDropTarget::SourceDetails& details, int slot)
{
    dropSlot = slot;
    auto* sourceRow = dynamic_cast<ProgramChangeComponent_ListRowComponent*> (details.sourceComponent.get());

    if (sourceRow == nullptr)
        return;

    // The index is kept rather than the row component, which the list may reuse or delete before
    // the answer.
    const auto sourceSlot = sourceRow->slotIndex;

    confirmThen (isSlotAssigned (slot),
                 [this, slot, sourceSlot]
                 {
                     auto target = slots.getChild (slot);
                     const auto source = slots.getChild (sourceSlot);

                     // A slot dropped on itself must be left alone: the copy would change nothing
                     // and the clear would then empty it.
                     if (sourceSlot != slot && target.isValid() && source.isValid())
                     {
                         // Only properties are copied, so the target keeps its own type. The
                         // previous assignment of the target is replaced, not swapped into the
                         // source.
                         target.copyPropertiesFrom (source, nullptr);
                         clearSlot (sourceSlot);
                     }

                     refreshContent();
                 });
}

void ProgramChange_List::clearSlot (int slot)
{
    if (slot < 0 || slot >= slots.getNumChildren())
        return;

    // The slot is replaced by a fresh child at the same index, which drops any further properties.
    // Slot types count from 1, so index 0 gets getSlotType (1). A handle taken before this call
    // refers to the removed node.
    slots.removeChild (slot, nullptr);
    slots.addChild (juce::ValueTree (PTB_Props::getSlotType (slot + 1),
                                     {{PTB_Props::assignedPatch, PTB_Props::emptySlot}, {PTB_Props::path, juce::String()}}),
                    slot, nullptr);
    refreshContent();
}

void ProgramChange_List::clearAllSlots()
{
    for (int i = 0; i < PTB_Props::numSlots; ++i)
        clearSlot (i);

    refreshContent();
}

void ProgramChange_List::followRenamedPatch (const juce::String& oldPath, const juce::String& newPath,
                                             const juce::String& newName)
{
    // An empty path would match every unassigned slot and give them all the new patch.
    if (oldPath.isEmpty())
        return;

    for (auto slot : slots)
        if (slot[PTB_Props::path].toString() == oldPath)
        {
            slot.setProperty (PTB_Props::assignedPatch, newName, nullptr);
            slot.setProperty (PTB_Props::path, newPath, nullptr);
        }

    refreshContent();
}

void ProgramChange_List::clearSlotsOfMissingFiles()
{
    // clearSlot() puts a new child at the same index, so the count and the positions hold during
    // the loop. A path that is not absolute counts as missing and is tested first, because
    // juce::File expects absolute paths.
    for (int i = 0; i < slots.getNumChildren(); ++i)
        if (const auto path = slots.getChild (i)[PTB_Props::path].toString();
            path.isNotEmpty() && !(juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile()))
            clearSlot (i);
}

void ProgramChange_List::refreshContent()
{
    // A row height of at least 1 is kept even if the look and feel gives 0.
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, GUI_Base::lookAndFeel->getRowHeight()));

    updateContent();
    repaint();
}

void ProgramChange_List::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, GUI_Base::lookAndFeel->getRowHeight()));
}

int ProgramChange_List::getNumRows()
{
    // The row count is fixed and does not depend on the tree; rows beyond its children get no
    // component and paint an empty text.
    return PTB_Props::numSlots;
}

void ProgramChange_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    const auto slot = slots.getChild (rowNumber);
    GUI_Base::lookAndFeel->drawProgramChangeRow (rowNumber, g, width, height, slot[PTB_Props::assignedPatch].toString(),
                                                 slot.getType().toString(), rowIsSelected);
}

juce::Component* ProgramChange_List::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (rowNumber >= slots.getNumChildren())
    {
        // ListBox hands over ownership of `existing`: it must be either returned or deleted here.
        delete existing;
        return nullptr;
    }

    if (auto* row = dynamic_cast<ProgramChangeComponent_ListRowComponent*> (existing))
    {
        // A reused row needs its new index and scale. Its popup stays valid, since the "Clear"
        // action reads `slotIndex` when chosen.
        row->slotIndex = rowNumber;
        row->popup.popupScale = getPopupScale();
        return row;
    }

    delete existing;
    auto* row = new ProgramChangeComponent_ListRowComponent (*this, rowNumber);
    row->initPopup();
    row->popup.popupScale = getPopupScale();
    return row;
}

void ProgramChange_List::setBrowserTransform (const juce::AffineTransform& transform)
{
    browserTransform = transform;
    hasBrowserTransform = true;

    // This reaches the rows that have a component at present; the others take the scale in
    // refreshComponentForRow().
    for (int row = 0; row < getNumRows(); ++row)
        if (auto* component = dynamic_cast<ProgramChangeComponent_ListRowComponent*> (getComponentForRowNumber (row)))
            component->popup.popupScale = getPopupScale();
}

float ProgramChange_List::getPopupScale() const
{
    if (!hasBrowserTransform)
        return 0.0f;

    // This is the y part of the transform applied to (50, 50). A plain scale of 1.5 gives 50 * 0 +
    // 50 * 1.5 + 0 = 75, and a font scale of 0.8 makes that 60.
    const auto designY = 50.0f * browserTransform.mat10 + 50.0f * browserTransform.mat11 + browserTransform.mat12;
    return designY * (getBrowserLookAndFeel() != nullptr ? getBrowserLookAndFeel()->scale : 1.0f);
}

void ProgramChange_List::resized()
{
    juce::ListBox::resized();
    const auto thickness = juce::roundToInt (0.025f * (float)getWidth());
    // The bar takes 2.5% of the width, 10 for a list 400 wide. When that rounds to 0, as before
    // the first layout, the default is used.
    getViewport()->setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());
}
} // namespace halvane::ptb
