/*
 * A list box that is its own model and reads its rows live from an array of folders it does not
 * own, so the array must outlive the list and refreshContent() has to follow a change to it. The
 * look-and-feel paints each row from a label and a missing flag, while a component laid over the
 * row carries the popup button. Popup actions act on the row that is selected when they run. A new
 * selection reaches the owner through onSelectionChanged.
 */
#include "DirectoryMenu_List.h"

#include "HV_Shared_Lib/browser/BrowserDesktop.h"
#include "HV_Shared_Lib/browser/DirectoryMenu_ListRowComponent.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/UnopenedLinkAlert.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

namespace halvane::ptb
{
DirectoryMenu_List::DirectoryMenu_List (juce::Array<juce::File>& directoryList, halvane::gui::AlertManager* alerts,
                                        PatchManager& patches)
    : juce::ListBox ({}, nullptr), alertManager (alerts), patchManager (patches), directories (&directoryList)
{
    popup.targetComponent = this;
    initPopup();
    setModel (this);
    // The look-and-feel is still null and onSelectionChanged still empty here, so this call only
    // updates the row count and repaints. The row height follows once updateLookAndFeel() is
    // called.
    refreshContent();
}

DirectoryMenu_List::~DirectoryMenu_List()
{
    // The model is this object itself, so it is detached before the members its callbacks read are
    // destroyed; the ListBox base goes after them.
    setModel (nullptr);
}

void DirectoryMenu_List::initPopup()
{
    const auto add = [this] (const juce::String& text, std::function<void()> action)
    {
        juce::PopupMenu::Item item (text);
        item.setEnabled (true).setAction (std::move (action));
        popup.menu.addItem (std::move (item));
    };

    add ("Show Folder", [this] { showSelectedFolder(); });
    add ("No. of Files", [this] { showCompatibleFilesAlert(); });
}

void DirectoryMenu_List::showPopup()
{
    // The items carry their own actions, so the result number has no use here.
    popup.showPopupMenu ([] (int) {});
}

void DirectoryMenu_List::refreshContent()
{
    // A row is twice the browser's row height, so 15 gives 30. The floor of 1 keeps a zero height
    // from reaching the list box.
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, 2 * GUI_Base::lookAndFeel->getRowHeight()));

    updateContent();
    repaint();

    // Called even when the same row stays selected, since the folder behind that row may have
    // changed.
    if (onSelectionChanged)
        onSelectionChanged();
}

juce::File DirectoryMenu_List::getSelectedFolder() const
{
    const auto row = getSelectedRow (0);
    // With nothing selected the row is -1, which gives a blank file, as does a row past the end of
    // the array.
    return juce::isPositiveAndBelow (row, directories->size()) ? (*directories)[row] : juce::File();
}

juce::String DirectoryMenu_List::getRowLabel (int row) const
{
    if (!juce::isPositiveAndBelow (row, directories->size()))
        return {};

    // Rows 0 and 1 take the fixed names and later rows count from 1, so row 2 reads "Extra
    // Directory 1".
    const auto name = row < rowNames.size() ? rowNames[row] : "Extra Directory " + juce::String (row - 1);
    return name + "|  " + (*directories)[row].getFullPathName();
}

bool DirectoryMenu_List::isRowMissing (int row) const
{
    if (!juce::isPositiveAndBelow (row, directories->size()))
        return true;

    const auto& folder = (*directories)[row];
    return folder == juce::File() || !folder.isDirectory();
}

void DirectoryMenu_List::showSelectedFolder()
{
    const auto folder = getSelectedFolder();

    if (folder == juce::File() || ! folder.isDirectory())
        return;

    // The path is captured by value, so the alert names the folder that was asked for even if the
    // selection has moved on.
    BrowserDesktop::reveal (desktopOpener, folder,
                            [this, path = folder.getFullPathName()]
                            {
                                if (alertManager != nullptr)
                                    halvane::gui::UnopenedLinkAlert::show (*alertManager, "ERROR", PatchBrowserTexts::folderNotShown, path);
                            });
}

void DirectoryMenu_List::showCompatibleFilesAlert()
{
    const auto folder = getSelectedFolder();
    const auto* library = patchManager.getLibrary();
    const auto pattern = library != nullptr ? library->getWildcard() : PatchFile::wildcard;
    int count = 0;

    // A blank or missing folder is not scanned, and the alert then reports 0. The scan runs on the
    // calling thread, so a large folder tree delays the alert.
    if (folder != juce::File() && folder.isDirectory())
        for ([[maybe_unused]] const auto& entry :
             juce::RangedDirectoryIterator (folder, true, pattern, juce::File::findFiles | juce::File::ignoreHiddenFiles))
            ++count;

    if (alertManager != nullptr)
        alertManager->showAlertWithButtons ("Compatible Files Found", juce::String (count), {}, {"Close"});
}

int DirectoryMenu_List::getNumRows()
{
    return juce::jmax (0, directories->size());
}

void DirectoryMenu_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list box may ask for rows beyond the end of the data, so the row is checked before it is
    // drawn.
    if (GUI_Base::lookAndFeel != nullptr && juce::isPositiveAndBelow (rowNumber, directories->size()))
        GUI_Base::lookAndFeel->drawDirectoryRow (rowNumber, g, width, height, getRowLabel (rowNumber), rowIsSelected,
                                                 isRowMissing (rowNumber));
}

juce::Component* DirectoryMenu_List::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    // The list box gives up `existing` with this call and owns whatever is returned, so a
    // component that is not handed back has to be deleted here.
    if (rowNumber >= directories->size())
    {
        delete existing;
        return nullptr;
    }

    // A component built earlier is moved to the new row, which saves fetching the icons again
    // while scrolling.
    if (auto* row = dynamic_cast<DirectoryMenu_ListRowComponent*> (existing))
    {
        row->updateRow (rowNumber);
        return row;
    }

    delete existing;
    std::array<juce::Image, PatchIcons::numIcons> icons;

    for (int i = 0; i < PatchIcons::numIcons; ++i)
        icons[(size_t)i] = patchManager.getIcon (i);

    return new DirectoryMenu_ListRowComponent (*this, rowNumber, icons);
}

void DirectoryMenu_List::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    // The list box selects the clicked row before this call, so the popup's actions apply to the
    // row under the mouse.
    if (event.mods.isPopupMenu())
        showPopup();
}

void DirectoryMenu_List::selectedRowsChanged (int)
{
    if (onSelectionChanged)
        onSelectionChanged();
}

void DirectoryMenu_List::mouseDown (const juce::MouseEvent& event)
{
    // Only a press on the list box itself clears the selection; one reported for another component
    // leaves it alone.
    if (event.eventComponent == this)
        deselectAllRows();
}

void DirectoryMenu_List::resized()
{
    // A list 400 pixels wide gets a 4 pixel scroll bar, while one of 40 pixels rounds to 0 and
    // takes the default width.
    layOutList (*this, 0.01f);
}

void DirectoryMenu_List::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, 2 * GUI_Base::lookAndFeel->getRowHeight()));
}
} // namespace halvane::ptb
