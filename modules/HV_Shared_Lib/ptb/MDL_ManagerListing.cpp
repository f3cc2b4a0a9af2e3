// The metadata library's update from the patch folders: listed on a job thread, applied on the
// message thread in steps, kept when it is stopped.

#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include <algorithm>

namespace halvane::ptb
{
namespace
{
    bool existsAsFile (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    }

    std::unordered_set<std::string> toPathSet (const juce::StringArray& paths)
    {
        std::unordered_set<std::string> set;

        for (const auto& path : paths)
            set.insert (path.toStdString());

        return set;
    }
} // namespace

MDL_Manager::Update MDL_Manager::updateFromPatchFolders (BackgroundJob* job)
{
    // With an empty library the first folder first, so the browser shows it at once.
    const auto first = updateFromFolders (job, true);

    if (first.stopped)
        return first;

    auto rest = updateFromFolders (job, false);
    auto update = first;
    update.changed = update.changed || rest.changed;
    update.stopped = rest.stopped;
    update.readPaths.addArray (rest.readPaths); // no file is read by both: the first ones are known to the rest
    update.removedPaths.addArray (rest.removedPaths);
    return update;
}

MDL_Manager::Update MDL_Manager::updateFromFolders (BackgroundJob* job, bool firstFolderOnly)
{
    juce::Array<juce::File> folders;
    LibraryScanner::KnownEntries known;
    auto listing = std::make_unique<Listing>();
    bool worthListingApart = true;
    ListingPace pace;

    // Taken where the trees live: the job thread never reads a live tree. An unchanged file keeps
    // its live entry, so the scan needs of it only what the duplicate test compares.
    const auto takeInputs = [&]
    {
        keepInterruptedListing(); // an update stopped before: what it read is not read again

        pace = listingPace;
        folders = copyDirectories();
        // Only an empty library (a first start, or one built again) leaves the browser with nothing
        // to show meanwhile.
        worthListingApart = folders.size() > 1 && library.getNumChildren() == 0;

        if (firstFolderOnly)
            folders.removeRange (1, folders.size());

        // A derived library that must be built again needs every file read.
        known.upTo = needsEveryFileRead() ? juce::Time() : entriesCurrentUpTo;
        listing->previousUpTo = known.upTo;
        listing->startedEmpty = library.getNumChildren() == 0;

        for (const auto& entry : library)
            known.entries.emplace (entry[ids::path].toString().toStdString(),
                                   juce::ValueTree (ids::libraryEntry, { { ids::name, entry[ids::name] },
                                                                         { ids::collection, entry[ids::collection] },
                                                                         { ids::path, entry[ids::path] } }));

        listing->known = known.entries;
    };

    if (! BackgroundJob::runOnMessageThread (job, takeInputs))
        return { {}, {}, false, true };

    if (firstFolderOnly && ! worthListingApart)
        return {};

    listing->listedAt = juce::Time::getCurrentTime();
    juce::Array<juce::File> files;
    filesLookedAt = 0;

    LibraryScanner::HandOver handOver { pace.maxFiles, pace.minimumTime, {} };
    handOver.take = [&] (LibraryScanner::Result& found)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const bool applied = BackgroundJob::runOnMessageThread (job, [&] { applyListingStep (*listing, found, false); });

        if (! applied)
        {
            listing->unapplied.push_back (std::move (found));
            return false;
        }

        // The views follow each step on the message thread; a large library must not keep it busy.
        const auto busyMs = juce::Time::getMillisecondCounterHiRes() - started;
        handOver.maxTime = std::max (pace.minimumTime, juce::RelativeTime::milliseconds ((juce::int64) (4.0 * busyMs)));
        return true;
    };

    auto rest = LibraryScanner (instrument, wildcard, listedSections)
                    .scan (folders, job, files, {}, {}, &known, &filesLookedAt, firstFolderOnly ? nullptr : &handOver);

    if (! rest.stopped)
    {
        const bool applied = BackgroundJob::runOnMessageThread (job, [&]
        {
            applyListingStep (*listing, rest, true);

            // Every entry now reflects its file as it was when the folders were listed.
            const auto& update = listing->update;
            if (update.changed || ! update.readPaths.isEmpty() || entriesCurrentUpTo == juce::Time())
            {
                entriesCurrentUpTo = listing->listedAt;
                saveLibrary();
            }
        });

        if (applied)
            return listing->update;

        rest.stopped = true;
    }

    // The job must end, and the message thread may be waiting for it: what it read waits for the
    // message thread's next chance (keepInterruptedListing).
    listing->unapplied.push_back (std::move (rest));
    auto update = listing->update;
    update.stopped = true;

    const std::lock_guard<std::mutex> lock (interruptedLock);
    interrupted = std::move (listing);
    return update;
}

void MDL_Manager::keepInterruptedListing()
{
    std::unique_ptr<Listing> listing;

    {
        const std::lock_guard<std::mutex> lock (interruptedLock);
        listing = std::move (interrupted);
    }

    if (listing == nullptr)
        return;

    for (auto& found : listing->unapplied)
        applyListingStep (*listing, found, false);

    const auto upTo = getCurrentUpToAfterInterruption (*listing);

    if (upTo != entriesCurrentUpTo || listing->update.changed || ! listing->update.readPaths.isEmpty())
    {
        entriesCurrentUpTo = upTo;
        saveLibrary();
    }
}

bool MDL_Manager::hasInterruptedListing() const
{
    const std::lock_guard<std::mutex> lock (interruptedLock);
    return interrupted != nullptr;
}

juce::Time MDL_Manager::getCurrentUpToAfterInterruption (const Listing& listing) const
{
    // A derived library being built again is complete only for the files read: all are read again.
    if (needsEveryFileRead())
        return {};

    if (listing.startedEmpty)
        return listing.listedAt;

    return std::min (listing.previousUpTo, listing.listedAt);
}

void MDL_Manager::applyListingStep (Listing& listing, LibraryScanner::Result& found, bool complete)
{
    auto& update = listing.update;
    const auto readPaths = toPathSet (found.readPaths);
    update.readPaths.addArray (found.readPaths);

    std::unordered_map<std::string, juce::ValueTree> live;
    for (const auto& entry : library)
        live.emplace (entry[ids::path].toString().toStdString(), entry);

    std::unordered_set<std::string> listedNow;
    for (const auto& entry : found.library)
        listedNow.insert (entry[ids::path].toString().toStdString());

    listing.listedPaths.insert (listedNow.begin(), listedNow.end());

    juce::StringArray removedPaths;
    const auto remove = [&] (std::unordered_map<std::string, juce::ValueTree>::iterator entry)
    {
        library.removeChild (entry->second, nullptr);
        removedPaths.add (entry->second[ids::path].toString());
        live.erase (entry);
    };

    // A known entry goes when its file was read again and is no usable patch any more, or is now a
    // duplicate of one listed before it; at the end of the listing also when its file is gone.
    // Entries the user added while the folders were read (a save) were not known; those of files
    // saved outside the listed folders stay until a refresh. The undo history stays too: undoing a
    // selection of an entry that went changes nothing.
    std::vector<std::string> goneCandidates;

    for (const auto& path : found.readPaths)
        goneCandidates.push_back (path.toStdString());
    for (const auto& file : found.duplicateFiles)
        goneCandidates.push_back (file.getFullPathName().toStdString());

    for (const auto& path : goneCandidates)
        if (const auto current = live.find (path); current != live.end() && listing.known.count (path) > 0 && listedNow.count (path) == 0)
            remove (current);

    if (complete)
        for (const auto& [path, entry] : listing.known)
            if (const auto current = live.find (path); current != live.end() && listing.listedPaths.count (path) == 0
                                                      && ! existsAsFile (current->second[ids::path].toString()))
                remove (current);

    std::vector<juce::ValueTree> fresh (found.library.begin(), found.library.end());
    found.library.removeAllChildren (nullptr);
    juce::StringArray listedReadPaths;
    bool changed = ! removedPaths.isEmpty();

    for (auto& entry : fresh)
    {
        const auto path = entry[ids::path].toString();

        // An entry taken over unchanged is the live one already (or the user removed it meanwhile).
        if (readPaths.count (path.toStdString()) == 0)
            continue;

        listedReadPaths.add (path);
        const auto current = live.find (path.toStdString());

        if (current == live.end())
        {
            library.appendChild (entry, nullptr);
            changed = true;
        }
        else if (! hasSameMetadata (current->second, entry))
        {
            // Updated in place, so the views' rows and the selection marks stay with it.
            auto target = current->second;

            for (int i = target.getNumProperties(); --i >= 0;)
                if (const auto property = target.getPropertyName (i); ! isSelectionMark (property))
                    target.removeProperty (property, nullptr);

            for (int i = 0; i < entry.getNumProperties(); ++i)
                if (const auto property = entry.getPropertyName (i); ! isSelectionMark (property))
                    target.setProperty (property, entry[property], nullptr);

            changed = true;
        }
    }

    changed = listStrayFactoryClaimsUnderUser() || changed;

    if (updateDerivedLibraries ({ listedReadPaths, found.cache, removedPaths, complete }))
        changed = true;

    for (auto& [path, cached] : found.cache)
        scanCache[path] = std::move (cached);
    found.cache.clear();

    if (std::exchange (listing.firstStepApplied, true))
        appendScanLists (found);
    else
        takeScanLists (found);

    update.removedPaths.addArray (removedPaths);
    update.changed = update.changed || changed;

    if (changed)
        listeners.call ([] (Listener& l) { l.libraryUpdated(); });
}

bool MDL_Manager::hasSameMetadata (const juce::ValueTree& live, const juce::ValueTree& fresh) const
{
    int compared = 0;

    for (int i = 0; i < live.getNumProperties(); ++i)
    {
        const auto property = live.getPropertyName (i);

        if (isSelectionMark (property))
            continue;

        if (! fresh.hasProperty (property) || fresh[property] != live[property])
            return false;

        ++compared;
    }

    for (int i = 0; i < fresh.getNumProperties(); ++i)
        if (! isSelectionMark (fresh.getPropertyName (i)))
            --compared;

    return compared == 0;
}

bool MDL_Manager::updateDerivedLibraries (const ListingStep&) { return false; }

} // namespace halvane::ptb
