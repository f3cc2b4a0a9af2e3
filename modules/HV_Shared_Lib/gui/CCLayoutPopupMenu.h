#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/midi/MidiCCManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace halvane::gui
{
/** The menu behind the footer's "Load": one entry per stored controller map, ticked when it equals
    the live map, then "Import CC map", then, greyed out, the map files of the folder that cannot be
    used, each with the reason. Message thread. */
class CCLayoutPopupMenu : public juce::PopupMenu
{
public:
    /** Asks the user for a file; the chooser calls back with the file, or an empty one when cancelled.
        Replaceable so tests and headless runs need no native dialog. */
    using FileAsker = std::function<void (std::function<void (const juce::File&)>)>;

    static inline const juce::String importItemText { "Import CC map" };
    static inline const juce::String controllerMapPattern { "*.hvcc" };
    static inline const juce::String skippedHeaderText { "Not listed" };

    /** Most unusable map files named one by one; the rest are counted. */
    static constexpr int maxSkippedShown = 8;

    CCLayoutPopupMenu (MidiCCManager* manager, AlertManager* alerts, const juce::ValueTree& layouts);

    /** Rebuilds the items from the stored maps. */
    void populate();

    /** Repopulates and opens the menu asynchronously next to `area` (screen coordinates). */
    void show (juce::Component* parent, juce::Rectangle<int> area, juce::LookAndFeel* menuLookAndFeel);

    /** What a chosen item id does: load a stored map, import one, or nothing when dismissed. */
    void handleChoice (int itemId);

    /** True when the stored map equals the live one (name and every mapping); an empty live map
        equals none. */
    static bool isCurrentLayout (const juce::ValueTree& layout, const juce::ValueTree& liveMap);

    FileAsker askForImportFile;

private:
    void importFile (const juce::File& file);

    MidiCCManager* midiCCManager;
    AlertManager* alertManager;
    juce::ValueTree layouts;
    std::unique_ptr<juce::FileChooser> importChooser;
};
} // namespace halvane::gui
