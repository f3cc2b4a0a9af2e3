#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"
#include "HV_Shared_Lib/platform/LinkOpener.h"

#include <functional>

namespace halvane::gui
{
class AlertManager;
}

namespace halvane::ptb
{
class PatchManager;

/** The rows of the patch directory list: the factory folder, the user folder and the extra folders,
    each drawn as missing when it is blank or gone. The selected row's popup shows the folder or counts
    its patch files. Message thread. */
class DirectoryMenu_List : public GUI_Base, public juce::ListBox, public juce::ListBoxModel
{
public:
    DirectoryMenu_List (juce::Array<juce::File>& directories, halvane::gui::AlertManager* alerts, PatchManager& patchManager);
    ~DirectoryMenu_List() override;

    void refreshContent();
    void showPopup();

    /** "Factory Directory|  <path>", "User Directory|  <path>", "Extra Directory n|  <path>". */
    juce::String getRowLabel (int row) const;

    /** True for a blank entry or a folder that does not exist. */
    bool isRowMissing (int row) const;

    /** Shows the selected row's folder in the file manager, when it exists; when no program takes
        it, an alert says so and gives its path to copy. */
    void showSelectedFolder();

    /** Hands folders to the desktop; tests replace its launcher. */
    LinkOpener desktopOpener;

    /** Counts the patch files under the selected row's folder, subfolders included, in an alert. */
    void showCompatibleFilesAlert();

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRow) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void updateLookAndFeel() override;

    TransformablePopup& getPopup() noexcept { return popup; }

    std::function<void()> onSelectionChanged;

private:
    void initPopup();
    juce::File getSelectedFolder() const;

    halvane::gui::AlertManager* alertManager = nullptr;
    PatchManager& patchManager;
    juce::Array<juce::File>* directories = nullptr;
    TransformablePopup popup;
    const juce::StringArray rowNames{"Factory Directory", "User Directory"};

    JUCE_DECLARE_NON_COPYABLE (DirectoryMenu_List)
};
} // namespace halvane::ptb
