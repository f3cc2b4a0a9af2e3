#include "Trash.h"

#include "HV_Shared_Lib/platform/SpecialFolders.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/HeldFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace halvane
{
namespace
{
juce::String systemReason (int error)
{
    char buffer[256] {};
    return juce::String::fromUTF8 (strerror_r (error, buffer, sizeof (buffer)));
}

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

bool statWithoutFollowing (const juce::File& file, struct stat& info)
{
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

/** The device of the folder (links followed), or of its nearest existing parent when it does not exist yet. */
dev_t deviceOfNearest (juce::File file)
{
    struct stat info {};

    while (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
    {
        const auto parent = file.getParentDirectory();

        if (parent == file)
            return 0;

        file = parent;
    }

    return info.st_dev;
}

/** The top folder of the file system that holds the file: the highest folder on its device. */
juce::File topFolderOf (const juce::File& file, dev_t device)
{
    auto top = file.getParentDirectory();

    for (auto parent = top.getParentDirectory(); parent != top; parent = top.getParentDirectory())
    {
        struct stat info {};

        if (! statWithoutFollowing (parent, info) || info.st_dev != device)
            break;

        top = parent;
    }

    return top;
}

/** A folder of the trash, made (readable by the user alone) when missing. The trash of another
    file system must not be a link (another user could point it anywhere); the home trash may be. */
juce::Result makeTrashFolder (const juce::File& folder, bool linkAllowed)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return juce::Result::fail ("The trash folder " + quoted (folder) + " could not be made: " + systemReason (errno) + ".");

    struct stat info {};
    const bool found = linkAllowed ? ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 : statWithoutFollowing (folder, info);

    if (! found || ! S_ISDIR (info.st_mode))
        return juce::Result::fail ("The trash folder " + quoted (folder) + " is not a folder.");

    return juce::Result::ok();
}

juce::Result makeTrashFolders (const juce::File& trash, bool linkAllowed)
{
    for (const auto& folder : { trash, trash.getChildFile ("files"), trash.getChildFile ("info") })
        if (auto made = makeTrashFolder (folder, linkAllowed); made.failed())
            return made;

    return juce::Result::ok();
}

/** The trash a file on another file system than the home trash goes to, made when missing. */
juce::Result prepareTopFolderTrash (const juce::File& top, juce::File& trash)
{
    const auto uid = juce::String ((int) ::getuid());
    const auto shared = top.getChildFile (".Trash");
    struct stat info {};

    // A shared trash counts only when an administrator made it a sticky folder, not a link.
    if (statWithoutFollowing (shared, info) && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
    {
        trash = shared.getChildFile (uid);

        if (makeTrashFolders (trash, false).wasOk())
            return juce::Result::ok();
    }

    trash = top.getChildFile (".Trash-" + uid);
    return makeTrashFolders (trash, false);
}

juce::String deletionDate()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    char text[32] {};
    localtime_r (&now, &local);
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

/** The name for the n-th try: "Pad.xml", "Pad (2).xml", "Pad (3).xml" ... */
juce::String candidateName (const juce::String& name, int attempt)
{
    if (attempt == 1)
        return name;

    const auto dot = name.lastIndexOfChar ('.');
    const auto number = " (" + juce::String (attempt) + ")";
    return dot > 0 ? name.substring (0, dot) + number + name.substring (dot) : name + number;
}

enum class MoveOutcome
{
    moved,
    nameTaken,
    failed
};

/** Moves without ever replacing a file already there. */
MoveOutcome moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const auto* from = source.getFullPathName().toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();

    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return MoveOutcome::moved;

    if (errno == EEXIST)
        return MoveOutcome::nameTaken;

    // A file system without the flag: the reserved record keeps other deleters off this name.
    if (errno == EINVAL || errno == ENOSYS)
    {
        struct stat info {};

        if (statWithoutFollowing (target, info))
            return MoveOutcome::nameTaken;

        return ::rename (from, to) == 0 ? MoveOutcome::moved : MoveOutcome::failed;
    }

    return MoveOutcome::failed;
}

/** Undoes the record's %XX escapes (encodePath and other programs' alike); the bytes are UTF-8. */
juce::String decodePath (const juce::String& encoded)
{
    std::string bytes;
    const auto* text = encoded.toRawUTF8();

    for (size_t i = 0; text[i] != 0; ++i)
    {
        const auto high = text[i] == '%' ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i + 1]) : -1;
        const auto low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i + 2]) : -1;

        if (low >= 0)
        {
            bytes += (char) (high * 16 + low);
            i += 2;
        }
        else
        {
            bytes += text[i];
        }
    }

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

/** The original path a record names: absolute in the home trash, relative to the top folder in a
    file system's own trash. None when the record names none. */
juce::File readRecordedOriginal (const juce::File& record, const juce::File& topFolder)
{
    // A record is a few lines; anything larger is none of this trash's.
    constexpr size_t maxRecordBytes = 64 * 1024;
    const auto read = readRegularFile (record, maxRecordBytes);

    if (! read.wasRead())
        return {};

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (static_cast<const char*> (read.data.getData()), (int) read.data.getSize()));

    for (const auto& line : lines)
    {
        if (! line.startsWith ("Path="))
            continue;

        const auto path = decodePath (line.substring (5));

        if (juce::File::isAbsolutePath (path))
            return juce::File (path);

        return topFolder != juce::File() && path.isNotEmpty() ? topFolder.getChildFile (path) : juce::File();
    }

    return {};
}

bool isInsideOneOf (const juce::File& file, const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        if (folder != juce::File() && file.isAChildOf (folder))
            return true;

    return false;
}
} // namespace

Trash::Trash (juce::File homeTrashFolder) : homeTrash (std::move (homeTrashFolder))
{
}

juce::File Trash::getHomeTrashFolder()
{
    return SpecialFolders::getXdgDataHome().getChildFile ("Trash");
}

juce::String Trash::encodePath (const juce::String& path)
{
    static const char* const hexDigits = "0123456789ABCDEF";
    juce::String encoded;

    for (const auto* byte = path.toRawUTF8(); *byte != 0; ++byte)
    {
        const auto c = (unsigned char) *byte;

        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
                        || std::strchr ("-_.!~*'()", (char) c) != nullptr;

        if (plain)
            encoded << (char) c;
        else
            encoded << '%' << hexDigits[c >> 4] << hexDigits[c & 15];
    }

    return encoded;
}

juce::Result Trash::moveToTrash (const juce::File& file) const
{
    struct stat info {};

    if (! statWithoutFollowing (file, info))
        return juce::Result::fail (quoted (file) + " could not be moved to the trash: " + systemReason (errno) + ".");

    auto trash = homeTrash;
    auto recordedPath = file.getFullPathName();

    if (deviceOfNearest (homeTrash.getChildFile ("files")) != info.st_dev)
    {
        // Moving across file systems would copy; the file goes to its own file system's trash.
        const auto top = topFolderOf (file, info.st_dev);

        if (auto prepared = prepareTopFolderTrash (top, trash); prepared.failed())
            return juce::Result::fail ("The file lies on another file system than the trash " + quoted (homeTrash)
                                       + ", and the trash of its own file system cannot be used. " + prepared.getErrorMessage());

        recordedPath = file.getRelativePathFrom (top);
    }
    else
    {
        homeTrash.getParentDirectory().createDirectory();

        if (auto prepared = makeTrashFolders (homeTrash, true); prepared.failed())
            return prepared;
    }

    const auto record = "[Trash Info]\nPath=" + encodePath (recordedPath) + "\nDeletionDate=" + deletionDate() + "\n";
    const auto files = trash.getChildFile ("files");
    const auto infos = trash.getChildFile ("info");

    for (int attempt = 1; attempt <= 10000; ++attempt)
    {
        const auto name = candidateName (file.getFileName(), attempt);
        const auto infoFile = infos.getChildFile (name + ".trashinfo");

        // Held until the file has moved: a record nobody holds whose file never arrived is one a kill
        // interrupted (removeRecordsOfUnmovedFiles).
        auto held = HeldFile::create (infoFile, 0600);

        if (! held.isHeld())
        {
            if (errno == EEXIST)
                continue;

            return juce::Result::fail ("The trash record " + quoted (infoFile) + " could not be written: " + systemReason (errno) + ".");
        }

        if (! held.write (record.toRawUTF8(), record.getNumBytesAsUTF8()))
        {
            const auto error = errno;
            held.removeFile();
            return juce::Result::fail ("The trash record " + quoted (infoFile) + " could not be written: " + systemReason (error) + ".");
        }

        const auto target = files.getChildFile (name);
        const auto outcome = moveWithoutReplacing (file, target);
        const auto moveError = errno;

        if (outcome == MoveOutcome::moved)
            return juce::Result::ok();

        held.removeFile();

        if (outcome == MoveOutcome::failed)
            return juce::Result::fail ("The file could not be moved into the trash folder " + quoted (files) + ": "
                                       + systemReason (moveError) + ".");
    }

    return juce::Result::fail ("The trash folder " + quoted (files) + " has no free name for " + quoted (file) + ".");
}

juce::Array<juce::File> Trash::removeRecordsOfUnmovedFiles (const juce::Array<juce::File>& ownFolders) const
{
    // The home trash, and the trash of each other file system that one of the folders lies on.
    std::vector<std::pair<juce::File, juce::File>> trashes { { homeTrash, {} } }; // trash, top folder for relative paths
    const auto homeDevice = deviceOfNearest (homeTrash.getChildFile ("files"));
    const auto uid = juce::String ((int) ::getuid());

    for (const auto& folder : ownFolders)
    {
        struct stat info {};

        if (folder == juce::File() || ::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || info.st_dev == homeDevice)
            continue;

        const auto top = topFolderOf (folder.getChildFile ("x"), info.st_dev);

        for (const auto& trash : { top.getChildFile (".Trash").getChildFile (uid), top.getChildFile (".Trash-" + uid) })
            if (std::find (trashes.begin(), trashes.end(), std::make_pair (trash, top)) == trashes.end())
                trashes.emplace_back (trash, top);
    }

    juce::Array<juce::File> removed;

    for (const auto& [trash, top] : trashes)
    {
        const auto infos = trash.getChildFile ("info");

        if (! infos.isDirectory())
            continue;

        for (const auto& entry : juce::RangedDirectoryIterator (infos, false, "*.trashinfo", juce::File::findFiles))
        {
            const auto record = entry.getFile();
            const auto inTrash = trash.getChildFile ("files").getChildFile (record.getFileNameWithoutExtension());
            struct stat info {};

            // A record whose file is in the trash belongs to a finished move, whoever made it.
            if (statWithoutFollowing (inTrash, info))
                continue;

            // Only a move of one of the caller's own files, which still lies where it was.
            const auto original = readRecordedOriginal (record, top);

            if (original == juce::File() || ! isInsideOneOf (original, ownFolders) || ! statWithoutFollowing (original, info)
                || ! S_ISREG (info.st_mode))
                continue;

            // A move still under way holds its record.
            if (auto held = HeldFile::claimIfAbandoned (record); held.isHeld() && ! statWithoutFollowing (inTrash, info) && held.removeFile())
                removed.add (record);
        }
    }

    return removed;
}
} // namespace halvane
