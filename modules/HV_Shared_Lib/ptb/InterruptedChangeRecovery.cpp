/*
 * Completes recorded collection renames and deletions by going through each record's paths again,
 * and clears other leftovers until one such sweep has run to its end. A run claims the abandoned
 * records, handles their files one by one and drops a record once its paths have all been visited.
 * A stop request is checked between files and leaves the current record in place. Files that fail
 * are gathered per change and reported in one message.
 */
#include "HV_Shared_Lib/ptb/InterruptedChangeRecovery.h"

#include "HV_Shared_Lib/ptb/CollectionRename.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

namespace halvane::ptb
{
namespace
{
    // Without a job nobody can ask for a stop, so the run goes through to the end.
    bool stopRequested (BackgroundJob* job)
    {
        return job != nullptr && job->threadShouldExit();
    }

    /** The collection a patch file names now; empty when it cannot be read. */
    juce::String collectionOf (const juce::File& file)
    {
        const auto xml = PatchFile::readXml (file);
        const auto* metadata = xml != nullptr ? xml->getChildByName (ids::metadata.toString()) : nullptr;
        return metadata != nullptr ? metadata->getStringAttribute (ids::collection.toString()) : juce::String();
    }
} // namespace

InterruptedChangeRecovery::InterruptedChangeRecovery (MDL_Manager& libraryToMend, Folders foldersToMend, MDL_Manager::ProblemReporter reporter)
    : library (libraryToMend), folders (std::move (foldersToMend)), report (std::move (reporter))
{
}

void InterruptedChangeRecovery::run (BackgroundJob* job)
{
    // Collection changes are looked for on every run, because a rename stopped early can leave a
    // record at any time after the sweep.
    if (swept)
    {
        finishCollectionChanges (job);
        return;
    }

    Trash (folders.homeTrash).removeRecordsOfUnmovedFiles (folders.trashedFrom);
    finishCollectionChanges (job);
    LeftoverTemporaryFiles::remove (folders.written, juce::RelativeTime::minutes (LeftoverTemporaryFiles::defaultMinimumAgeMinutes),
                                    juce::Time::getCurrentTime(), [job] { return stopRequested (job); });

    // A sweep that was stopped is done again by the next run.
    swept = ! stopRequested (job);
}

void InterruptedChangeRecovery::finishCollectionChanges (BackgroundJob* job)
{
    for (auto& record : CollectionChangeRecord::claimAbandoned (library.getChangeRecordFolder()))
    {
        if (stopRequested (job))
            return; // the records are let go as they are, for the next run

        // A record whose own writing was cut short: its change never touched a file.
        if (! record.getChange().has_value())
        {
            record.finish();
            continue;
        }

        // Set by finish() when it returns before the last path; the record must then survive, or
        // the remaining files would keep their old state for good.
        bool stopped = false;
        finish (*record.getChange(), job, stopped);

        if (stopped)
            return;

        // Reached even when some files failed: those are reported once and not tried again.
        record.finish();
    }
}

void InterruptedChangeRecovery::finish (const CollectionChangeRecord::Change& change, BackgroundJob* job, bool& stopped)
{
    const auto isRename = change.kind == CollectionChangeRecord::Kind::rename;
    juce::StringArray notFinished;

    for (const auto& path : change.paths)
    {
        // Failures gathered so far go unreported here, as the next run starts from the first path
        // again and meets them anew.
        if (stopRequested (job))
        {
            stopped = true;
            return;
        }

        const juce::File file (path);

        if (isRename)
        {
            // Only a failure counts as unfinished. A file that is gone, already renamed or in
            // another collection needs nothing more, which makes repeating a partly done rename
            // harmless.
            if (CollectionRename::rewriteFile (file, change.collection, change.newName, library) == CollectionRename::Outcome::failed)
                notFinished.add (path);
        }
        else if (isRegularFile (file) && collectionOf (file) == change.collection)
        {
            if (const auto trashed = library.trashFile (file); trashed.failed())
                notFinished.add (path + " (" + trashed.getErrorMessage() + ")");
        }
    }

    if (notFinished.isEmpty())
        return;

    const auto what = isRename ? "A rename of the collection \"" + change.collection + "\" to \"" + change.newName + "\""
                               : "A deletion of the collection \"" + change.collection + "\"";
    const auto which = isRename ? juce::String ("these patch files could not be rewritten and keep their collection:\n")
                                : juce::String ("these patch files could not be moved to the trash:\n");

    reportOnMessageThread (job, what + " was interrupted and has been finished now, except that " + which + notFinished.joinIntoString ("\n"));
}

void InterruptedChangeRecovery::reportOnMessageThread (BackgroundJob* job, const juce::String& message)
{
    // The lambda owns a copy of the message but only points to this object, which must therefore
    // still exist when it runs.
    if (report)
        BackgroundJob::runOnMessageThread (job, [this, message] { report ("ERROR", message); });
}
} // namespace halvane::ptb
