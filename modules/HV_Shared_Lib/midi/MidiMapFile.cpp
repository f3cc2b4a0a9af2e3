/*
 * Reads, checks, lists, names and writes the map files that hold controller assignments as a
 * compressed value tree. Reading filters by extension, loads within fixed limits and then passes
 * the tree through isValidMap, so a caller gets either a fully valid map or an invalid tree. Both
 * write and copy go through writeFileSafely, and copy moves raw bytes without checking that they
 * form a map.
 */
#include "HV_Shared_Lib/midi/MidiMapFile.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

namespace halvane
{
namespace
{
    const juce::Identifier mapType { "MIDICC" }, mappingType { "MAPPING" }, instrumentProperty { "instrument" },
        idProperty { "id" }, ccProperty { "cc" };

    // Accepts integers and doubles without a fraction: 64 and 64.0 pass, while 64.5, text,
    // booleans and a missing property fail.
    bool isWholeNumberInRange (const juce::var& value, int low, int high)
    {
        if (value.isInt() || value.isInt64())
        {
            const auto n = (juce::int64) value;
            return n >= low && n <= high;
        }

        if (value.isDouble())
        {
            const auto d = (double) value;
            return std::isfinite (d) && d == std::floor (d) && d >= low && d <= high;
        }

        return false;
    }

    bool isValidMapping (const juce::ValueTree& mapping)
    {
        const auto& id = mapping[idProperty];
        return mapping.hasType (mappingType) && mapping.getNumChildren() == 0 && id.isString()
               && id.toString().isNotEmpty() && isWholeNumberInRange (mapping[ccProperty], 0, 127);
    }
} // namespace

// One bad child rejects the whole map, so no map is ever partly accepted. A map without children
// is valid, and the instrument must match exactly, including case.
bool MidiMapFile::isValidMap (const juce::ValueTree& map, const juce::String& instrument)
{
    if (! map.hasType (mapType) || map[instrumentProperty].toString() != instrument || map.getNumChildren() > maxMappings)
        return false;

    for (const auto& mapping : map)
        if (! isValidMapping (mapping))
            return false;

    return true;
}

juce::ValueTree MidiMapFile::read (const juce::File& file, const juce::String& instrument)
{
    // The reader opens only regular files and holds the size limit while it reads.
    if (! file.hasFileExtension (fileExtension))
        return {};

    // A map is one tree with flat children: depth 2 at most.
    ValueTreeReadLimits limits;
    limits.maxBytes = maxFileSize;
    limits.maxDepth = 2;
    limits.maxChildren = maxMappings;
    limits.maxProperties = 64;

    auto map = loadCompressedValueTree (file, limits);
    // An invalid tree has no type, so isValidMap turns it down as well.
    return isValidMap (map, instrument) ? map : juce::ValueTree();
}

juce::Array<juce::File> MidiMapFile::findMapFiles (const juce::File& folder)
{
    juce::Array<juce::File> result;

    if (! folder.isDirectory())
        return result;

    // The extension is compared here rather than by wildcard, which is case-sensitive on Linux.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.hasFileExtension (fileExtension))
            result.add (file);

    // Directory order differs between platforms, so sorting keeps list positions stable. The
    // case-sensitive comparison settles names that differ only in case, which would otherwise have
    // no fixed order.
    std::sort (result.begin(), result.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto& pathA = a.getFullPathName();
        const auto& pathB = b.getFullPathName();
        const auto ignoringCase = pathA.compareIgnoreCase (pathB);
        return ignoringCase != 0 ? ignoringCase < 0 : pathA.compare (pathB) < 0;
    });

    return result;
}

juce::File MidiMapFile::withMapExtension (const juce::File& file)
{
    if (file == juce::File() || file.hasFileExtension (fileExtension))
        return file;

    // Appends rather than replaces, so a name with a dot survives: "lead.v2" becomes
    // "lead.v2.hvcc".
    return file.getSiblingFile (file.getFileName() + fileExtension);
}

juce::File MidiMapFile::findFreeName (const juce::File& folder, const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    // Tries "lead.hvcc", then "lead (2).hvcc" and so on up to 1000. An empty File means every name
    // was taken, so callers must check for it.
    for (int number = 1; number <= 1000; ++number)
    {
        const auto candidate = folder.getChildFile (number == 1 ? stem + extension : stem + " (" + juce::String (number) + ")" + extension);
        if (! candidate.exists())
            return candidate;
    }

    return {};
}

juce::Result MidiMapFile::write (const juce::ValueTree& map, const juce::File& target)
{
    const auto written = writeFileSafely (target, [&map] (juce::OutputStream& out)
    {
        {
            // The inner block destroys the compressor before the lambda returns, so no compressed
            // bytes are still held back when the writer checks the stream.
            juce::GZIPCompressorOutputStream zlib (out);
            map.writeToStream (zlib);
            zlib.flush();
        }
        return true; // the writer checks the stream's status after flushing
    });

    return written ? juce::Result::ok() : juce::Result::fail ("Failed to save file.");
}

bool MidiMapFile::copy (const juce::File& source, const juce::File& target)
{
    // The source is read completely, within the same size limit as read(), before the target is
    // touched, so a failed read leaves an existing target as it was.
    const auto content = readRegularFile (source, maxFileSize);

    if (! content.wasRead())
        return false;

    return writeFileSafely (target, [&content] (juce::OutputStream& out) { return out.write (content.data.getData(), content.data.getSize()); });
}

juce::File getMidiMapFolder (const SpecialFolders& folders)
{
    // Only builds the path and does not create the folder; findMapFiles gives an empty list while
    // it does not exist.
    return folders.getFactoryFolder().getChildFile ("CC");
}

} // namespace halvane
