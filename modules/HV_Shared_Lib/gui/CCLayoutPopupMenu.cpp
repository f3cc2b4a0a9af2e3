/*
 * Turns menu item ids into actions on the controller map manager. populate numbers the stored maps
 * from 1, gives the next id to the import entry and later ids to the disabled lines; handleChoice
 * reads the same numbering back, so the two must change together. An import goes from a
 * replaceable file asker to the manager and ends in an alert with the result.
 */
#include "HV_Shared_Lib/gui/CCLayoutPopupMenu.h"

namespace halvane::gui
{
CCLayoutPopupMenu::CCLayoutPopupMenu (MidiCCManager* manager, AlertManager* alerts, const juce::ValueTree& layoutTree)
    : midiCCManager (manager), alertManager (alerts), layouts (layoutTree)
{
    askForImportFile = [this] (std::function<void (const juce::File&)> done)
    {
        const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        // The chooser is a member because the asynchronous dialog lives only as long as its
        // FileChooser; a local one would be gone when this call returns.
        importChooser = std::make_unique<juce::FileChooser> ("Import CC Mapping", desktop.isDirectory() ? desktop : juce::File(),
                                                             controllerMapPattern, true);
        importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [done] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
    };
    populate();
}

bool CCLayoutPopupMenu::isCurrentLayout (const juce::ValueTree& layout, const juce::ValueTree& liveMap)
{
    if (liveMap.getNumChildren() == 0 || layout.getNumChildren() != liveMap.getNumChildren())
        return false;

    // Mappings are compared by position, so the same mappings in another order do not count as
    // equal.
    for (int i = 0; i < liveMap.getNumChildren(); ++i)
        if (! liveMap.getChild (i).isEquivalentTo (layout.getChild (i)))
            return false;

    return layout["name"] == liveMap["name"];
}

void CCLayoutPopupMenu::populate()
{
    clear();
    const auto liveMap = midiCCManager != nullptr ? midiCCManager->getMappingTree() : juce::ValueTree();

    for (int i = 0; i < layouts.getNumChildren(); ++i)
    {
        const auto layout = layouts.getChild (i);
        // Ids start at 1 because the framework reports 0 for a dismissed menu.
        addItem (i + 1, layout["name"].toString(), true, isCurrentLayout (layout, liveMap));
    }

    if (layouts.getNumChildren() > 0)
        addSeparator();

    addItem (layouts.getNumChildren() + 1, importItemText, true, false);

    // One branch makes a temporary, so the whole expression is one; binding it to the const
    // reference keeps it alive until the function ends.
    const auto& skipped = midiCCManager != nullptr ? midiCCManager->getSkippedMapFiles()
                                                   : std::vector<MidiCCManager::SkippedMapFile>();

    if (skipped.empty())
        return;

    // Greyed-out lines that can never be chosen: ids past every choice.
    addSectionHeader (skippedHeaderText);
    // With 3 stored maps the choices have ids 1 to 3, the import entry has 4 and these lines start
    // at 5.
    auto id = layouts.getNumChildren() + 2;

    for (size_t i = 0; i < skipped.size() && i < (size_t) maxSkippedShown; ++i)
        addItem (id++, skipped[i].file.getFileName() + ": " + skipped[i].reason, false, false);

    // Ten skipped files give eight named lines and then "and 2 more".
    if (skipped.size() > (size_t) maxSkippedShown)
        addItem (id, "and " + juce::String ((int) (skipped.size() - (size_t) maxSkippedShown)) + " more", false, false);
}

void CCLayoutPopupMenu::show (juce::Component* parent, juce::Rectangle<int> area, juce::LookAndFeel* menuLookAndFeel)
{
    // The ticks and the list are those of the moment of opening, since maps and live mappings may
    // have changed after the last build.
    populate();
    auto options = juce::PopupMenu::Options()
                       .withParentComponent (parent)
                       .withTargetScreenArea (area)
                       .withMinimumWidth (area.getWidth())
                       .withStandardItemHeight (area.getHeight())
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
    if (menuLookAndFeel != nullptr)
        setLookAndFeel (menuLookAndFeel);

    // The call returns before the user chooses, and the callback holds this object, which must
    // therefore outlive the open menu.
    showMenuAsync (options, [this] (int itemId) { handleChoice (itemId); });
}

void CCLayoutPopupMenu::handleChoice (int itemId)
{
    if (itemId <= 0 || midiCCManager == nullptr)
        return;

    if (itemId <= layouts.getNumChildren())
    {
        midiCCManager->loadMappingFromList (itemId - 1);
        return;
    }

    if (itemId == layouts.getNumChildren() + 1 && askForImportFile != nullptr)
        askForImportFile ([this] (const juce::File& file) { importFile (file); });
}

void CCLayoutPopupMenu::importFile (const juce::File& file)
{
    // An empty path means that the dialog was cancelled, which ends without an alert.
    if (file.getFullPathName().isEmpty() || midiCCManager == nullptr)
        return;

    // The manager never overwrites a stored map and reports a failed copy as an error.
    const auto error = midiCCManager->importMappingFile (file);

    // The import has been tried by now; without an alert manager only its result goes untold.
    if (alertManager == nullptr)
        return;

    if (error.isNotEmpty())
        alertManager->showAlertWithButtons ("Error", error, [] (auto*, auto*) {}, { "Close" });
    else
        alertManager->showAlertWithButtons ("Success", "Mapping file imported.", [] (auto*, auto*) {}, { "Close" });
}
} // namespace halvane::gui
