/*
 * Holds the wording of the patch browser's alerts: fixed sentences as constants, and static
 * functions that set names, paths or counts into the rest. Nothing here keeps state or opens a
 * window; a caller takes the finished string and passes it on. Refusals about single factory
 * patches go through factoryPatch(), those about collections through factoryCollection(), and both
 * build on the shared FactoryFolders::readOnlyReason. filesNotTrashed() and importReport()
 * assemble longer texts from the results of a file operation.
 */
#pragma once

#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace halvane::ptb
{
/** The patch browser's messages, word for word as the user sees them. */
struct PatchBrowserTexts
{
    static inline const juce::String initPatchMissing{
        "Could not find Init patch in the factory directory. Please make sure your chosen factory directory includes "
        "the Init patch. If you are unsure, please contact support."};
    static inline const juce::String patchFileUnreadable{"Could not load patch file. Please contact support."};
    // Ends in a line break, so the details can be appended directly; filesNotWritten below is
    // built the same way.
    static inline const juce::String patchFileNotWritten{"Could not write the patch file. The change was not saved:\n"};
    // The text names a button, "OK & Hide", so the alert that shows it has to offer a button with
    // exactly that label.
    static inline const juce::String quickSaveQuestion{
        "This action will overwrite the currently selected patch. Do you want to continue?\n"
        "Select OK & Hide to not show this message again when this plugin is reopened."};
    static inline const juce::String invalidCharacter{
        "Use of invalid character detected in patch name. Please edit your patch name."};
    static inline const juce::String addDirectoryQuestion{
        "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n"
        " This process will rescan all patches."};
    static inline const juce::String saveFailed{"Could not write the patch file. Nothing was saved."};
    // Stops at the colon without a line break, so whoever adds the path also supplies the
    // separator. folderNotShown does the same.
    static inline const juce::String patchFileNotShown{
        "The patch file could not be shown: no file manager took its folder. The file is here:"};
    static inline const juce::String folderNotShown{"The folder could not be shown: no file manager took it. It is here:"};

    /** saveFailed with the file and the system's reason on a line of its own, when they are known. */
    static juce::String saveFailedBecause (const juce::String& problem)
    {
        // With "Disk full" this gives saveFailed, a line break and "Disk full"; with an empty
        // reason it leaves no dangling line break.
        return problem.isEmpty() ? saveFailed : saveFailed + "\n" + problem;
    }
    // Spells out the naming rule for the user, so a change to the check on collection names needs
    // a change here too.
    static inline const juce::String collectionNameRefused{
        "Please choose another collection name.\nIt may not be empty, contain a comma or read \"ALL\", \"NO TAG\" or \"User\"."};
    static inline const juce::String filesNotWritten{"These patch files could not be rewritten and keep their collection:\n"};

    // Reads "name" and "collection" from the tree; a property that is not there shows up as an
    // empty pair of quotes.
    static juce::String nameClash (const juce::ValueTree& metadata)
    {
        return "A patch with name '" + metadata["name"].toString() + "' already exists in the Collection '"
             + metadata["collection"].toString() + "'.\nPlease choose another name";
    }

    // The modifier is the bare key name: "Ctrl" ends the text with "press Save without the Ctrl
    // key."
    static juce::String nameMismatch (const juce::String& currentName, const juce::String& newName, const juce::String& modifier)
    {
        return "Could not overwrite file.\nThe current patch '" + currentName + "' does not match '" + newName + "'"
             + "\nIf you want to create a new patch, press Save without the " + modifier + " key.";
    }

    // The modifier comes without a hyphen, which is added here: "Alt" reads "please Alt-click on
    // the save button/icon".
    static juce::String alreadyExists (const juce::String& modifier)
    {
        return "This patch already exists. To overwrite a patch, please " + modifier
             + "-click on the save button/icon to Quick Save";
    }

    // Shows the file name with its extension but without its folder.
    static juce::String renameFailed (const juce::File& file)
    {
        return "Could not rename the patch file '" + file.getFileName() + "'. Nothing was changed.";
    }

    static juce::String collectionMergeQuestion (const juce::String& name)
    {
        return "The Collection '" + name + "' already exists. Move these patches into it?";
    }

    /** Why a factory patch keeps what the user asked to change: "'<name>' is a factory patch.
        Factory patches are read-only, so " + the consequence. */
    static juce::String factoryPatch (const juce::String& name, const juce::String& consequence)
    {
        // Cutting at the last full stop lets the reason run on into ", so ". The consequence
        // therefore starts in lower case and brings its own full stop. A reason without a full
        // stop would be used whole.
        return "'" + name + "' is a factory patch. " + FactoryFolders::readOnlyReason.upToLastOccurrenceOf (".", false, false)
             + ", so " + consequence;
    }

    static juce::String factoryQuickSave (const juce::String& name)
    {
        return factoryPatch (name, "it cannot be overwritten.\nTo keep your changes, save them as a patch of your own: give it "
                                   "another name in the save dialog and press Save.");
    }

    /** The name typed on the save page is a factory patch's. */
    static juce::String factoryName (const juce::String& name)
    {
        return factoryPatch (name, "it cannot be overwritten.\nPlease give your patch another name.");
    }

    static juce::String factoryRename (const juce::String& name)
    {
        return factoryPatch (name, "it keeps its name.\nTo give the sound another name, save it as a patch of your own.");
    }

    static juce::String factoryDelete (const juce::String& name)
    {
        return factoryPatch (name, "it cannot be moved to the trash.");
    }

    static juce::String factoryMark (const juce::String& name)
    {
        return factoryPatch (name, "its marks cannot be changed.\nTo mark the sound, save it as a patch of your own.");
    }

    /** A collection holding factory patches keeps its name and its files. */
    static juce::String factoryCollection (const juce::String& collection, const juce::String& consequence)
    {
        // Joined as in factoryPatch(), so the consequence follows the same rule: lower case at the
        // start, full stop at the end.
        return "The Collection '" + collection + "' holds factory patches. "
             + FactoryFolders::readOnlyReason.upToLastOccurrenceOf (".", false, false) + ", so " + consequence;
    }

    /** A patch of the user's is never filed in a collection of factory patches. */
    static juce::String factoryCollectionForSave (const juce::String& collection)
    {
        return factoryCollection (collection, "it takes no patches of yours.\nPlease choose another collection.");
    }

    static juce::String factorySaveLocation (const juce::String& folder)
    {
        // Here the reason stands as a sentence of its own and keeps its full stop, unlike in
        // factoryPatch().
        return "The folder '" + folder + "' holds factory patches. " + FactoryFolders::readOnlyReason
             + "\nPlease choose another save location.";
    }

    static juce::String trashFailed (const juce::String& path, const juce::String& reason)
    {
        return "The patch file could not be moved to the trash:\n" + path + "\n\n" + reason + "\nThe patch stays in the library.";
    }

    /** The files that stayed, under each reason once. */
    static juce::String filesNotTrashed (const std::vector<MDL_Manager::KeptFile>& kept)
    {
        // A vector searched in order, not a map, so the reasons appear in the order they were
        // first met. Files a, b and c with the reasons "locked", "missing" and "locked" give
        // "locked" with a and c, then "missing" with b.
        std::vector<std::pair<juce::String, juce::StringArray>> byReason;

        for (const auto& file : kept)
        {
            auto group = std::find_if (byReason.begin(), byReason.end(), [&] (const auto& g) { return g.first == file.reason; });

            // Inserting may move the vector's storage, so the iterator that insert() returns
            // replaces the old one before it is used below.
            if (group == byReason.end())
                group = byReason.insert (byReason.end(), { file.reason, {} });

            group->second.add (file.path);
        }

        juce::String text ("These files could not be moved to the trash and stay in the library:");

        // Each group is set off by a blank line: the reason first, then one path per line. With no
        // files at all only the opening sentence would remain.
        for (const auto& [reason, paths] : byReason)
            text << "\n\n" << reason << "\n" << paths.joinIntoString ("\n");

        return text;
    }

    /** Title and message of the import report. */
    static std::pair<juce::String, juce::String> importReport (int imported, int invalid, int duplicate)
    {
        // One imported patch is enough for "SUCCESS", even when others were turned down; the text
        // then says how many.
        auto title = imported > 0 ? juce::String ("SUCCESS") : juce::String ("WARNING");
        auto text = imported > 0 ? "Imported " + juce::String (imported) + " patches.\n" : juce::String ("No valid patches found.\n");

        // Both counts are given as soon as one of them is above zero: 3 imported, 0 invalid and 2
        // duplicate reports "0 invalid" as well as "2 duplicate".
        if (invalid > 0 || duplicate > 0)
            text += juce::String (invalid) + " invalid patches found.\n" + juce::String (duplicate)
                  + " duplicate patches found.\nInvalid and Duplicate patches have not been imported.";

        return {title, text};
    }
};
} // namespace halvane::ptb
