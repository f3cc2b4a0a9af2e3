#pragma once

#include "HV_Shared_Lib/platform/Trash.h"
#include "HV_Shared_Lib/ptb/CollectionChangeRecord.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/utils/LeftoverTemporaryFiles.h"

#include <atomic>
#include <vector>

namespace halvane
{
class BackgroundJob;
}

namespace halvane::ptb
{
/** Finishes, before the library is listed, what a crash or a kill left half done, so a start never
    lists a half state:
    - a collection rename or deletion whose record (CollectionChangeRecord) nobody holds is finished:
      the files it had not come to are rewritten with the new name, or moved to the trash. A file
      the user has changed since (it names another collection) is left alone;
    - at its first run only: trash records whose file never reached the trash
      (Trash::removeRecordsOfUnmovedFiles) and temporary files of interrupted writes
      (LeftoverTemporaryFiles) are removed. The collection changes come between the two: a file a
      deletion moves again gets a record of its own.
    Work of other instances still under way holds its files and is left alone.

    The patch manager runs it on the library job's thread before every listing (setRecoveryTask),
    so a rename an editor's closing stopped is finished at the next listing, a start's first one at
    the latest. What could not be finished is reported, on the message thread. */
class InterruptedChangeRecovery
{
public:
    struct Folders
    {
        std::vector<LeftoverTemporaryFiles::Folder> written; // every folder the instrument writes, with its writers
        juce::Array<juce::File> trashedFrom;                 // folders only the instrument moves files to the trash from
        juce::File homeTrash = Trash::getHomeTrashFolder();
    };

    /** `library` gives the records' folder and the trash moves, and must outlive the recovery;
        `report` (may be empty) hears of files that could not be finished, on the message thread. */
    InterruptedChangeRecovery (MDL_Manager& library, Folders folders, MDL_Manager::ProblemReporter report);

    /** Any thread but audio, never two at once for one object; with a job, stops early when it is
        asked to end (what is left is done by the next run). */
    void run (BackgroundJob* job);

private:
    void finishCollectionChanges (BackgroundJob* job);
    void finish (const CollectionChangeRecord::Change& change, BackgroundJob* job, bool& stopped);
    void reportOnMessageThread (BackgroundJob* job, const juce::String& message);

    MDL_Manager& library;
    Folders folders;
    MDL_Manager::ProblemReporter report;
    std::atomic<bool> swept { false };
};
} // namespace halvane::ptb
