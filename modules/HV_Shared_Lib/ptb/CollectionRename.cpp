/*
 * Renames a collection by rewriting the name inside each of its patch files, then bringing the
 * library's entries into line. The constructor collects the paths, rewriteFiles() stores an
 * outcome for each under the protection of a change record, and applyToLibrary() reads those
 * outcomes, so it has to run last. Only entries whose file is known to carry the new name are
 * changed.
 */
#include "HV_Shared_Lib/ptb/CollectionRename.h"

#include "HV_Shared_Lib/ptb/CollectionChangeRecord.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

namespace halvane::ptb
{
CollectionRename::CollectionRename (MDL_Manager& libraryToChange, juce::String oldCollectionName, juce::String newCollectionName)
    : library (libraryToChange),
      oldName (std::move (oldCollectionName)),
      newName (std::move (newCollectionName)),
      recordFolder (library.getChangeRecordFolder())
{
    for (const auto& entry : library.getLibrary())
        if (entry[ids::collection].toString() == oldName)
            targets.push_back ({ entry[ids::path].toString() });
}

void CollectionRename::rewriteFiles (const std::function<bool()>& shouldStop, const std::function<void (double)>& progress)
{
    juce::StringArray paths;

    for (const auto& target : targets)
        paths.add (target.path);

    auto record = targets.empty() ? CollectionChangeRecord()
                                  : CollectionChangeRecord::begin (recordFolder, { CollectionChangeRecord::Kind::rename, oldName, newName, paths });
    int done = 0;

    for (auto& target : targets)
    {
        if (shouldStop && shouldStop())
        {
            // Files already rewritten keep the new name; the record stays on disk so that the rest
            // can be finished later.
            record.leaveUnfinished();
            return;
        }

        target.outcome = juce::File::isAbsolutePath (target.path) ? rewriteFile (juce::File (target.path), oldName, newName, library)
                                                                   : Outcome::gone;

        // Counted after each file, whatever its outcome: four targets report 0.25, 0.5, 0.75 and
        // 1.0.
        if (progress)
            progress (++done / (double) targets.size());
    }

    record.finish();
}

juce::StringArray CollectionRename::applyToLibrary()
{
    juce::StringArray notWritten;

    for (const auto& target : targets)
    {
        if (target.outcome == Outcome::rewritten || target.outcome == Outcome::alreadyRenamed)
        {
            // Looked up again by path, so an entry that has left the library meanwhile is skipped.
            // The tree found shares its data with the library, so setting the property changes the
            // library itself.
            if (auto entry = library.getLibrary().getChildWithProperty (ids::path, target.path); entry.isValid())
                entry.setProperty (ids::collection, newName, nullptr);
        }
        else if (target.outcome == Outcome::failed)
        {
            notWritten.add (target.path);
        }
    }

    library.saveLibrary();
    return notWritten;
}

CollectionRename::Outcome CollectionRename::rewriteFile (const juce::File& file, const juce::String& oldName, const juce::String& newName,
                                                         const MDL_Manager& library)
{
    if (! isRegularFile (file))
        return Outcome::gone;

    if (library.isFactoryFile (file))
        return Outcome::failed;

    const auto xml = PatchFile::readXml (file);

    if (xml == nullptr)
        return Outcome::failed;

    auto tree = PatchFile::toTree (*xml);
    auto metadata = tree.getChildWithName (ids::metadata);
    const auto collection = metadata[ids::collection].toString();

    // Tested before the old name, so repeating an interrupted rename counts finished files as
    // done. Renaming "A" to "B", a file saying "B" is left as it is, one saying "C" is not
    // touched, and only "A" is rewritten.
    if (collection == newName)
        return Outcome::alreadyRenamed;

    if (collection != oldName)
        return Outcome::notInCollection;

    // `metadata` refers to the same data as `tree`, so the tree written next carries the new name.
    metadata.setProperty (ids::collection, newName, nullptr);
    return PatchFile::write (tree, file) ? Outcome::rewritten : Outcome::failed;
}
} // namespace halvane::ptb
