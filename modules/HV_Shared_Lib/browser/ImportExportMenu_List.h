#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"

#include <functional>

namespace halvane::ptb
{
/** The collection list of the import/export page: one row per child of the owner's export list
    tree, in tree order. A click hands the row's collection name to the owner. Message thread. */
class ImportExportMenu_List : public GUI_Base, public juce::ListBox, public juce::ListBoxModel
{
public:
    /** The property of a row of the export list that holds its collection's name. */
    static inline const juce::Identifier listDataId { "ListData" };

    explicit ImportExportMenu_List (juce::ValueTree* exportListTree);
    ~ImportExportMenu_List() override;

    void refreshContent();

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void updateLookAndFeel() override;

    std::function<void (juce::String)> onRowClicked;

private:
    juce::ValueTree* tree = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ImportExportMenu_List)
};
} // namespace halvane::ptb
