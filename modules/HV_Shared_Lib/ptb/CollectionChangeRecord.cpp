#include "HV_Shared_Lib/ptb/CollectionChangeRecord.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/SafeXml.h"

#include <cerrno>
#include <cstring>

namespace halvane::ptb
{
namespace
{
    const juce::String prefix { "collection-change-" }, suffix { ".record" };
    const juce::String rootTag { "COLLECTION_CHANGE" }, fileTag { "FILE" };
    const juce::String renameKind { "rename" }, removalKind { "removal" };

    // Room for the paths of far more patches than any library holds.
    constexpr size_t maxRecordBytes = 256 * 1024 * 1024;
} // namespace

bool CollectionChangeRecord::isRecordName (const juce::String& fileName)
{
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
        const auto text = toText (change);

        // Complete and on disk before the first patch file is touched.
        if (record.file.write (text.toRawUTF8(), text.getNumBytesAsUTF8()) && record.file.sync())
        {
            record.change = change;
            return record;
        }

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
        if (! isRecordName (entry.getFile().getFileName()))
            continue;

        CollectionChangeRecord record;
        record.file = HeldFile::claimIfAbandoned (entry.getFile());

        if (! record.isHeld())
            continue;

        if (const auto read = readRegularFile (entry.getFile(), maxRecordBytes); read.wasRead())
            record.change = fromText (read.data);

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

juce::String CollectionChangeRecord::toText (const Change& change)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("kind", change.kind == Kind::rename ? renameKind : removalKind);
    root.setAttribute ("collection", change.collection);

    if (change.kind == Kind::rename)
        root.setAttribute ("newName", change.newName);

    // A record cut short by a kill lacks some of the files it counts (or is no XML at all).
    root.setAttribute ("files", change.paths.size());

    for (const auto& path : change.paths)
        root.createNewChildElement (fileTag)->setAttribute ("path", path);

    return root.toString();
}

std::optional<CollectionChangeRecord::Change> CollectionChangeRecord::fromText (const juce::MemoryBlock& text)
{
    const auto parsed = SafeXml::parse (static_cast<const char*> (text.getData()), text.getSize());

    if (parsed.xml == nullptr || ! parsed.xml->hasTagName (rootTag))
        return std::nullopt;

    const auto& root = *parsed.xml;
    const auto kind = root.getStringAttribute ("kind");
    Change change;

    if (kind == renameKind)
        change.kind = Kind::rename;
    else if (kind == removalKind)
        change.kind = Kind::removal;
    else
        return std::nullopt;

    change.collection = root.getStringAttribute ("collection");
    change.newName = root.getStringAttribute ("newName");

    if (change.collection.isEmpty() || (change.kind == Kind::rename && change.newName.isEmpty()))
        return std::nullopt;

    for (const auto* child : root.getChildWithTagNameIterator (fileTag))
        if (const auto path = child->getStringAttribute ("path"); juce::File::isAbsolutePath (path))
            change.paths.add (path);

    if (root.getStringAttribute ("files") != juce::String (change.paths.size()))
        return std::nullopt;

    return change;
}
} // namespace halvane::ptb
