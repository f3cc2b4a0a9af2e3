/*
 * Shows one row of the patch column with its favourite, alpha and menu buttons, and turns mouse
 * presses into marks and drags. The list box reuses these components, so `updateRow` binds one to
 * a row tree, and painting, clicks and drags then work on that `entry`. Marks are kept in the row
 * trees and the anchor in the owning list, which lets a click on one component mark rows shown by
 * others. A press settles the marks in `mouseDown` before `mouseDrag` decides what is carried.
 */
#include "PatchLibrary_Patch_ListRowComponent.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchLibrary_PatchList.h"

namespace halvane::ptb
{
namespace
{
void setImage (juce::ImageButton& button, const juce::Image& normal, juce::Colour normalColour, const juce::Image& over,
               juce::Colour overColour, const juce::Image& down, juce::Colour downColour)
{
    // The opaque overlay colours replace the image's own, so an image serves as a mask for its
    // tint. With an alpha threshold of 0, transparent parts of the image can be clicked too.
    button.setImages (false, false, true, normal, 1.0f, normalColour, over, 1.0f, overColour, down, 1.0f, downColour, 0.0f);
}

const juce::Colour grey{0xff808080};
} // namespace

const std::array<juce::Image, PatchIcons::numIcons>& getRowIcons()
{
    // Rendered on the first call and shared by all rows from then on.
    static const auto icons = PatchIcons::render();
    return icons;
}

PatchLibrary_Patch_ListRowComponent::PatchLibrary_Patch_ListRowComponent (PatchLibrary_PatchList& list, int newRow) : owner (list)
{
    const auto& icons = getRowIcons();
    const auto& heartOff = icons[PatchIcons::favouriteNotSet];
    const auto& heartOn = icons[PatchIcons::favouriteSet];
    const auto& alpha = icons[PatchIcons::alphaPatch];
    const auto& dots = icons[PatchIcons::menuDots];

    // `ImageButton` also uses its "down" image while toggled on, so the last image given here is
    // the one that shows a set favourite.
    setImage (favouriteButton, heartOff, juce::Colours::white, heartOff, grey, heartOn, juce::Colours::white);
    setImage (alphaMark, alpha, juce::Colours::white, alpha, juce::Colours::white, alpha, juce::Colours::white);
    setImage (menuButton, dots, juce::Colours::black, dots, grey, dots, juce::Colours::black);

    // Outside the program-change mode, presses beside the buttons pass through to the list box,
    // which handles selection and the popup. In that mode the row takes them itself for marking
    // and dragging.
    setInterceptsMouseClicks (owner.programChangeShown, true);
    dragDescription = "ProgramChange";

    addAndMakeVisible (alphaMark);
    alphaMark.setInterceptsMouseClicks (false, false);
    // Added hidden; `updateRow` shows it on the selected row only.
    addChildComponent (menuButton);
    menuButton.onClick = [this] { owner.showPopup(); };
    addAndMakeVisible (favouriteButton);
    // The button toggles before `onClick` runs, so the handler reads the new state. It uses the
    // `entry` bound at the time of the click, which stays right when the component is reused.
    favouriteButton.setClickingTogglesState (true);
    favouriteButton.onClick = [this]
    { entry.setProperty (PatchLibrary_List::favouriteId, favouriteButton.getToggleState(), nullptr); };

    updateRow (newRow);
}

void PatchLibrary_Patch_ListRowComponent::applyTint (juce::Colour tint)
{
    const auto& icons = getRowIcons();
    const auto& heartOff = icons[PatchIcons::favouriteNotSet];
    const auto& alpha = icons[PatchIcons::alphaPatch];
    setImage (favouriteButton, heartOff, tint, heartOff, grey, icons[PatchIcons::favouriteSet], tint);
    setImage (alphaMark, alpha, tint, alpha, tint, alpha, tint);
}

void PatchLibrary_Patch_ListRowComponent::updateRow (int newRow)
{
    row = newRow;
    entry = owner.getListTree().getChild (row);
    setInterceptsMouseClicks (owner.programChangeShown, true);

    // `getSelectedRow (0)` is the lowest selected row, or -1 without a selection; the test for
    // `row >= 0` keeps an unbound row from matching that -1.
    const auto isFirstSelected = row >= 0 && row == owner.getSelectedRow (0);
    const auto isSelected = isFirstSelected && !owner.programChangeShown;

    // The images are set again only if the row was or now is the selected one. A row that stays
    // unselected keeps its white tint and hidden menu.
    if (wasSelected || isSelected)
    {
        applyTint (isSelected ? juce::Colours::black : juce::Colours::white);
        menuButton.setVisible (isSelected);
    }

    favouriteButton.setToggleState ((bool)entry[PatchLibrary_List::favouriteId], juce::dontSendNotification);
    alphaMark.setVisible (entry.hasProperty (PatchLibrary_List::alphaId));
    wasSelected = isFirstSelected;
    layoutButtons();
}

// Places the buttons from right to left, each taking at most the width that is left. At 800 by 30
// pixels the right margin is 32 and a slot is 60 wide, so the slots start at 708, 648 and 588,
// with the menu button inset by 6. At 60 pixels wide the slots get 35, 23 and 0, so the alpha mark
// vanishes first.
void PatchLibrary_Patch_ListRowComponent::layoutButtons()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    const auto v = juce::roundToInt (0.1f * (float)h);
    const auto innerHeight = juce::jmax (0, h - 2 * v);
    auto x = w - juce::jmin (w, juce::roundToInt (0.04f * (float)w));
    const auto s = juce::jmax (35, juce::roundToInt (0.075f * (float)w));

    auto b = juce::jmin (x, s);
    x -= b;
    const auto p = juce::roundToInt (0.1f * (float)s);
    menuButton.setBounds (x + p, v + p, juce::jmax (0, b - 2 * p), juce::jmax (0, innerHeight - 2 * p));

    b = juce::jmin (x, s);
    x -= b;
    favouriteButton.setBounds (x, v, b, innerHeight);

    b = juce::jmin (x, s);
    x -= b;
    alphaMark.setBounds (x, v, b, innerHeight);
}

// Accepts the ends in either order and adds to existing marks: from 5 to 2 marks rows 2 to 5.
void PatchLibrary_Patch_ListRowComponent::markRange (int from, int to)
{
    auto& tree = owner.getListTree();

    for (int i = juce::jmin (from, to); i <= juce::jmax (from, to); ++i)
        tree.getChild (i).setProperty (PatchLibrary_List::multidragId, true, nullptr);
}

void PatchLibrary_Patch_ListRowComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto marked = (bool)entry[PatchLibrary_List::multidragId];

    if (event.mods.isCtrlDown())
    {
        entry.setProperty (PatchLibrary_List::multidragId, !marked, nullptr);
    }
    else if (event.mods.isShiftDown())
    {
        // With marks present, the range runs from the row pressed last. Without them it starts at
        // the top, so Shift on row 3 marks rows 0 to 3.
        if (owner.isMultiDragActive())
        {
            markRange (owner.anchorRow < 0 ? row : owner.anchorRow, row);
        }
        else
        {
            owner.clearMultiDrag();
            markRange (0, row);
        }
    }
    else if (!marked)
    {
        owner.clearMultiDrag();
        entry.setProperty (PatchLibrary_List::multidragId, true, nullptr);
    }

    // Set after the branches because `clearMultiDrag` resets it to -1. Shift presses move it too:
    // after row 2, Shift on 5 and then on 7 marks 2 to 5 and then 5 to 7.
    owner.anchorRow = row;
    // The whole list is repainted because marks on other rows may have changed.
    owner.repaint();
}

juce::String PatchLibrary_Patch_ListRowComponent::getDragLabel() const
{
    const auto name = PatchLibrary_List::getListData (entry);
    const auto marked = owner.getNumMultiDragRows();
    // The row itself is named and the rest counted: "Lead" with 3 marked rows gives "Lead + 2
    // more".
    return marked > 1 ? name + " + " + juce::String (marked - 1) + " more" : name;
}

void PatchLibrary_Patch_ListRowComponent::mouseDrag (const juce::MouseEvent&)
{
    const auto active = owner.isMultiDragActive();

    // Ctrl has just unmarked this row while others are still marked, so it is not part of the
    // group and starts no drag.
    if (active && !(bool)entry[PatchLibrary_List::multidragId])
        return;

    dragDescription = active && owner.getNumMultiDragRows() > 1 ? "ProgramChangeMulti" : "ProgramChange";
    const auto label = getDragLabel();

    juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont ((float)image.getHeight() * 0.8f);
        g.drawText (label, image.getBounds(), juce::Justification::centredLeft, true);
    }

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // `mouseDrag` arrives again with each movement, so a drag that is already running must not be
    // started twice.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    const auto scaled = image.rescaled (juce::jmax (1, juce::roundToInt (0.9f * (float)getWidth())),
                                        juce::jmax (1, juce::roundToInt (0.9f * (float)getHeight())));
    // The scale of 2 halves the size shown: a row 200 pixels wide becomes an image of 180,
    // displayed 90 wide.
    container->startDragging (dragDescription, this, juce::ScaledImage (scaled, 2.0), false);
}

void PatchLibrary_Patch_ListRowComponent::paint (juce::Graphics& g)
{
    if (owner.getBrowserLookAndFeel() == nullptr)
        return;

    // Looked up from the tree instead of using `row`, which may be out of date once the list has
    // been sorted.
    const auto index = owner.getListTree().indexOf (entry);
    const auto highlighted = index >= 0 && owner.isRowSelected (index) && !owner.programChangeShown;
    owner.getBrowserLookAndFeel()->drawPatchRowComponent (g, getWidth(), getHeight(), owner.programChangeShown, highlighted,
                                                          PatchLibrary_List::getListData (entry), getLocalBounds());

    if ((bool)entry[PatchLibrary_List::multidragId] && owner.programChangeShown)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (
            juce::Rectangle<int> (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6)).toFloat(), 8.0f, 2.0f);
    }
}
} // namespace halvane::ptb
