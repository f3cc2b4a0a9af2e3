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
} // namespace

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
                                             const std::function<bool (juce::File)>& skip) const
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

            const auto xml = PatchFile::readXml (file);

            if (xml == nullptr || xml->getTagName() != ids::patch.toString())
                continue;

            const auto* metadataXml = xml->getChildByName (ids::metadata);

            if (metadataXml == nullptr)
                continue;

            // Only the metadata becomes a tree; the parameters are merely required to be there.
            const auto metadata = PatchFile::toTree (*metadataXml);
            const bool hasParameters = xml->getChildByName (ids::parameterData) != nullptr;
            const auto path = file.getFullPathName();

            if (! hasParameters || LibraryEntry::isInvalidMetadata (metadata, path))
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
