#include "HV_Shared_Lib/ptb/LibraryScanner.h"

#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include <string>
#include <unordered_set>

namespace halvane::ptb
{
namespace
{
    bool isUsableFolder (const juce::File& folder)
    {
        return folder.getFullPathName().isNotEmpty() && folder.isDirectory();
    }

    /** The entry `known` holds for a file that has not changed since, else an invalid tree. */
    juce::ValueTree findUnchangedEntry (const juce::File& file, const LibraryScanner::KnownEntries* known)
    {
        if (known == nullptr)
            return {};

        const auto found = known->entries.find (file.getFullPathName().toStdString());

        // Modification times are whole seconds: a file changed within the second of the listing,
        // even just after it, must count as changed.
        if (found == known->entries.end() || file.getLastModificationTime() + juce::RelativeTime::seconds (1.0) > known->upTo)
            return {};

        return found->second;
    }

    LibraryScanner::CachedFile readThroughCache (const juce::File& file, const LibraryScanner::FileCache& previous)
    {
        LibraryScanner::CachedFile current { file.getLastModificationTime(), file.getSize(), {} };
        const auto found = previous.find (file.getFullPathName().toStdString());

        if (found != previous.end() && found->second.modified == current.modified && found->second.size == current.size)
            current.parsed = found->second.parsed;
        else
            current.parsed = LibraryScanner::readPatchFile (file);

        return current;
    }
} // namespace

LibraryScanner::ParsedFile LibraryScanner::readPatchFile (const juce::File& file)
{
    ParsedFile parsed;
    const auto read = PatchFile::read (file);

    if (! read.wasRead())
        parsed.problem = read.error;
    else if (const auto* metadataXml = read.xml->getChildByName (ids::metadata))
    {
        // Only the metadata becomes a tree; the parameters are merely required to be there.
        parsed.isPatch = true;
        parsed.metadata = PatchFile::toTree (*metadataXml);

        // The browser lists what the file holds, within the limits the load keeps (and names).
        PatchFile::limitMetadata (parsed.metadata);
        parsed.hasParameters = read.xml->getChildByName (ids::parameterData) != nullptr;
    }
    else
        parsed.problem = "the patch has no metadata";

    return parsed;
}

LibraryScanner::LibraryScanner (InstrumentIdentity identity, juce::String pattern)
    : instrument (std::move (identity)), wildcard (std::move (pattern))
{
}

juce::Array<juce::File> LibraryScanner::findPatchFiles (const juce::File& folder) const
{
    auto found = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, wildcard,
                                        juce::File::FollowSymlinks::noCycles);
    found.sort();
    return found;
}

LibraryScanner::Result LibraryScanner::scan (const juce::Array<juce::File>& directories,
                                             BackgroundJob* job,
                                             juce::Array<juce::File>& files,
                                             const std::function<bool (juce::File)>& skip,
                                             const FileCache& previous,
                                             const KnownEntries* known) const
{
    Result result;
    result.library = juce::ValueTree (ids::library);

    int total = 0;

    for (const auto& folder : directories)
        if (isUsableFolder (folder))
            total += findPatchFiles (folder).size();

    // name + collection of every entry so far: the duplicate test without a walk over the library.
    std::unordered_set<std::string> listed;
    int processed = 0;

    for (const auto& folder : directories)
    {
        if (! isUsableFolder (folder))
            continue;

        files = findPatchFiles (folder);

        for (const auto& file : files)
        {
            if (job != nullptr)
            {
                if (job->threadShouldExit())
                {
                    result.stopped = true;
                    break;
                }

                if (processed < total)
                    ++processed;

                job->setProgress (double (processed) / double (juce::jmax (1, total)));
            }

            if (skip && skip (file))
            {
                result.skippedFiles.push_back (file);
                continue;
            }

            const auto path = file.getFullPathName();

            if (auto entry = findUnchangedEntry (file, known); entry.isValid())
            {
                // Known and unchanged: it passed the tests when it was read; only the duplicate test
                // is made again, since an earlier folder may now hold a patch of the same name.
                if (listed.insert (LibraryEntry::makeNameAndCollectionKey (entry)).second)
                    result.library.appendChild (entry, nullptr);
                else
                    result.duplicateFiles.push_back (file);

                continue;
            }

            const auto& cached = result.cache[path.toStdString()] = readThroughCache (file, previous);
            result.readPaths.add (path);

            if (! cached.parsed.isPatch)
            {
                result.unreadableFiles.push_back ({ file, cached.parsed.problem });
                continue;
            }

            const auto& metadata = cached.parsed.metadata;

            if (! cached.parsed.hasParameters || LibraryEntry::isInvalidMetadata (metadata, path))
                result.invalidFiles.push_back (file);
            else if (listed.count (LibraryEntry::makeNameAndCollectionKey (metadata)) > 0)
                result.duplicateFiles.push_back (file);
            else if (metadata[ids::instrument].toString() == instrument.name)
            {
                result.library.appendChild (LibraryEntry::createFromMetadata (metadata, path), nullptr);
                listed.insert (LibraryEntry::makeNameAndCollectionKey (metadata));
            }
        }
    }

    return result;
}

} // namespace halvane::ptb
