/*
 * Handles the mouse and drag events of one program-change row and forwards their effect to the
 * owning list, which alone changes slots. The row knows its slot by `slotIndex`, which the list
 * rewrites when it reuses the row, so every handler reads it at the time of the event. `highlight`
 * is shared by the popup and the drag callbacks: whichever sets it must also reset it and repaint.
 */
#include "ProgramChangeComponent_ListRowComponent.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/ProgramChange_List.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"

namespace halvane::ptb
{
ProgramChangeComponent_ListRowComponent::ProgramChangeComponent_ListRowComponent (ProgramChange_List& list, int slot)
    : owner (list), slotIndex (slot)
{
    popup.targetComponent = this;
}

void ProgramChangeComponent_ListRowComponent::initPopup()
{
    // Emptying the menu first keeps a repeated call from adding "Clear" twice.
    popup.menu.clear();
    juce::PopupMenu::Item item ("Clear");
    // The action reads `slotIndex` when the item is chosen, so the menu need not be rebuilt when
    // the row moves to another slot.
    item.setAction ([this] { owner.clearSlot (slotIndex); });
    popup.menu.addItem (std::move (item));
}

void ProgramChangeComponent_ListRowComponent::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = owner.getBrowserLookAndFeel())
        lookAndFeel->drawSelectionOutline (g, highlight, getLocalBounds());
}

void ProgramChangeComponent_ListRowComponent::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return;

    highlight = true;
    repaint();
    // The outline stays while the popup is open. The row can be deleted before the popup closes,
    // hence the SafePointer.
    popup.showPopupMenu (
        [safeThis = juce::Component::SafePointer<ProgramChangeComponent_ListRowComponent> (this)] (int)
        {
            if (safeThis != nullptr)
            {
                safeThis->highlight = false;
                safeThis->repaint();
            }
        });
}

void ProgramChangeComponent_ListRowComponent::mouseDrag (const juce::MouseEvent&)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // Drag events keep arriving while the mouse moves, so a running drag must not be started
    // again. Empty slots have nothing to move.
    if (!owner.isSlotAssigned (slotIndex) || container == nullptr || container->isDragAndDropActive())
        return;

    const auto label = owner.getSlots().getChild (slotIndex)[PTB_Props::assignedPatch].toString();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont ((float)image.getHeight() * 0.8f);
        g.drawText (label, image.getBounds(), juce::Justification::left, true);
    }

    // The image is shrunk to 0.9 and declared as two pixels per unit: a row 200 wide gives 180
    // pixels, shown 90 wide.
    const auto scaled = image.rescaled (juce::jmax (1, juce::roundToInt (0.9f * (float)getWidth())),
                                        juce::jmax (1, juce::roundToInt (0.9f * (float)getHeight())));
    container->startDragging (dragDescription, this, juce::ScaledImage (scaled, 2.0), false);
}

bool ProgramChangeComponent_ListRowComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // These strings must match the drag descriptions of the source rows and the branches of
    // itemDropped().
    return description == "ProgramChange" || description == "ProgramChangeMulti" || description == "Reorder";
}

void ProgramChangeComponent_ListRowComponent::itemDragEnter (const SourceDetails&)
{
    highlight = true;
    repaint();
}

void ProgramChangeComponent_ListRowComponent::itemDragExit (const SourceDetails&)
{
    highlight = false;
    repaint();
}

void ProgramChangeComponent_ListRowComponent::itemDropped (const SourceDetails& details)
{
    const auto description = details.description.toString();

    if (description == "ProgramChange")
        owner.assignToSlot (details, slotIndex);
    else if (description == "ProgramChangeMulti")
        owner.assignToMultipleSlots (details, slotIndex);
    else if (description == "Reorder")
        owner.reorderSlots (details, slotIndex);

    // A drop ends the drag without an itemDragExit() call, so the outline is removed here.
    highlight = false;
    repaint();
}
} // namespace halvane::ptb
