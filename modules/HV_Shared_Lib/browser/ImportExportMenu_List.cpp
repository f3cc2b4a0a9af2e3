/*
 * Keeps a list box in step with an export list tree that the owner holds and fills. Nothing here
 * listens to the tree, so the owner has to call refreshContent after changing it; the row count,
 * the row texts and the name passed on by a click are then read straight from its children.
 */
#include "ImportExportMenu_List.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
ImportExportMenu_List::ImportExportMenu_List (juce::ValueTree* exportListTree)
    : juce::ListBox ({}, nullptr), tree (exportListTree)
{
    setModel (this);
}

ImportExportMenu_List::~ImportExportMenu_List()
{
    // The ListBoxModel base is destroyed before the ListBox base, so the list must let go of its
    // model first.
    setModel (nullptr);
}

void ImportExportMenu_List::refreshContent()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, 2 * GUI_Base::lookAndFeel->getRowHeight()));

    updateContent();
    repaint();
}

int ImportExportMenu_List::getNumRows()
{
    return tree != nullptr && tree->isValid() ? tree->getNumChildren() : 0;
}

void ImportExportMenu_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (GUI_Base::lookAndFeel != nullptr && tree != nullptr)
        GUI_Base::lookAndFeel->drawListRow (rowNumber, g, width, height, tree->getChild (rowNumber)[listDataId].toString(),
                                            rowIsSelected, false);
}

void ImportExportMenu_List::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (tree != nullptr && onRowClicked)
        if (const auto item = tree->getChild (row); item.isValid())
            onRowClicked (item[listDataId].toString());
}

void ImportExportMenu_List::mouseDown (const juce::MouseEvent& event)
{
    // Presses that began on a child component, such as a row, leave the selection alone.
    if (event.eventComponent == this)
        deselectAllRows();
}

void ImportExportMenu_List::resized()
{
    layOutList (*this, 0.025f);
}

void ImportExportMenu_List::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, 2 * GUI_Base::lookAndFeel->getRowHeight()));
}
} // namespace halvane::ptb
