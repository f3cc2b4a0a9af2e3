#include "HV_Shared_Lib/ptb/LibraryScanner.h"

#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/ptb/PatchListingReader.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>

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

    LibraryScanner::CachedFile readThroughCache (const juce::File& file, const LibraryScanner::FileCache& previous,
                                                 const juce::StringArray& sections)
    {
        LibraryScanner::CachedFile current { file.getLastModificationTime(), file.getSize(), {} };
        const auto found = previous.find (file.getFullPathName().toStdString());

        if (found != previous.end() && found->second.modified == current.modified && found->second.size == current.size)
            current.parsed = found->second.parsed;
        else
            current.parsed = LibraryScanner::readPatchFile (file, sections);

        return current;
    }
} // namespace

LibraryScanner::ParsedFile LibraryScanner::readPatchFile (const juce::File& file, const juce::StringArray& sectionNames)
{
    ParsedFile parsed;
    const auto read = PatchListingReader::read (file, sectionNames);

    if (read.metadata == nullptr)
    {
        parsed.problem = read.error;
        return parsed;
    }

    // Only the metadata becomes a tree; the parameters are merely required to be there.
    parsed.isPatch = true;
    parsed.metadata = PatchFile::toTree (*read.metadata);

    // The browser lists what the file holds, within the limits the load keeps (and names).
    PatchFile::limitMetadata (parsed.metadata);
    parsed.hasParameters = read.hasParameters;

    for (const auto& section : read.sections)
        parsed.sections.push_back (PatchFile::toTree (*section));

    return parsed;
}

LibraryScanner::LibraryScanner (InstrumentIdentity identity, juce::String pattern, juce::StringArray sectionNames)
    : instrument (std::move (identity)), wildcard (std::move (pattern)), sections (std::move (sectionNames))
{
}

juce::String LibraryScanner::decodeFileName (const char* name, bool* wasValid)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (name);
    const auto length = std::strlen (name);
    juce::String text;
    bool valid = true;

    for (size_t i = 0; i < length;)
    {
        const auto lead = bytes[i];
        const size_t size = lead < 0x80 ? 1 : (lead >= 0xc2 && lead <= 0xdf) ? 2 : (lead >= 0xe0 && lead <= 0xef) ? 3 : (lead >= 0xf0 && lead <= 0xf4) ? 4 : 0;
        bool whole = size > 0 && i + size <= length;

        for (size_t k = 1; whole && k < size; ++k)
            whole = (bytes[i + k] & 0xc0) == 0x80;

        // Overlong forms, surrogates and code points past U+10FFFF are not valid either.
        if (whole && size > 1)
        {
            const auto second = bytes[i + 1];
            whole = ! ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90)
                       || (lead == 0xf4 && second > 0x8f));
        }

        if (! whole)
        {
            text += juce::String::charToString ((juce::juce_wchar) 0xfffd);
            valid = false;
            ++i;
            continue;
        }

        text += juce::String::fromUTF8 (name + i, (int) size);
        i += size;
    }

    if (wasValid != nullptr)
        *wasValid = valid;

    return text;
}

std::vector<LibraryScanner::UnreadableFile> LibraryScanner::findUnlistableEntries (const juce::File& root) const
{
    std::vector<UnreadableFile> found;
    std::set<std::pair<dev_t, ino_t>> visited; // links may lead back into a folder already searched
    std::vector<juce::File> folders { root };

    while (! folders.empty())
    {
        const auto folder = folders.back();
        folders.pop_back();
        const auto path = folder.getFullPathName().toStdString();

        if (struct stat info{}; ::stat (path.c_str(), &info) == 0 && ! visited.insert ({ info.st_dev, info.st_ino }).second)
            continue;

        auto* directory = ::opendir (path.c_str());

        if (directory == nullptr)
        {
            found.push_back ({ folder, "this folder cannot be opened (" + juce::String (std::strerror (errno)) + "), so no patch in it is listed" });
            continue;
        }

        while (const auto* entry = ::readdir (directory))
        {
            if (entry->d_name[0] == '.')
                continue;

            bool validName = true;
            const auto name = decodeFileName (entry->d_name, &validName);
            const auto child = folder.getChildFile (name);
            struct stat info{};
            const bool isFolder = ::stat ((path + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR (info.st_mode);

            if (isFolder)
            {
                if (validName)
                    folders.push_back (child);
                else
                    found.push_back ({ child, "this folder's name is not valid UTF-8, so no patch in it is listed (rename the folder to list them)" });
            }
            else if (! validName && name.matchesWildcard (wildcard, true))
                found.push_back ({ child, "its name is not valid UTF-8 (rename the file to list it)" });
        }

        ::closedir (directory);
    }

    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.file < b.file; });
    return found;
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
                                             const KnownEntries* known,
                                             std::atomic<int>* filesSeen,
                                             HandOver* handOver) const
{
    Result result;
    result.library = juce::ValueTree (ids::library);

    // What was found since the last hand-over goes to the taker; the scan goes on with a new result.
    // The time counts from the first file read since, so that listing the folders is not counted.
    int readSinceHandOver = 0;
    juce::Time firstReadSinceHandOver;
    const auto handOverIfDue = [&]
    {
        if (handOver == nullptr || readSinceHandOver == 0
            || (readSinceHandOver < handOver->maxFiles && juce::Time::getCurrentTime() - firstReadSinceHandOver < handOver->maxTime))
            return true;

        Result found;
        found.library = juce::ValueTree (ids::library);
        std::swap (found, result);
        readSinceHandOver = 0;
        return handOver->take (found);
    };

    // The progress value needs the total first; a scan that hands over as it goes (an update) has
    // its progress shown by what it lists, so it does not list the folders twice.
    int total = 0;

    if (job != nullptr && handOver == nullptr)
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

        for (auto& unlistable : findUnlistableEntries (folder))
            result.unreadableFiles.push_back (std::move (unlistable));

        for (const auto& file : files)
        {
            if (result.stopped || ! handOverIfDue() || (job != nullptr && job->threadShouldExit()))
            {
                result.stopped = true;
                break;
            }

            if (job != nullptr)
            {

                if (processed < total)
                    ++processed;

                job->setProgress (double (processed) / double (juce::jmax (1, total)));
            }

            if (filesSeen != nullptr)
                ++*filesSeen;

            if (skip && skip (file))
            {
                result.skippedFiles.push_back (file);
                continue;
            }

            // A name that is not valid UTF-8 comes back from the search as one that is no file at all;
            // such files were named above with their real name.
            if (! file.exists() && ! file.isSymbolicLink())
                continue;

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

            const auto& cached = result.cache[path.toStdString()] = readThroughCache (file, previous, sections);
            result.readPaths.add (path);

            if (readSinceHandOver++ == 0)
                firstReadSinceHandOver = juce::Time::getCurrentTime();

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
