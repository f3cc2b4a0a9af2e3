/*
 * Gathers the name, author, notes, macro labels and tags a patch is to be saved with in
 * `metadataTree`. Texts reach the tree through the callbacks of the text bars, tags through the
 * selection flag of the list items, whose trees are listened to. fillFromPatch() loads everything
 * from a library entry, while populateTagLists() rebuilds the four lists after library changes;
 * both end in writeTagsFromLists(), which brings the tags in line with the lists. The constructor
 * restores the input from the view state and the destructor stores it there, so it outlives the
 * dialog.
 */
#include "SaveMenu.h"

#include "HV_Shared_Lib/browser/BrowserDesktop.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

namespace halvane::ptb
{
namespace
{
const char* const plusIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 50"><path fill="#000000" d="M21 4h8v17h17v8H29v17h-8V29H4v-8h17z"/></svg>)";

const char* const refreshPatchesIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 51 37"><path fill="#000000" d="M25.5 3a15.5 15.5 0 0 1 14.9 11.2H46l-8.5 10-8.5-10h5.2A9.5 9.5 0 1 0 33 25.6l4.3 4.2A15.5 15.5 0 1 1 25.5 3z"/></svg>)";

const char* const directoryIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 37"><path fill="#000000" d="M3 4h16l4 5h24v24H3zM8 14h34v3H8zm0 7h34v3H8z"/></svg>)";

// Library entries and `metadataTree` use the same property names, so values can be copied from one
// to the other under one key.
const juce::Identifier nameId{"name"}, authorId{"author"}, notesId{"notes"}, pathId{"path"}, collectionId{"collection"},
    categoryId{"category"}, favouriteId{"favourite"}, alphaId{"alpha"};

juce::Identifier macroId (int index)
{
    // Macro labels count from 1: index 0 is "macro_label1".
    return juce::Identifier ("macro_label" + juce::String (index + 1));
}

juce::Identifier tagId (const juce::String& prefix, int index)
{
    // Tag fields count from 0, unlike the macro labels: "types" and 0 give "types0".
    return juce::Identifier (prefix + juce::String (index));
}

/** The colour with red, green and blue scaled by `factor`, alpha kept. */
juce::Colour dimmed (juce::Colour colour, float factor)
{
    // The fraction is cut off, not rounded: 101 * 0.8 = 80.8 becomes 80. The factor must keep the
    // product within 0 to 255.
    const auto scale = [factor] (juce::uint8 c) { return (juce::uint8) (int)((float)c * factor); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}
} // namespace

SaveMenu::AddNewComp::AddNewComp() : addButton (plusIcon, std::strlen (plusIcon), "Add Tag") {}

//==============================================================================
SaveMenu::HV_FocusTraverser::HV_FocusTraverser (SaveMenu& dialog, std::vector<juce::Component*> components)
    : owner (dialog), order (std::move (components))
{
}

juce::Component* SaveMenu::HV_FocusTraverser::getDefaultComponent (juce::Component*)
{
    // Keeps the focus where it is instead of naming a first field.
    return juce::Component::getCurrentlyFocusedComponent();
}

juce::Component* SaveMenu::HV_FocusTraverser::getNextComponent (juce::Component* current)
{
    const auto it = std::find (order.begin(), order.end(), current);
    // There is no wrap-around: the last field, and a component that is not in the order, return
    // themselves.
    return it == order.end() || std::next (it) == order.end() ? current : *std::next (it);
}

juce::Component* SaveMenu::HV_FocusTraverser::getPreviousComponent (juce::Component* current)
{
    const auto it = std::find (order.begin(), order.end(), current);
    // The mirror of getNextComponent(): the first field stays where it is.
    return it == order.end() || it == order.begin() ? current : *std::prev (it);
}

std::vector<juce::Component*> SaveMenu::HV_FocusTraverser::getAllComponents (juce::Component*)
{
    return order;
}

//==============================================================================
SaveMenu::SaveMenu (std::shared_ptr<juce::ValueTree>& viewState, PatchManager& patches, halvane::gui::AlertManager* alerts)
    : alertManager (alerts), patchManager (patches), libraryManager (patches.getLibrary()), guiProperties (viewState),
      collectionList (SaveMenu_List::collectionTreeType.toString(), &patches, libraryManager, viewState,
                      GUIProperties::colEditLBState),
      categoryList (SaveMenu_List::categoryTreeType.toString(), &patches, libraryManager, viewState,
                    GUIProperties::catEditLBState),
      typesList (SaveMenu_List::typesTreeType.toString(), &patches, libraryManager, viewState, GUIProperties::typEditLBState),
      timbresList (SaveMenu_List::timbresTreeType.toString(), &patches, libraryManager, viewState, GUIProperties::timEditLBState),
      refreshPatchesButton (refreshPatchesIcon, std::strlen (refreshPatchesIcon), "Refresh Patches"),
      directoryMenuButton (directoryIcon, std::strlen (directoryIcon), "Open Directory Menu")
{
    // The library manager may be null; each use in this class checks for that.
    if (libraryManager != nullptr)
        libraryManager->addListener (this);

    const std::array<std::pair<SaveMenu_List*, ListHeader*>, 4> columns{{{&collectionList, &collectionHeader},
                                                                         {&categoryList, &categoryHeader},
                                                                         {&typesList, &typesHeader},
                                                                         {&timbresList, &timbresHeader}}};
    const std::array<int, 4> positions{-1, 0, 0, 1};

    for (size_t i = 0; i < columns.size(); ++i)
    {
        auto& [list, header] = columns[i];
        addAndMakeVisible (*header);
        addAndMakeVisible (*list);
        // A patch has one collection and one category but several types and timbres, so just the
        // last two lists allow multiple selection.
        list->setMultiSelect (list == &typesList || list == &timbresList);
        // Listening starts before restoreState() fills the lists, so selections made there already
        // reach valueTreePropertyChanged().
        list->getListTree().addListener (this);
        list->columnPosition = positions[i];
    }

    addAndMakeVisible (metadataHeader);

    if (auto& props = patchManager.getGuiProperties(); props != nullptr)
        if (const auto last = props->getChildWithName (PTB_Props::lastDirectorySaved); last.isValid())
        {
            const auto stored = last[PTB_Props::state].toString();
            // A stored text that is no absolute path is treated as no directory, because
            // juce::File expects absolute paths.
            saveDirectory = juce::File::isAbsolutePath (stored) ? juce::File (stored).getFullPathName() : juce::String();
        }

    initAddNewComp (addTagFields[0], collectionList, "Add Collection Tag");
    initAddNewComp (addTagFields[1], categoryList, "Add Category Tag");
    initAddNewComp (addTagFields[2], typesList, "Add Type Tag");
    initAddNewComp (addTagFields[3], timbresList, "Add Timbre Tag");

    // Builds the callback that copies a bar's text into one property. The bar is held by
    // reference, which works because the bars are members of this dialog.
    const auto writes = [this] (TextBar& bar, juce::Identifier property)
    { return [this, &bar, property] { metadataTree.setProperty (property, bar.getText(), nullptr); }; };

    initTextBar (nameBar, "Add Patch Name", maxNameLength, writes (nameBar, nameId));
    initTextBar (authorBar, "Add Author", maxAuthorLength, writes (authorBar, authorId));
    initTextBar (notesBar, "Add Notes", maxNotesLength, writes (notesBar, notesId));

    for (int i = 0; i < (int)macroBars.size(); ++i)
        initTextBar (macroBars[(size_t)i], "Add Macro", maxShortFieldLength, writes (macroBars[(size_t)i], macroId (i)));

    for (auto* header : {&nameHeader, &authorHeader, &notesHeader})
        addAndMakeVisible (*header);

    for (auto& header : macroHeaders)
        addAndMakeVisible (header);

    initAutoFillComponent (authorAutoFill, authorBar, authorId);

    // Added after the column headers, these buttons lie in front of the collection header that
    // resized() places them over.
    addAndMakeVisible (refreshPatchesButton);
    addAndMakeVisible (directoryMenuButton);
    addAndMakeVisible (whiteBorder);

    // Runs after the lists and bars are set up, since it fills both and relies on their callbacks.
    restoreState (guiProperties != nullptr ? guiProperties->getChildWithName (GUIProperties::inputState) : juce::ValueTree());
    patchManager.addListener (this);
}

SaveMenu::~SaveMenu()
{
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);

    // The stored child is updated only if it exists, and copyPropertiesFrom() makes its properties
    // equal to those of `metadataTree`, removing others. The next dialog reads them in
    // restoreState().
    if (guiProperties != nullptr)
        if (auto stored = guiProperties->getChildWithName (GUIProperties::inputState); stored.isValid())
            stored.copyPropertiesFrom (metadataTree, nullptr);

    patchManager.removeListener (this);

    for (auto* list : getLists())
        list->getListTree().removeListener (this);

    for (auto& field : addTagFields)
        field.textBar.removeListener (this);
}

void SaveMenu::initTextBar (TextBar& bar, const juce::String& placeholder, int maximumLength, std::function<void()> callback)
{
    addAndMakeVisible (bar);
    bar.setName ("textbar");
    bar.setWantsKeyboardFocus (true);
    bar.setHasFocusOutline (true);
    bar.setPlaceholderText (placeholder);
    bar.maxLength = maximumLength;
    // An empty callback is allowed: the add-tag fields pass none and report through the TextEditor
    // listener instead.
    bar.onTextChanged = std::move (callback);
}

void SaveMenu::initAddNewComp (AddNewComp& field, SaveMenu_List& list, const juce::String& placeholder)
{
    initTextBar (field.textBar, placeholder, maxShortFieldLength, {});
    field.textBar.addListener (this);
    // The button starts disabled because the field is empty; textEditorTextChanged() switches it
    // with the text.
    field.addButton.setEnabled (false);
    addAndMakeVisible (field.addButton);
    // Field and list are captured by reference, so both must live as long as the button; they are
    // members of this dialog.
    field.addButton.onClick = [this, &field, &list] { addNewTag (field, list); };
}

void SaveMenu::initAutoFillComponent (AutoFillComponent& autoFill, TextBar&, const juce::Identifier& key)
{
    addAndMakeVisible (autoFill.button);
    autoFill.button.pointsDown = true;
    autoFill.button.updateShape();
    autoFill.popup.targetComponent = this;
    autoFill.button.onClick = [this, &autoFill, key]
    {
        // The entries are gathered on each click, so the popup offers the authors the library
        // holds at that moment. The choice goes to applyAutoFillChoice(), which works on the
        // author field.
        collectAutoFillEntries (autoFill, key);
        autoFill.popup.showPopupMenu ([this] (int result) { applyAutoFillChoice (result); });
    };
}

//==============================================================================
void SaveMenu::addNewTag (AddNewComp& field, SaveMenu_List& list)
{
    const auto text = field.textBar.getText();

    // Blank text and text with a comma are refused, such as "   " or "Warm,Soft". The trim serves
    // this test alone; the text is passed on as typed, and a refused text stays in the field for
    // correction.
    if (text.trim().isEmpty() || text.contains (","))
    {
        if (alertManager != nullptr)
            alertManager->showAlertWithButtons ("WARNING", invalidTagMessage, {}, {"Close"});

        return;
    }

    // The name of a factory collection is refused in the collection list only; the other three
    // lists accept the same text.
    if (&list == &collectionList && libraryManager != nullptr && libraryManager->isFactoryCollection (text))
    {
        if (alertManager != nullptr)
            alertManager->showAlertWithButtons ("WARNING", PatchBrowserTexts::factoryCollectionForSave (text), {}, {"Close"});

        return;
    }

    // A negative row means that no tag row came back: nothing is selected then and the text stays
    // in the field.
    if (const auto row = list.addTag (text); row >= 0)
    {
        // The new tag is selected without the exclusive flag, and the selection change then
        // carries it into `metadataTree`.
        list.selectItem (row, false);
        // Clearing with a notification lets textEditorTextChanged() disable the add button again.
        field.textBar.setText ({}, true);
    }

    field.addButton.moveKeyboardFocusToSibling (false);
}

bool SaveMenu::isFactoryPatch (const juce::ValueTree& entry) const
{
    // The "User" collection decides first, so such a patch counts as the user's own wherever its
    // file lies.
    if (entry[collectionId].toString() == "User")
        return false;

    const auto path = entry[pathId].toString();
    const auto factory = patchManager.getFolders().factory;
    // Without an absolute path or a known factory folder the patch counts as not factory. A file
    // at any depth below the folder matches.
    return juce::File::isAbsolutePath (path) && factory != juce::File() && juce::File (path).isAChildOf (factory);
}

void SaveMenu::collectAutoFillEntries (AutoFillComponent& autoFill, const juce::Identifier& key)
{
    // Entries and menu are emptied together because the menu ids are positions in `entries`.
    autoFill.entries.clear();
    autoFill.popup.menu.clear();

    if (libraryManager == nullptr)
        return;

    for (const auto& entry : libraryManager->getLibrary())
    {
        // Authors of factory patches are not suggested.
        if (isFactoryPatch (entry))
            continue;

        const auto value = entry[key].toString();

        // Each value is listed once, in the order the library first gives it. The comparison is
        // exact, so different capitals make two entries.
        if (value.isNotEmpty() && std::find (autoFill.entries.begin(), autoFill.entries.end(), value) == autoFill.entries.end())
            autoFill.entries.push_back (value);
    }

    // Ids start at 1 because a popup returns 0 when it is dismissed.
    for (size_t i = 0; i < autoFill.entries.size(); ++i)
        autoFill.popup.menu.addItem ((int)i + 1, autoFill.entries[i], true, false);
}

void SaveMenu::applyAutoFillChoice (int result)
{
    // Rejects a dismissed popup and ids beyond the list. Result 1 stands for entries[0].
    if (result <= 0 || result > (int)authorAutoFill.entries.size())
        return;

    if (const auto& suggestion = authorAutoFill.entries[(size_t)result - 1]; suggestion.isNotEmpty())
        authorBar.setText (suggestion, true);
}

//==============================================================================
void SaveMenu::fillFromPatch (const juce::ValueTree& entry)
{
    // The patch's tags are added to what is selected below, so the old tags must be deselected
    // first for a fresh start. With the flag off, the current selection remains as the base.
    if (resetTagsOnFill)
        selectFirstTagRows();

    // Empties what the previous patch left, which also covers the early return below.
    clearTextBars();

    const auto path = entry[pathId].toString();

    // The init patch brings no texts or tags: the bars stay empty and the tree takes the tags the
    // lists show.
    if (path == patchManager.getInitPatchFile().getFullPathName())
    {
        writeTagsFromLists();
        return;
    }

    // What is saved from a factory patch is a patch of the user's own: it starts in no collection
    // (User) and without the factory's author. Its name, notes and tags describe the sound and stay.
    const auto fromFactory = juce::File::isAbsolutePath (path) && patchManager.isFactoryFile (juce::File (path));
    // The blank author is used for both the bar and the tree, so the two agree.
    const auto author = fromFactory ? juce::String() : entry[authorId].toString();

    nameBar.setText (entry[nameId].toString(), true);
    authorBar.setText (author, true);
    notesBar.setText (entry[notesId].toString(), true);

    for (int i = 0; i < (int)macroBars.size(); ++i)
        macroBars[(size_t)i].setText (entry[macroId (i)].toString(), true);

    // The fields tell the tree of their texts asynchronously: written here too, so the tree is right at once.
    for (const auto& property : {nameId, pathId, notesId, favouriteId})
        metadataTree.setProperty (property, entry[property], nullptr);

    // Written apart from the loop above, which would copy the factory author from the entry.
    metadataTree.setProperty (authorId, author, nullptr);

    // A missing or negative number removes the property, so the value of the patch shown before
    // does not linger.
    if (entry.hasProperty (alphaId) && (int)entry[alphaId] >= 0)
        metadataTree.setProperty (alphaId, entry[alphaId], nullptr);
    else
        metadataTree.removeProperty (alphaId, nullptr);

    for (int i = 0; i < (int)macroBars.size(); ++i)
        metadataTree.setProperty (macroId (i), entry[macroId (i)], nullptr);

    // For a factory patch the collection list is left as it is, so the factory collection is never
    // selected for saving.
    if (!fromFactory)
        showTag (collectionList, entry[collectionId].toString(), true);

    // The category replaces the selection of its list (true), whereas types and timbres are added
    // one by one (false).
    showTag (categoryList, entry[categoryId].toString(), true);

    for (int i = 0; i < GUIProperties::numTagFields; ++i)
        for (const auto& [list, prefix] : {std::pair{&typesList, "types"}, std::pair{&timbresList, "timbres"}})
            showTag (*list, entry[tagId (prefix, i)].toString(), false);

    // Reads the tags back from the lists, so the tree holds what was really selected, including
    // the "User" fallback.
    writeTagsFromLists();
}

void SaveMenu::showTag (SaveMenu_List& list, const juce::String& text, bool exclusive)
{
    if (text.isEmpty())
        return;

    // The lists may not have caught up with the library yet: a tag the patch carries is offered
    // then, except a collection of factory patches, which the list never offers.
    if (!list.findItemByListData (text).isValid() && &list == &collectionList
        && (libraryManager == nullptr || libraryManager->isFactoryCollection (text)))
        return;

    // Adds the tag if the list lacks it. The item is then looked up again, because its row depends
    // on where the list put it.
    if (!list.findItemByListData (text).isValid())
        list.addTag (text);

    // indexOf() gives -1 if the tag is still not there, and then nothing is selected.
    if (const auto row = list.getListTree().indexOf (list.findItemByListData (text)); row >= 0)
        list.selectItem (row, exclusive);
}

void SaveMenu::writeTagsFromLists()
{
    // What the lists show selected: "NO TAG" (or nothing) files the patch under "User" and no category.
    const auto selectedText = [] (SaveMenu_List& list)
    {
        // With no selection the row is -1, for which getChild() gives an invalid item and thus an
        // empty text.
        const auto item = list.getListTree().getChild (list.getSelectedRow (0));
        return item.isValid() && !SaveMenu_List::isSpecialItem (item) ? item[SaveMenu_List::listDataId].toString() : juce::String();
    };

    const auto collection = selectedText (collectionList);
    metadataTree.setProperty (collectionId, collection.isNotEmpty() ? collection : juce::String ("User"), nullptr);
    metadataTree.setProperty (categoryId, selectedText (categoryList), nullptr);
    // These lists can have several selected rows, so their tags are read from the items' flags
    // instead of the first selected row.
    writeTagsFromList (typesList, "types");
    writeTagsFromList (timbresList, "timbres");
}

void SaveMenu::populateTagLists()
{
    if (libraryManager == nullptr)
        return;

    const auto& library = libraryManager->getLibrary();
    // The texts must match the library's property names. "types" and "timbres" are prefixes of
    // numbered fields such as "types0", unlike the two single properties above them.
    collectionList.populateFromLibrary (library, "collection", false);
    categoryList.populateFromLibrary (library, "category", false);
    typesList.populateFromLibrary (library, "types", true);
    timbresList.populateFromLibrary (library, "timbres", true);

    // Rebuilding replaces the items, so the stored selection is applied again afterwards.
    for (auto* list : getLists())
        list->reselectStoredItems();

    // A selected tag may have vanished with its last patch, so the tags in `metadataTree` are
    // rewritten from the new lists.
    writeTagsFromLists();
}

void SaveMenu::clearTextBars()
{
    // The notification (true) runs the callbacks, which empty the matching properties too. The
    // add-tag fields are not touched.
    for (auto* bar : {&nameBar, &authorBar, &notesBar})
        bar->setText ({}, true);

    for (auto& bar : macroBars)
        bar.setText ({}, true);
}

void SaveMenu::selectFirstTagRows()
{
    for (auto* list : getLists())
        list->selectItem (0, true);
}

void SaveMenu::showInvalidSaveLocationAlert()
{
    if (alertManager != nullptr)
        alertManager->showAlertWithButtons ("WARNING", "Invalid save location!", {}, {"Close"});
}

void SaveMenu::chooseDirectory()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // If there is no desktop folder, an empty File leaves the starting place to the chooser.
    const auto start = desktop.isDirectory() ? desktop : juce::File();
    // The dialog can be closed while the chooser is open, so the callback must not hold a plain
    // `this`.
    juce::Component::SafePointer<SaveMenu> safeThis (this);

    BrowserDesktop::choose (directoryChooser, "Select a directory to save your patch...", start, {},
                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories |
                                juce::FileBrowserComponent::warnAboutOverwriting,
                            [safeThis] (juce::Array<juce::File> results)
                            {
                                // An empty result means the user cancelled; the directory chosen
                                // earlier stays in force then.
                                if (safeThis == nullptr || results.isEmpty() || results.getFirst().getFileName().isEmpty())
                                    return;

                                safeThis->saveDirectory = results.getFirst().getFullPathName();

                                if (auto& props = safeThis->patchManager.getGuiProperties(); props != nullptr)
                                    if (auto last = props->getChildWithName (PTB_Props::lastDirectorySaved); last.isValid())
                                        last.setProperty (PTB_Props::state, safeThis->saveDirectory, nullptr);

                                if (safeThis->onSaveDirectoryChosen)
                                    safeThis->onSaveDirectoryChosen (safeThis->saveDirectory);
                            });
}

void SaveMenu::restoreState (const juce::ValueTree& stored)
{
    // Rebuilding the lists stores their new selections: keep the stored ones first.
    std::array<juce::var, 4> storedSelections;

    for (size_t i = 0; i < storedSelections.size(); ++i)
        storedSelections[i] = getLists()[i]->getStoredSelection();

    // Runs even without a stored state, so the lists are filled on a first start too.
    populateTagLists();

    if (!stored.isValid())
        return;

    // Copies the stored input one property at a time, which keeps properties of `metadataTree`
    // that the stored state lacks.
    for (int i = 0; i < stored.getNumProperties(); ++i)
        metadataTree.setProperty (stored.getPropertyName (i), stored[stored.getPropertyName (i)], nullptr);

    for (size_t i = 0; i < storedSelections.size(); ++i)
    {
        // Sorting moves rows, so it comes before the selection is restored.
        getLists()[i]->sortItems();
        getLists()[i]->restoreSelection (storedSelections[i]);
    }

    // The restored lists have the last word: their tags overwrite those copied from the stored
    // state above.
    writeTagsFromLists();

    nameBar.setText (stored[nameId].toString(), true);
    authorBar.setText (stored[authorId].toString(), true);
    notesBar.setText (stored[notesId].toString(), true);

    for (int i = 0; i < (int)macroBars.size(); ++i)
        macroBars[(size_t)i].setText (stored[macroId (i)].toString(), true);
}

//==============================================================================
SaveMenu_List* SaveMenu::findListOfTree (const juce::ValueTree& tree)
{
    for (auto* list : getLists())
        if (list->getListTree() == tree)
            return list;

    return nullptr;
}

void SaveMenu::writeTagsFromList (SaveMenu_List& list, const juce::String& prefix)
{
    // All fields are emptied first: with two tags selected after three, the third field would
    // otherwise keep its old text.
    for (int i = 0; i < GUIProperties::numTagFields; ++i)
        metadataTree.setProperty (tagId (prefix, i), juce::String(), nullptr);

    // "NO TAG" never counts: when it is selected no tag is.
    int index = 0;

    // Selected tags fill the fields in list order and without gaps: two of them go to index 0 and
    // 1. Those beyond the number of fields are left out, since `index` grows only when a tag is
    // written.
    for (const auto& item : list.getListTree())
        if (!SaveMenu_List::isSpecialItem (item) && (bool)item[SaveMenu_List::selectedId] && index < GUIProperties::numTagFields)
            metadataTree.setProperty (tagId (prefix, index++), item[SaveMenu_List::listDataId].toString(), nullptr);
}

void SaveMenu::valueTreePropertyChanged (juce::ValueTree& item, const juce::Identifier& property)
{
    if (property != SaveMenu_List::selectedId)
        return;

    // The item that changed is a row, so its parent identifies the list. A parent that belongs to
    // none of the four is ignored.
    auto* list = findListOfTree (item.getParent());

    if (list == nullptr)
        return;

    const auto isSelected = (int)item[SaveMenu_List::selectedId] != 0;
    const auto isNoTag = SaveMenu_List::isSpecialItem (item);
    const auto text = item[SaveMenu_List::listDataId].toString();

    // The two single-choice lists react to a selection alone. A deselection is ignored, so the old
    // value stays until another row is selected or writeTagsFromLists() runs.
    if (list == &collectionList && isSelected)
        metadataTree.setProperty (collectionId, isNoTag ? juce::String ("User") : text, nullptr);
    else if (list == &categoryList && isSelected)
        metadataTree.setProperty (categoryId, isNoTag ? juce::String() : text, nullptr);
    else if (list == &typesList)
        writeTagsFromList (typesList, "types");
    else if (list == &timbresList)
        writeTagsFromList (timbresList, "timbres");
}

void SaveMenu::textEditorTextChanged (juce::TextEditor& editor)
{
    for (auto& field : addTagFields)
        if (&field.textBar == &editor)
            field.addButton.setEnabled (editor.getText().isNotEmpty());
}

void SaveMenu::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    for (auto& field : addTagFields)
        if (&field.textBar == &editor)
            field.addButton.triggerClick();
}

void SaveMenu::libraryEntryChanged (juce::ValueTree& entry)
{
    // The library reports changes of any entry; just the selected one is shown here. Its values
    // replace what the fields hold.
    if ((bool)entry[SaveMenu_List::selectedId])
        fillFromPatch (entry);
}

void SaveMenu::libraryEntriesRemoved (juce::ValueTree&)
{
    // Tags carried only by the removed patches leave the lists, and the texts are cleared as they
    // may describe a removed patch.
    populateTagLists();
    clearTextBars();
}

void SaveMenu::libraryUpdated()
{
    // Patches listed in the background (a first start, files added meanwhile) bring their tags.
    populateTagLists();
}

//==============================================================================
std::unique_ptr<juce::ComponentTraverser> SaveMenu::createKeyboardFocusTraverser()
{
    // The order follows the layout: the add-tag fields from left to right, then the name, author
    // and notes, then the macros. Buttons and lists are left out, so Tab skips them.
    std::vector<juce::Component*> order;

    for (auto& field : addTagFields)
        order.push_back (&field.textBar);

    for (auto* bar : {&nameBar, &authorBar, &notesBar})
        order.push_back (bar);

    for (auto& bar : macroBars)
        order.push_back (&bar);

    return std::make_unique<HV_FocusTraverser> (*this, std::move (order));
}

void SaveMenu::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.setColour (background);
    g.fillRect (getLocalBounds().expanded (1));

    const auto w = (float)getWidth(), h = (float)getHeight();
    g.setColour (dimmed (background, 0.8f));
    // A darker strip runs under the four tag columns and a darker panel fills the right side. At
    // 1000 x 500 the strip starts at y 445 and is 740 wide, and the panel covers x 740 to 1000.
    // The 0.74 equals four columns of 0.185 in resized(), so both must change together.
    g.fillRect (juce::Rectangle<float> (0.0f, 8.9f * 0.1f * h, w * 0.2f * 3.7f, 1.1f * 0.1f * h));
    g.fillRect (juce::Rectangle<float> (w * 0.2f * 3.7f, 0.0f, 0.26f * w, h));
}

void SaveMenu::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto rnd = [] (double x) { return juce::roundToInt (x); };
    // At 1000 x 600 a column is 185 wide and a row 60 high, which leaves 480 for the list between
    // the header and the add-tag row. The jmin() limits keep heights from going negative in a tiny
    // window.
    const auto colW = rnd (0.185 * W), rowH = rnd (0.1 * H);
    const auto headerH = juce::jmin (H, rowH);
    const auto addH = juce::jmin (H - headerH, rowH);
    const auto listH = H - headerH - addH;
    const auto t = rnd (rowH * 0.05);
    // In the same example `t` is 3 and the add-tag fields start at 600 + 3 - 60 - 3 = 540.
    const auto addY = H + t - addH - rnd (H * 0.004278075);

    // The order must match that of `addTagFields`, which is indexed by the same `i` below.
    const std::array<std::pair<ListHeader*, SaveMenu_List*>, 4> columns{{{&collectionHeader, &collectionList},
                                                                         {&categoryHeader, &categoryList},
                                                                         {&typesHeader, &typesList},
                                                                         {&timbresHeader, &timbresList}}};

    int x = 0;

    for (size_t i = 0; i < columns.size(); ++i)
    {
        // A column gets no more than the width that is left, down to 0.
        const auto width = juce::jmin (juce::jmax (0, W - x), colW);
        columns[i].first->setBounds (x, 0, width, headerH);
        columns[i].second->setBounds (x, headerH, width, listH);

        auto& field = addTagFields[i];
        const juce::Rectangle<int> fieldBounds (x + t, addY, juce::jmax (0, width - 2 * t), juce::jmax (0, addH - 2 * t));
        field.textBar.setBounds (fieldBounds);

        const auto fw = fieldBounds.getWidth(), fh = fieldBounds.getHeight();
        // The add button sits over the right fifth of its field: a field 179 wide gives 35, so the
        // button starts 144 from its left edge.
        const auto c = juce::jmin (fw, (int)(fw * 0.2));
        const auto inset = rnd (H * 0.02);
        field.addButton.setBounds (fieldBounds.getX() + fw - c, fieldBounds.getY() + inset, juce::jmin (c, rnd (W * 0.04)),
                                   juce::jmax (0, fh - 2 * inset));
        x += width;
    }

    const auto pw = juce::jmin (W, rnd (0.26 * W));
    int y = 0;
    // Places a child below the previous one in the right-hand panel and moves `y` on. Calls must
    // follow the order from top to bottom; a child that no longer fits is cut down to the
    // remaining height.
    const auto stack = [&] (juce::Component& child, int wanted)
    {
        const auto height = juce::jmin (juce::jmax (0, H - y), wanted);
        child.setBounds (W - pw, y, pw, height);
        y += height;
    };

    stack (metadataHeader, rowH);
    stack (nameHeader, rowH);
    stack (nameBar, rowH);
    stack (authorHeader, rowH);
    stack (authorBar, rowH);
    stack (notesHeader, rowH);
    // The notes take three rows, so the stack uses nine rows in all, 540 of the 600 in the
    // example.
    stack (notesBar, 3 * rowH);

    const auto header = authorHeader.getBounds();
    // Puts the arrow button at the right end of the author header, after an eighth and three
    // quarters of its width. For a header 260 wide that is 32 + 195, which leaves 33.
    const auto b = juce::jmin (header.getWidth(), (int)(rnd (0.26 * W) * 0.125));
    const auto l = juce::jmin (header.getWidth() - b, (int)(header.getWidth() * 0.75));
    authorAutoFill.button.setBounds (header.getX() + b + l, header.getY() + t, juce::jmax (0, header.getWidth() - b - l),
                                     juce::jmax (0, header.getHeight() - 2 * t - (int)(header.getHeight() * 0.75)));

    // Reads the bounds of the timbres list, so it has to come after the column loop.
    whiteBorder.setBounds (timbresList.getBounds());

    // Splits the first column's header into thirds: the directory button takes the left one, the
    // refresh button the right one, and the middle stays free. With a column of 185 a third is 62
    // and the margin 15, so the buttons are 32 wide and start at x 15 and 139.
    const auto r = rnd (colW / 12.0), s = rnd (H * 0.03), third = rnd (colW / 3.0);
    const auto ih = juce::jmax (juce::jmin (H, rowH) - 2 * s, 0);
    const auto q = juce::jmax (W, 0);
    const auto wa = juce::jmin (q, third), wb = juce::jmin (q - wa, third);
    directoryMenuButton.setBounds (r, s, juce::jmax (wa - 2 * r, 0), ih);
    refreshPatchesButton.setBounds (r + wa + wb, s, juce::jmax (juce::jmin (q - wa - wb, third) - 2 * r, 0), ih);
}
} // namespace halvane::ptb
