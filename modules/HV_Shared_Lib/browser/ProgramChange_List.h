#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvane::gui
{
class AlertManager;
}

namespace halvane::ptb
{
class PatchManager;
class PatchLibrary_PatchList;

/** The 128 program-change slots of the browser preferences (`ProgChangeSlots` of `PTB_Props`), filled
    by dropping patch rows on them: one patch ("ProgramChange") fills one slot, several marked patches
    ("ProgramChangeMulti") fill consecutive slots and drop what would fall beyond the last one, and a
    slot dragged onto another ("Reorder") moves there. A slot is assigned when its `path` is not empty.
    A drop that would overwrite an assigned slot asks first while the overwrite question is on; "OK &
    Hide" turns the question off for good. What a drop writes is taken when it lands, so a question
    answered later never reads a component that has gone. Message thread. */
class ProgramChange_List : public GUI_Base, public juce::ListBox, public juce::ListBoxModel
{
public:
    static inline const juce::String overwriteQuestion{
        "The current drag operation will overwrite pre-existing slots. Do you want to continue?\nPress OK & Hide to to not show "
        "this message again when this plugin is reopened."};

    ProgramChange_List (halvane::gui::AlertManager* alertManager, PatchManager& patchManager);
    ~ProgramChange_List() override;

    void assignToSlot (const juce::DragAndDropTarget::SourceDetails& details, int slot);
    void assignToMultipleSlots (const juce::DragAndDropTarget::SourceDetails& details, int slot);
    void reorderSlots (const juce::DragAndDropTarget::SourceDetails& details, int slot);

    /** Empties one slot ("Empty", no path), keeping its type and position. */
    void clearSlot (int slot);
    void clearAllSlots();
    bool isSlotAssigned (int slot) const;

    /** Slots holding `oldPath` take the renamed patch's name and path. */
    void followRenamedPatch (const juce::String& oldPath, const juce::String& newPath, const juce::String& newName);
    /** Empties every slot whose patch file no longer exists. */
    void clearSlotsOfMissingFiles();

    void refreshContent();
    juce::ValueTree& getSlots() { return slots; }

    /** The editor's scale: each row's "Clear" popup opens with the item height the scaled browser
        shows (the transformed y of the design point (50, 50), times the browser's font scale). */
    void setBrowserTransform (const juce::AffineTransform& transform);
    /** The item height the rows' popups open with; 0 until a transform is given. */
    float getPopupScale() const;
    bool isOverwriteQuestionOn() const;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void resized() override;
    void updateLookAndFeel() override;

    int dropSlot = -1;

private:
    struct Assignment
    {
        juce::String name;
        juce::String path;
    };

    /** Asks the overwrite question when `overwrites` and the question is on, then runs `apply`. */
    void confirmThen (bool overwrites, std::function<void()> apply);
    void writeSlot (int slot, const Assignment& assignment);

    juce::AffineTransform browserTransform;
    bool hasBrowserTransform = false;
    std::shared_ptr<juce::ValueTree> preferences;
    juce::ValueTree slots;
    halvane::gui::AlertManager* alertManager;
    PatchManager* patchManager;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ProgramChange_List)
};
} // namespace halvane::ptb
