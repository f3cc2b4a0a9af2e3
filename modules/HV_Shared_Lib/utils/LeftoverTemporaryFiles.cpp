#include "HV_Shared_Lib/utils/LeftoverTemporaryFiles.h"

#include "HV_Shared_Lib/utils/HeldFile.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include <sys/stat.h>

namespace halvane
{
namespace
{
    // Deeper than any patch collection is sorted; bounds a walk through an odd folder tree.
    constexpr int maximumFolderDepth = 16;

    bool isHex (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789abcdef");
    }

    /** The file itself, not what a link points at: only a regular file that is no link qualifies. */
    bool getOwnModificationTime (const juce::File& file, juce::Time& modified)
    {
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        modified = juce::Time ((juce::int64) info.st_mtime * 1000);
        return true;
    }

    struct Sweep
    {
        const LeftoverTemporaryFiles::Folder& folder;
        juce::Time latestLeftoverTime;
        const std::function<bool()>& shouldStop;
        juce::Array<juce::File> removed;

        bool stopped() const { return shouldStop && shouldStop(); }

        void walk (const juce::File& directory, int depth)
        {
            juce::Array<juce::File> subFolders;

            // Hidden files are listed too: writeFileSafely hides its temporary files.
            for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
            {
                if (stopped())
                    return;

                const auto& file = entry.getFile();

                if (entry.isDirectory())
                {
                    if (folder.includeSubFolders && ! entry.isHidden() && ! file.isSymbolicLink())
                        subFolders.add (file);

                    continue;
                }

                consider (file);
            }

            if (depth < maximumFolderDepth)
                for (const auto& subFolder : subFolders)
                    walk (subFolder, depth + 1);
        }

        void consider (const juce::File& file)
        {
            const auto name = file.getFileName();

            if (isSafeWriteName (name))
            {
                // Its writer holds it until it is in place, so one nobody holds is a leftover at any age.
                bool couldTell = true;

                if (auto held = HeldFile::claimIfAbandoned (file, &couldTell); held.isHeld())
                {
                    if (held.removeFile())
                        removed.add (file);

                    return;
                }

                if (couldTell)
                    return; // a save still running, or no regular file
            }
            else if (! isReplacementName (name))
            {
                return;
            }

            // A writer that holds nothing (the framework's), or a file system that cannot tell: by age.
            juce::Time modified;

            if (! getOwnModificationTime (file, modified))
                return;

            // A clock set back makes files look young, never old: such a file simply waits.
            if (modified < latestLeftoverTime && file.deleteFile())
                removed.add (file);
        }

        bool isSafeWriteName (const juce::String& name) const
        {
            for (const auto& extension : folder.safeWriteExtensions)
                if (isSafeWriteTemporaryName (name, extension))
                    return true;

            return false;
        }

        bool isReplacementName (const juce::String& name) const
        {
            for (const auto& target : folder.replacedFileNames)
                if (LeftoverTemporaryFiles::isReplacementTemporaryName (name, target))
                    return true;

            return false;
        }
    };
} // namespace

bool LeftoverTemporaryFiles::isReplacementTemporaryName (const juce::String& fileName, const juce::String& targetName)
{
    // juce::TemporaryFile: "<target without extension>_temp<hex>" + the target's extension, with
    // decimal digits appended to the hex part when that name was taken.
    const auto lastDot = targetName.lastIndexOfChar ('.');
    const auto stem = (lastDot > 0 ? targetName.substring (0, lastDot) : targetName) + "_temp";
    const auto extension = lastDot > 0 ? targetName.substring (lastDot) : juce::String();

    if (! fileName.startsWith (stem) || ! fileName.endsWith (extension) || fileName.length() <= stem.length() + extension.length())
        return false;

    return isHex (fileName.substring (stem.length(), fileName.length() - extension.length()));
}

juce::Array<juce::File> LeftoverTemporaryFiles::remove (const std::vector<Folder>& folders, juce::RelativeTime minimumAge,
                                                        juce::Time now, const std::function<bool()>& shouldStop)
{
    juce::Array<juce::File> removed;

    for (const auto& folder : folders)
    {
        if (shouldStop && shouldStop())
            break;

        if (folder.folder.getFullPathName().isEmpty() || ! folder.folder.isDirectory())
            continue;

        Sweep sweep { folder, now - minimumAge, shouldStop, {} };
        sweep.walk (folder.folder, 0);
        removed.addArray (sweep.removed);
    }

    return removed;
}

} // namespace halvane
