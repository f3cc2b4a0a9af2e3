#include "hvlCPTFile.h"

#include "hvlCPTFileInput.h"
#include "hvlCPTFormat.h"
#include "hvlException.h"
#include "hvlPrivateTempFolder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/types.h>

namespace halvane::hvl
{
namespace
{
    const char* const sourceFile = "modules\\HV_Shared_Lib\\CPT\\hvlCPTFile";

    // Where each failure is raised; a truncated or inconsistent field is reported as a failure
    // of the header part it belongs to.
    constexpr int openLine = 27;
    constexpr int magicLine = 33;
    constexpr int versionLine = 47;
    constexpr int seekLine = 329;
    constexpr int noHandleLine = 332;
    constexpr int infoLine = 447;
    constexpr int indexLine = 482;

    Exception formatError (int line)
    {
        return Exception (line == magicLine ? "Not a valid CPT file" : "Invalid CPT File", sourceFile, line, formatErrorCode);
    }

    bool isAscii (const std::vector<char>& bytes)
    {
        return std::all_of (bytes.begin(), bytes.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x80; });
    }

    bool isValidUtf8 (const std::vector<char>& bytes)
    {
        return juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size()));
    }

    juce::String fromUtf8 (const std::vector<char>& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    }

    juce::String fromLatin1 (const std::vector<char>& bytes)
    {
        juce::String text;
        text.preallocateBytes (bytes.size() * 2);

        for (auto c : bytes)
            text += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));

        return text;
    }

    /** The last segment of an entry name reduced to characters that are safe in any file name. */
    juce::String safeFileName (const juce::String& entryName)
    {
        auto name = entryName.fromLastOccurrenceOf ("/", false, false)
                        .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-");
        return name.trimCharactersAtStart (".").substring (0, 100);
    }
} // namespace

CPTFile::CPTFile (const juce::String& archivePath)
    : CPTFile (std::make_shared<const ReadOnlyFile> (juce::File::getCurrentWorkingDirectory().getChildFile (archivePath)), archivePath)
{
}

CPTFile::CPTFile (std::shared_ptr<const ReadOnlyFile> openedFile, const juce::String& archivePath)
    : path (archivePath), file (std::move (openedFile))
{
    // Only a regular file is an archive: a folder, a FIFO or a device was refused when it was opened.
    if (file == nullptr || ! file->isOpen())
    {
        file.reset();
        throw Exception ("Couldn't open file", sourceFile, openLine, openFailedCode);
    }

    fileSize = static_cast<std::uint64_t> (file->getSize());

    readHeader();
    readIndex();
}

CPTFile::~CPTFile() = default;

void CPTFile::readBytes (void* destination, std::uint64_t count, int failureLine)
{
    auto* target = static_cast<std::uint8_t*> (destination);

    while (count > 0)
    {
        if (file == nullptr)
            throw Exception ("Couldn't seek to offset in CPT archive", sourceFile, noHandleLine, 1);

        const auto page = position / cpt::pageSize;
        const auto inPage = position % cpt::pageSize;

        if (page != bufferedPage)
        {
            const auto pageOffset = page * cpt::pageSize;

            if (pageOffset > std::uint64_t (std::numeric_limits<off_t>::max()))
                throw Exception ("Couldn't seek to offset in CPT archive", sourceFile, seekLine, -1);

            const auto got = file->readAt (static_cast<juce::int64> (pageOffset), pageBuffer.data(), pageBuffer.size());

            if (got < 0)
                throw Exception ("Couldn't seek to offset in CPT archive", sourceFile, seekLine, -1);

            // The last page is usually partial: remember how much of the buffer is real.
            bufferedBytes = static_cast<std::uint64_t> (got);
            bufferedPage = page;
        }

        if (inPage >= bufferedBytes)
            throw formatError (failureLine); // the file ends before the field does

        const auto chunk = std::min (count, bufferedBytes - inPage);
        std::memcpy (target, pageBuffer.data() + inPage, static_cast<size_t> (chunk));
        target += chunk;
        count -= chunk;
        position += chunk;
    }
}

std::uint16_t CPTFile::readUInt16 (int failureLine)
{
    std::uint8_t bytes[2];
    readBytes (bytes, sizeof (bytes), failureLine);
    return static_cast<std::uint16_t> (bytes[0] | (bytes[1] << 8));
}

std::uint32_t CPTFile::readUInt32 (int failureLine)
{
    std::uint8_t bytes[4];
    readBytes (bytes, sizeof (bytes), failureLine);
    return std::uint32_t (bytes[0]) | (std::uint32_t (bytes[1]) << 8) | (std::uint32_t (bytes[2]) << 16)
           | (std::uint32_t (bytes[3]) << 24);
}

void CPTFile::requireAvailable (std::uint64_t count, int failureLine) const
{
    // Checked before anything is allocated from a length the file claims.
    if (position > fileSize || count > fileSize - position)
        throw formatError (failureLine);
}

void CPTFile::readHeader()
{
    position = 0;
    std::uint8_t flag = 0;
    readBytes (&flag, 1, magicLine);

    // Scrambled archives need a key this reader does not have; their header cannot be read plain.
    if (flag == cpt::scrambledFlag)
        throw formatError (magicLine);

    position = cpt::magicOffset;

    if (readUInt32 (magicLine) != cpt::magic)
        throw formatError (magicLine);

    const auto major = readUInt16 (infoLine);
    const auto minor = readUInt16 (infoLine);
    reservedField = readUInt32 (infoLine);

    // Formed in single precision exactly as the format defines it, so 4.100 counts as 5.0 too.
    const volatile float scaledMinor = static_cast<float> (minor) * 0.01f;
    version = scaledMinor + static_cast<float> (major);

    if (version != 5.0f)
        throw Exception ("Wrong Version of CPT File", sourceFile, versionLine, formatErrorCode);

    position = cpt::infoTagOffset;
    char tag[4];
    readBytes (tag, sizeof (tag), infoLine);

    if (std::memcmp (tag, cpt::infoTag, sizeof (tag)) != 0)
        throw formatError (infoLine);

    const auto length = readUInt32 (infoLine);
    requireAvailable (length, infoLine);
    std::vector<char> text (length);
    readBytes (text.data(), length, infoLine);

    if (isAscii (text) || isValidUtf8 (text))
        information = fromUtf8 (text);
}

void CPTFile::readIndex()
{
    char tag[4];
    readBytes (tag, sizeof (tag), indexLine);

    if (std::memcmp (tag, cpt::indexTag, sizeof (tag)) != 0)
        throw formatError (indexLine);

    readUInt32 (indexLine);
    const auto count = readUInt32 (indexLine);

    // Every entry takes at least its fixed fields, which bounds the count by the file's size.
    if (position > fileSize || count > (fileSize - position) / cpt::entryBytesWithoutName)
        throw formatError (indexLine);

    entries.reserve (count);
    std::vector<char> nameBytes;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        Entry entry;
        entry.isDirectory = readUInt16 (indexLine) == cpt::directoryKind;

        const auto nameLength = readUInt32 (indexLine);
        requireAvailable (nameLength, indexLine);
        nameBytes.resize (nameLength);
        readBytes (nameBytes.data(), nameLength, indexLine);
        entry.name = isValidUtf8 (nameBytes) ? fromUtf8 (nameBytes) : fromLatin1 (nameBytes);

        const auto offset = readUInt32 (indexLine);
        const auto size = readUInt32 (indexLine);

        // An entry reaching past the end of the file (a cut or damaged archive) stays in the index
        // but is never read, so every entry that is whole stays usable.
        entry.isWithinFile = size <= std::uint32_t (std::numeric_limits<int>::max()) && std::uint64_t (offset) + size <= fileSize;
        entry.offset = offset;
        entry.size = entry.isWithinFile ? static_cast<int> (size) : 0;
        entry.id = static_cast<int> (readUInt32 (indexLine));
        entry.parentId = static_cast<int> (readUInt32 (indexLine));
        entries.push_back (std::move (entry));
    }
}

const CPTFile::Entry* CPTFile::findEntry (const juce::String& name) const
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;

    return nullptr;
}

bool CPTFile::isDirectory (const juce::String& name)
{
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e) { return e.isDirectory && e.name == name; });
}

bool CPTFile::exists (const juce::String& name) { return findEntry (name) != nullptr; }

void CPTFile::listDirectory (const juce::String& name, std::vector<juce::String>& names)
{
    const auto directory = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.isDirectory && e.name == name; });

    if (directory == entries.end())
        return;

    for (const auto& entry : entries)
        if (entry.parentId == directory->id)
            names.push_back (entry.name);
}

Input* CPTFile::openFile (const juce::String& name)
{
    if (const auto* entry = findEntry (name); entry != nullptr && entry->isWithinFile)
        return new CPTFileInput (file, entry->offset, entry->size);

    return nullptr;
}

bool CPTFile::readEntry (const Entry& entry, juce::MemoryBlock& destination) const
{
    if (! entry.isWithinFile)
        return false;

    // One read for the whole entry (an editor reads every picture when it opens); reads at an offset
    // share no position, so readers on other threads never disturb each other.
    const auto size = static_cast<size_t> (std::max (entry.size, 0));

    if (file == nullptr || entry.offset > std::uint64_t (std::numeric_limits<off_t>::max()))
        return false;

    destination.setSize (size);
    return file->readAt (static_cast<juce::int64> (entry.offset), destination.getData(), size) == static_cast<juce::int64> (size);
}

bool CPTFile::readEntry (const juce::String& name, juce::MemoryBlock& destination) const
{
    const auto* entry = findEntry (name);
    return entry != nullptr && readEntry (*entry, destination);
}

juce::String CPTFile::extractToTempFile (const juce::String& name)
{
    const auto* entry = findEntry (name);

    if (entry == nullptr || ! entry->isWithinFile)
        return {};

    // Reuse only a file this object wrote itself and that is still whole.
    if (const auto known = extractedFiles.find (entry); known != extractedFiles.end())
        if (known->second.existsAsFile() && known->second.getSize() == entry->size)
            return known->second.getFullPathName();

    juce::MemoryBlock contents;

    if (! readEntry (*entry, contents))
        return {};

    if (extractionFolder == juce::File())
        extractionFolder = PrivateTempFolder::getForProcess().createSubfolder ("archive");

    if (extractionFolder == juce::File())
        return {};

    // The name is never used as a path: an index number keeps every entry apart (also those
    // that differ only in their extension) and the last segment, cleaned, keeps it readable.
    const auto index = static_cast<int> (entry - entries.data());
    const auto target = extractionFolder.getChildFile (juce::String (index) + "-" + safeFileName (entry->name));

    // replaceWithData writes a new file and renames it over the target, so nothing already at
    // the target (file or link) is written through; with no bytes it only deletes the target.
    const bool written = contents.getSize() > 0 ? target.replaceWithData (contents.getData(), contents.getSize())
                                                : target.deleteFile() && target.create().wasOk();

    if (! written || target.getSize() != entry->size)
        return {};

    extractedFiles[entry] = target;
    return target.getFullPathName();
}

} // namespace halvane::hvl
