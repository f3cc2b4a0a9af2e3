/*
 * Keeps a collection change recoverable by storing its description on disk for as long as the
 * change runs. begin() creates a held file and fills it through toData(); finish() deletes it,
 * while leaveUnfinished() only lets go of it. Later, claimAbandoned() takes over the files nobody
 * holds and rebuilds their changes through fromData(), which accepts a record whole or not at all.
 * Whether a record is held and whether its change is known are separate facts, so callers check
 * both.
 */
#include "HV_Shared_Lib/ptb/CollectionChangeRecord.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include <cerrno>
#include <cstring>

namespace halvane::ptb
{
namespace
{
    const juce::String prefix { "collection-change-" }, suffix { ".record" };
    const juce::Identifier recordType { "COLLECTION_CHANGE" }, fileType { "FILE" };
    const juce::Identifier kindKey { "kind" }, collectionKey { "collection" }, newNameKey { "newName" }, filesKey { "files" },
        pathKey { "path" };
    const juce::String renameKind { "rename" }, removalKind { "removal" };

    // Room for the paths of far more patches than any library holds.
    constexpr size_t maxRecordBytes = 64 * 1024 * 1024;
} // namespace

bool CollectionChangeRecord::isRecordName (const juce::String& fileName)
{
    // Rebuilding the name from its middle part proves that nothing stands before the prefix or
    // after the suffix. Sixteen digits are the most a 64-bit number needs in hexadecimal:
    // "collection-change-1f.record" passes, while an empty middle or an upper-case digit does not.
    const auto middle = fileName.fromFirstOccurrenceOf (prefix, false, false).upToLastOccurrenceOf (suffix, false, false);
    return fileName == prefix + middle + suffix && middle.isNotEmpty() && middle.length() <= 16 && middle.containsOnly ("0123456789abcdef");
}

CollectionChangeRecord CollectionChangeRecord::begin (const juce::File& folder, const Change& change, juce::String* failureReason)
{
    CollectionChangeRecord record;
    juce::String reason;

    if (const auto made = folder.createDirectory(); made.failed())
        reason = made.getErrorMessage();
    else
        record.file = HeldFile::create (folder.getChildFile (prefix + juce::String::toHexString (juce::Random().nextInt64()) + suffix), 0600, &reason);

    if (record.isHeld())
    {
        const auto data = toData (change);

        // Complete and on disk before the first patch file is touched.
        if (record.file.write (data.getData(), data.getSize()) && record.file.sync())
        {
            // Set only once the data is synced, so a record returned by begin() has a change only
            // if that change is on disk.
            record.change = change;
            return record;
        }

        // The error number is turned into text before the file is removed, because the removal may
        // overwrite errno.
        reason = juce::String (std::strerror (errno));
        record.file.removeFile();
    }

    if (failureReason != nullptr)
        *failureReason = reason.isNotEmpty() ? reason : juce::String ("the record could not be written");

    return {};
}

std::vector<CollectionChangeRecord> CollectionChangeRecord::claimAbandoned (const juce::File& folder)
{
    std::vector<CollectionChangeRecord> records;

    if (! folder.isDirectory())
        return records;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, prefix + "*" + suffix, juce::File::findFiles))
    {
        // The wildcard also matches names with any other text in the middle; the strict check
        // keeps such files from being claimed.
        if (! isRecordName (entry.getFile().getFileName()))
            continue;

        CollectionChangeRecord record;
        // Claimed before it is read, so the contents of a record that a running operation holds
        // are never looked at.
        record.file = HeldFile::claimIfAbandoned (entry.getFile());

        if (! record.isHeld())
            continue;

        // An unreadable record is still returned, held but without a change, so the caller can
        // tell it apart and dispose of it with finish().
        if (const auto read = readRegularFile (entry.getFile(), maxRecordBytes); read.wasRead())
            record.change = fromData (read.data);

        records.push_back (std::move (record));
    }

    return records;
}

void CollectionChangeRecord::finish()
{
    file.removeFile();
}

void CollectionChangeRecord::leaveUnfinished()
{
    file.release();
}

juce::MemoryBlock CollectionChangeRecord::toData (const Change& change)
{
    // The framework's binary value tree: every text is kept as it is, and every count comes before
    // what it counts, so a record cut short by a kill never reads as a whole one.
    juce::ValueTree record (recordType);
    record.setProperty (kindKey, change.kind == Kind::rename ? renameKind : removalKind, nullptr);
    record.setProperty (collectionKey, change.collection, nullptr);

    if (change.kind == Kind::rename)
        record.setProperty (newNameKey, change.newName, nullptr);

    // The number of paths is stored beside them, so that fromData() can notice when one is missing
    // or unusable.
    record.setProperty (filesKey, change.paths.size(), nullptr);

    for (const auto& path : change.paths)
        record.appendChild (juce::ValueTree (fileType, { { pathKey, path } }), nullptr);

    juce::MemoryOutputStream out;
    record.writeToStream (out);
    return out.getMemoryBlock();
}

std::optional<CollectionChangeRecord::Change> CollectionChangeRecord::fromData (const juce::MemoryBlock& data)
{
    ValueTreeReadLimits limits;
    limits.maxBytes = maxRecordBytes;
    limits.maxDepth = 2; // the record and its files
    const auto record = readValueTreeSafely (data.getData(), data.getSize(), limits);

    if (! record.hasType (recordType))
        return std::nullopt;

    const auto kind = record[kindKey].toString();
    Change change;

    if (kind == renameKind)
        change.kind = Kind::rename;
    else if (kind == removalKind)
        change.kind = Kind::removal;
    else
        return std::nullopt;

    change.collection = record[collectionKey].toString();
    change.newName = record[newNameKey].toString();

    // A change without a collection name, or a rename without a target name, cannot be carried on,
    // so it counts as unreadable.
    if (change.collection.isEmpty() || (change.kind == Kind::rename && change.newName.isEmpty()))
        return std::nullopt;

    for (const auto& file : record)
        if (const auto path = file[pathKey].toString(); file.hasType (fileType) && juce::File::isAbsolutePath (path))
            change.paths.add (path);

    // Children of another type or without an absolute path were passed over above, so the totals
    // then differ: with 3 stored and 2 accepted, the whole record is refused rather than half of
    // it being acted on.
    if (! record.hasProperty (filesKey) || (int) record[filesKey] != change.paths.size())
        return std::nullopt;

    return change;
}
} // namespace halvane::ptb
