/*
 * A page that exports, imports and deletes patch collections. Export goes from a file chooser to
 * writeExportFile(), which settles the target and asks before replacing, and on to
 * writeCollectionFile(). Import runs as an alert's job that fills a shared outcome, which
 * handleImportResult() turns into an error alert or a report to the owner. Export and delete work
 * on the name in selectedCollection, not on a row number. The later steps arrive as callbacks that
 * may outlive the page, so they check a SafePointer before touching it.
 */
#include "ImportExportMenu.h"

#include "HV_Shared_Lib/browser/BrowserDesktop.h"
#include "HV_Shared_Lib/browser/CollectionRemover.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/CollectionFile.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

namespace halvane::ptb
{
namespace
{
const juce::Identifier itemType{"ExportListItem"};

juce::File getDesktop()
{
    // Gives a blank file when there is no desktop folder; exportCollection() tests for that before
    // it builds a path from it.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File();
}
} // namespace

ImportExportMenu::ImportExportMenu (MDL_Manager* library, halvane::gui::AlertManager* alerts)
    : alertManager (alerts), libraryManager (library)
{
    addAndMakeVisible (header);
    addAndMakeVisible (footer);
    addAndMakeVisible (collectionList);
    addAndMakeVisible (exportButton);
    addAndMakeVisible (importButton);
    addAndMakeVisible (deleteButton);
    // The tree of collections has not been filled at this point; the names appear once
    // updateCollectionList() is called.
    collectionList.refreshContent();

    // Import filters on the same extension that export writes, so exported files show up in the
    // import chooser.
    importPatternSuffix = exportExtension = buildCollectionExtension (JucePlugin_PluginCode);

    collectionList.onRowClicked = [this] (juce::String collection) { selectedCollection = collection; };
    exportButton.onClick = [this] { exportCollection (false); };
    importButton.onClick = [this] { importCollection(); };
    deleteButton.onClick = [this] { deleteSelectedCollection(); };
}

ImportExportMenu::~ImportExportMenu() = default;

juce::String ImportExportMenu::buildCollectionExtension (int pluginCode)
{
    auto code = juce::String (pluginCode);

    // A code whose decimal text already has four characters is used as it stands, so 1234 gives
    // ".1234Col". Other codes are read as four characters packed into one number.
    if (code.length() != 4)
    {
        // The code's four bytes, first byte first: 0x48766f73 reads "Hvos".
        const auto hex = juce::String::toHexString ((juce::uint32)pluginCode).paddedLeft ('0', 8);
        code.clear();

        // Each pair of hex digits becomes one character. The padding to eight digits guarantees
        // four pairs even when the top byte is small.
        for (int i = 0; i + 1 < hex.length(); i += 2)
            code += juce::String::charToString ((juce::juce_wchar)hex.substring (i, i + 2).getHexValue32());
    }

    // Only the code is lowered, so "Hvos" ends up as ".hvosCol" with its capital C.
    return "." + code.toLowerCase() + "Col";
}

void ImportExportMenu::updateCollectionList()
{
    exportListTree.removeAllChildren (nullptr);

    if (libraryManager != nullptr)
        for (const auto& entry : libraryManager->getLibrary())
        {
            const auto collection = entry[ids::collection].toString();

            // Several library entries can belong to one collection, and only the first of them
            // adds a row: entries A, B, A give the rows A and B.
            if (!exportListTree.getChildWithProperty (ImportExportMenu_List::listDataId, collection).isValid())
                exportListTree.appendChild (juce::ValueTree (itemType, {{ImportExportMenu_List::listDataId, collection}}), nullptr);
        }

    collectionList.refreshContent();
    collectionList.deselectAllRows();
    // The name has to go along with the highlighted row, because deleteSelectedCollection() looks
    // only at the name and would act on the old one.
    selectedCollection.clear();
}

//==============================================================================
void ImportExportMenu::exportCollection (bool preselected)
{
    // A click on the export button also needs a highlighted row, while a preselected call brings a
    // name that may have no row selected.
    if (selectedCollection.isEmpty() || (!preselected && collectionList.getNumSelectedRows() == 0))
    {
        showErrorAlert (selectCollectionMessage);
        return;
    }

    // The default file carries the real extension, so the name the user sees is the file written.
    const auto collection = selectedCollection;
    const auto desktop = getDesktop();
    // With the extension ".hvosCol", a collection named Pads suggests Pads.hvosCol on the desktop.
    // Without a desktop folder the chooser gets a blank file.
    const auto initialFile = desktop != juce::File() ? desktop.getChildFile (collection + exportExtension) : juce::File();
    juce::Component::SafePointer<ImportExportMenu> safeThis (this);

    // The callback keeps its own copy of the collection name, since another row can be picked
    // before the chooser returns.
    BrowserDesktop::choose (exportChooser, "Export your collection: " + collection, initialFile, {},
                            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                            [safeThis, collection] (juce::Array<juce::File> results)
                            {
                                if (safeThis != nullptr)
                                    safeThis->writeExportFile (results, collection);
                            });
}

void ImportExportMenu::exportCollectionNamed (const juce::String& collection)
{
    // Set before the call because exportCollection() reads it, and it stays set afterwards. An
    // empty name ends in the same error alert as a missing selection.
    selectedCollection = collection;
    exportCollection (true);
}

void ImportExportMenu::writeExportFile (const juce::Array<juce::File>& results, const juce::String& collection)
{
    // An empty result means that no file was chosen, so the export ends without a message.
    if (results.isEmpty())
        return;

    const auto chosen = results.getFirst();
    // Kept in a member because writeCollectionFile() tests it again. Pads.zip gives Pads here and
    // Pads.hvosCol as the target, if that is the extension.
    exportedName = chosen.getFileNameWithoutExtension();

    if (chosen.getParentDirectory().getFullPathName().isEmpty())
        return;

    // Whatever extension was typed, the file gets the collection extension.
    const auto target = chosen.getParentDirectory().getChildFile (exportedName + exportExtension);

    // Tested before the question about replacing, so the user is not asked about a target that is
    // refused anyway. Without an alert manager the refusal is silent.
    if (libraryManager != nullptr && libraryManager->isFactoryFile (target))
    {
        if (alertManager != nullptr)
            alertManager->showAlertWithButtons (
                "WARNING", PatchBrowserTexts::factorySaveLocation (target.getParentDirectory().getFullPathName()), {}, {"Close"});
        return;
    }

    // With no alert manager there is no way to ask, so an existing target is written to without a
    // question.
    if (!target.exists() || alertManager == nullptr)
    {
        writeCollectionFile (target, collection);
        return;
    }

    juce::Component::SafePointer<ImportExportMenu> safeThis (this);
    alertManager->showAlertWithButtons ("WARNING",
                                        "The file \"" + target.getFileName() + "\" already exists.\nDo you want to replace it?",
                                        [safeThis, target, collection] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                                        {
                                            // The answer is recognised by the button's text, so
                                            // this string must match the label passed below. A
                                            // missing button counts as a no.
                                            if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Yes")
                                                safeThis->writeCollectionFile (target, collection);
                                        },
                                        {"Yes", "No"});
}

void ImportExportMenu::writeCollectionFile (const juce::File& target, const juce::String& collection)
{
    if (libraryManager == nullptr)
        return;

    bool written = false;

    // A blank name or a folder at the target leaves `written` false, so the user gets the failure
    // alert instead of silence.
    if (exportedName.trim().isNotEmpty() && !target.isDirectory())
    {
        // The export call takes no collection name, so the files have to be gathered for this
        // collection first.
        libraryManager->gatherCollectionFiles (collection);
        written = libraryManager->exportCollection (target);
    }

    if (alertManager == nullptr)
        return;

    if (written)
        alertManager->showAlertWithButtons ("SUCCESS", "The collection was exported to:\n" + target.getFullPathName(), {},
                                            {"Close"});
    else
        showErrorAlert ("The collection could not be exported to:\n" + target.getFullPathName());
}

//==============================================================================
void ImportExportMenu::importCollection()
{
    juce::Component::SafePointer<ImportExportMenu> safeThis (this);
    BrowserDesktop::choose (importChooser, "Import a collection", getDesktop(), "*" + importPatternSuffix,
                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting,
                            [safeThis] (juce::Array<juce::File> results)
                            {
                                if (safeThis != nullptr)
                                    safeThis->importCollectionChosen (results);
                            });
}

void ImportExportMenu::importCollectionChosen (const juce::Array<juce::File>& results)
{
    // The import runs inside an alert's job, so without an alert manager it cannot start at all.
    if (results.isEmpty() || results.getFirst().getFileName().isEmpty() || alertManager == nullptr || libraryManager == nullptr)
        return;

    importPath = results.getFirst().getFullPathName();

    // Comes after the checks and before the job is started, so a cancelled chooser does not
    // trigger it.
    if (onImportStarting)
        onImportStarting();

    // The job only reads and writes the outcome it shares with the completion: this page may be gone
    // by the time the job ends.
    auto outcome = std::make_shared<ImportOutcome>();
    juce::Component::SafePointer<ImportExportMenu> safeThis (this);

    // The first callback is the job's work and the second its completion. The job holds a plain
    // pointer to the library, which therefore has to stay valid until the job ends.
    alertManager->showAlertWithThread (
        "IMPORTING...",
        [outcome, library = libraryManager, file = juce::File (importPath)] (halvane::gui::AlertWithThread* alert)
        {
            outcome->result = library->importPatches (&alert->getBackgroundJob(), file, outcome->imported, outcome->invalid,
                                                      outcome->duplicates, outcome->failed);
            // A stop counts only when the import itself ended with importDone; a failure keeps its
            // own code and message even if the user also asked to stop.
            outcome->stopped = outcome->result == MDL_Manager::importDone && alert->shouldExit();

            // For these results the file is read once more to get the details that are passed to
            // the error text. For other results the three strings stay empty.
            if (outcome->result == MDL_Manager::importOtherInstrument || outcome->result == MDL_Manager::importCollectionExists
                || outcome->result == MDL_Manager::importCorrupt)
            {
                const auto read = CollectionFile::read (file);
                outcome->fileInstrument = read.tree[ids::instrument].toString();
                outcome->fileName = read.tree[ids::name].toString();
                outcome->problem = read.error;
            }
        },
        [safeThis, outcome]
        {
            // Posted, so that no alert is opened while the progress alert is being taken down.
            juce::MessageManager::callAsync (
                [safeThis, outcome]
                {
                    // The shared outcome stays alive through the posted call, but the page may
                    // have been deleted in between, so it is checked here.
                    if (safeThis != nullptr)
                        safeThis->handleImportResult (*outcome);
                });
        });
}

void ImportExportMenu::handleImportResult (const ImportOutcome& outcome)
{
    importResult = outcome.result;
    imported = outcome.imported;
    invalid = outcome.invalid;
    duplicates = outcome.duplicates;

    // Patches written before a failure or a stop still need the owner's report and rescan.
    auto reportWritten = [safeThis = juce::Component::SafePointer<ImportExportMenu> (this), outcome]
    {
        // An import stopped after 12 patches reports those 12, while one that failed before
        // writing anything reports nothing.
        if (safeThis != nullptr && outcome.imported > 0 && safeThis->onImportFinished)
            safeThis->onImportFinished (outcome.imported, outcome.invalid, outcome.duplicates);
    };

    // A stopped import still carries importDone as its result, so it has to be caught before the
    // test below or it would pass as complete.
    if (outcome.stopped)
    {
        // The report is handed over as the alert's closing step, so the owner hears of the written
        // patches after the user has dismissed the message.
        showErrorAlert (importStoppedMessage, reportWritten);
        return;
    }

    if (outcome.result != MDL_Manager::importDone)
    {
        showImportError (outcome.result, outcome.fileInstrument, outcome.fileName, reportWritten, outcome.problem);
        return;
    }

    // A completed import is reported at once, and even when no patch was imported.
    if (onImportFinished)
        onImportFinished (imported, invalid, duplicates);
}

void ImportExportMenu::showImportError (int code, const juce::String& instrument, const juce::String& name,
                                        std::function<void()> afterClose, const juce::String& problem)
{
    // Code 0 opens no alert, and `afterClose` is then dropped without being called.
    if (code == 0)
        return;

    // A code without a text of its own is still a failure, never a success.
    auto message = CollectionFile::getImportResultText (code, instrument, name, problem);

    // When there is no text for the code, 5 asks the user to select a collection and other codes
    // borrow the text for a failed write.
    if (message.isEmpty())
        message =
            code == 5 ? selectCollectionMessage : CollectionFile::getImportResultText (MDL_Manager::importWriteFailed, {}, {});

    showErrorAlert (message, std::move (afterClose));
}

void ImportExportMenu::showErrorAlert (const juce::String& message, std::function<void()> afterClose)
{
    // Without an alert manager `afterClose` is not run either, so callers cannot rely on it in
    // that case.
    if (alertManager == nullptr)
        return;

    // The pressed button is ignored because there is nothing to choose, so `afterClose` runs
    // whatever the alert passes back.
    alertManager->showAlertWithButtons ("ERROR", message,
                                        [afterClose = std::move (afterClose)] (halvane::gui::AlertWithButtons*, juce::TextButton*)
                                        {
                                            if (afterClose)
                                                afterClose();
                                        },
                                        {"Close"});
}

void ImportExportMenu::deleteSelectedCollection()
{
    juce::Component::SafePointer<ImportExportMenu> safeThis (this);
    // Rebuilding the list in the callback also clears selectedCollection, so the buttons do not go
    // on working with the name of a removed collection.
    CollectionRemover::askAndRemove (alertManager, libraryManager, selectedCollection,
                                     [safeThis]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->updateCollectionList();
                                     });
}

//==============================================================================
void ImportExportMenu::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void ImportExportMenu::resized()
{
    // The reference sizes are taken once and then kept, so a later resize stretches the list but
    // leaves the bars and buttons at their size while there is room. The height comes from the
    // parent, or from the primary display when there is no parent.
    if (referenceWidth == 0 && referenceHeight == 0)
    {
        referenceWidth = getWidth();

        if (auto* parent = getParentComponent())
            referenceHeight = parent->getHeight();
        else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            referenceHeight = display->userArea.getHeight();
    }

    const auto w = getWidth(), h = getHeight();
    // A reference of 400 by 600 gives bars 60 high, gaps of 40, buttons 80 wide and an edge of 9
    // above and below them.
    const auto r = (int)(0.1 * referenceHeight), gap = (int)(0.1 * referenceWidth), bw = (int)(0.2 * referenceWidth),
               e = (int)(0.015 * referenceHeight);

    const auto A = juce::jmin (h, r);
    header.setBounds (0, 0, w, A);

    // The header takes its height first and the footer gets at most what is left, so the list's
    // height cannot drop below zero. With bars of 60, a height of 600 leaves 480 for the list, and
    // a height of 100 gives 60, 40 and 0.
    const auto B = juce::jmin (h - A, r);
    collectionList.setBounds (0, A, w, h - A - B);
    footer.setBounds (0, h - B, w, B);

    // For a height of 600, a bar of 60 and an edge of 9, the buttons start at 549 and are 42 high.
    const auto y = h - B + e, height = juce::jmax (B - 2 * e, 0);
    int x = 0, remaining = juce::jmax (w, 0);

    // Gaps and buttons are taken from the remaining width until it runs out. With gaps of 40 and
    // buttons of 80, a width of 400 puts them at 40, 160 and 280. A width of 150 fits the first
    // one and leaves the other two with no width, not past the edge.
    for (auto* button : {&exportButton, &importButton, &deleteButton})
    {
        const auto step = juce::jmin (remaining, gap);
        x += step;
        remaining -= step;
        const auto width = juce::jmin (remaining, bw);
        button->setBounds (x, y, width, height);
        x += width;
        remaining -= width;
    }
}
} // namespace halvane::ptb
