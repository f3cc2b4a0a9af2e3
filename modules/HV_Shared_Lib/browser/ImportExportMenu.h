#pragma once

#include "HV_Shared_Lib/browser/ImportExportMenu_List.h"
#include "HV_Shared_Lib/browser/ListHeader.h"

#include <functional>
#include <memory>

namespace halvane::gui
{
class AlertManager;
}

namespace halvane::ptb
{
class MDL_Manager;

/** The collection page of the directory menu: exports one collection of the library into a
    collection file, imports such a file into the user folder behind the "IMPORTING..." progress
    alert, and deletes a collection. Every failure is reported as an "ERROR"; only a finished import
    hands its counts to the owner's report. Message thread (the import itself runs on the alert's
    job thread). */
class ImportExportMenu : public GUI_Base, public juce::Component
{
public:
    /** What an import job hands back to the message thread. */
    struct ImportOutcome
    {
        int result = 0;
        int imported = 0, invalid = 0, duplicates = 0, failed = 0;
        bool stopped = false;        // the job was asked to end before it finished
        juce::String fileInstrument; // the file's `instrument` (result 1)
        juce::String fileName;       // the file's `name` (result 4)
        juce::String problem;        // what is wrong with the file (result 2)
    };

    static inline const juce::String selectCollectionMessage{"Please select a collection from the list."};
    static inline const juce::String importStoppedMessage{"The import was stopped before it finished."};

    ImportExportMenu (MDL_Manager* libraryManager, halvane::gui::AlertManager* alerts);
    ~ImportExportMenu() override;

    /** Lists each collection of the library once, in order of first appearance; nothing selected. */
    void updateCollectionList();

    /** Asks where to export the selected collection (`preselected`: chosen elsewhere, no list row
        needed). */
    void exportCollection (bool preselected);
    void exportCollectionNamed (const juce::String& collection);

    /** Asks for a collection file and imports it. */
    void importCollection();

    /** The export chooser's answer: asks before replacing an existing file, then writes and reports. */
    void writeExportFile (const juce::Array<juce::File>& results, const juce::String& collection);

    /** The import chooser's answer: runs the import behind the progress alert. */
    void importCollectionChosen (const juce::Array<juce::File>& results);

    /** After the import job: an "ERROR" for every failure, else the owner's report. */
    void handleImportResult (const ImportOutcome& outcome);

    void showImportError (int code, const juce::String& instrument, const juce::String& name,
                          std::function<void()> afterClose = {}, const juce::String& problem = {});
    void showErrorAlert (const juce::String& message, std::function<void()> afterClose = {});

    /** Asks before moving the selected collection's files to the trash. */
    void deleteSelectedCollection();

    /** "." + the four-character plug-in code in lower case + "Col". */
    static juce::String buildCollectionExtension (int pluginCode);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Set by the browser to its import report; called with the counts of a finished import. */
    std::function<void (int imported, int invalid, int duplicates)> onImportFinished;

    /** Set by the owner; called before an import job starts, to make the user patch folder that
        the imported patches go to when it does not exist yet. */
    std::function<void()> onImportStarting;

    halvane::gui::AlertManager* alertManager = nullptr;
    MDL_Manager* libraryManager = nullptr;
    int importResult = 0;
    juce::String importPath;
    juce::ValueTree exportListTree{"expVT"};
    juce::String exportedName;
    juce::String selectedCollection;
    juce::String importPatternSuffix;
    juce::String exportExtension;
    int imported = 0, invalid = 0, duplicates = 0;
    std::unique_ptr<juce::FileChooser> exportChooser, importChooser;
    ImportExportMenu_List collectionList{&exportListTree};
    ListHeader header{"IMPORT/EXPORT COLLECTION"};
    ListHeader footer{{}};
    juce::TextButton exportButton{"Export"}, importButton{"Import"}, deleteButton{"Delete"};
    int referenceWidth = 0, referenceHeight = 0;

private:
    void writeCollectionFile (const juce::File& target, const juce::String& collection);

    JUCE_DECLARE_NON_COPYABLE (ImportExportMenu)
};
} // namespace halvane::ptb
