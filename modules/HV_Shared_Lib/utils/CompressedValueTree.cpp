/*
 * Loads and saves juce::ValueTree files in the framework's binary tree format, compressed with
 * zlib. Loading reads the file within a limit, decompresses it in chunks under the same limit and
 * decodes the bytes with BoundedReader, where readTree calls itself for children and readVar for
 * property values. A false from a reading step ends the whole decode, and the caller gets an
 * invalid tree. Saving leaves the encoding to the framework's writeToStream, so the reader here
 * has to follow that format byte for byte.
 */
#include "CompressedValueTree.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

namespace halvane
{
namespace
{
// The framework's var stream markers (juce_Variant.cpp).
enum VarMarker : juce::uint8
{
    // These numbers are stored in the files, so changing one would make readVar take a saved value
    // for another type.
    varInt = 1,
    varBoolTrue = 2,
    varBoolFalse = 3,
    varDouble = 4,
    varString = 5,
    varInt64 = 6,
    varArray = 7,
    varBinary = 8,
    varUndefined = 9
};

/** A cursor over the raw bytes that refuses to read past the end. Every count read from the data
    is checked against the bytes left, since each element takes at least one byte. */
class BoundedReader
{
public:
    BoundedReader (const void* data, size_t size, const ValueTreeReadLimits& readLimits)
        : bytes (static_cast<const juce::uint8*> (data)), end (size), limits (readLimits)
    {
    }

    size_t remaining() const { return end - position; }
    bool atEnd() const { return position == end; }

    bool readByte (juce::uint8& result)
    {
        if (remaining() < 1)
            return false;

        result = bytes[position++];
        return true;
    }

    bool readRaw (void* dest, size_t numBytes)
    {
        if (remaining() < numBytes)
            return false;

        std::memcpy (dest, bytes + position, numBytes);
        position += numBytes;
        return true;
    }

    bool skip (size_t numBytes)
    {
        if (remaining() < numBytes)
            return false;

        position += numBytes;
        return true;
    }

    /** The framework's compressed int: a byte with the length (1..4) and the sign, then the value. */
    bool readCompressedInt (int& result)
    {
        juce::uint8 sizeByte = 0;

        if (! readByte (sizeByte))
            return false;

        // The low seven bits hold the length and the top bit the sign: the bytes 01 05 give 5, and
        // 81 05 give -5. A length of 0 reads no further bytes and gives 0.
        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4)
            return false;

        // Zero-filled because littleEndianInt takes all four bytes, while a short value fills only
        // the first ones.
        char raw[4] = {};

        if (! readRaw (raw, (size_t) numBytes))
            return false;

        const auto magnitude = juce::ByteOrder::littleEndianInt (raw);

        // Keeps the conversion to int and the negation below from overflowing. It also means that
        // the lowest int, whose magnitude is one above the maximum, is refused.
        if (magnitude > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
        return true;
    }

    /** A count that must be non-negative and cannot exceed the bytes left. */
    bool readCount (int& result)
    {
        // Checked before the caller loops, so a damaged count costs nothing: 1000 elements
        // announced with 20 bytes left fails here.
        return readCompressedInt (result) && result >= 0 && (size_t) result <= remaining();
    }

    /** A zero-terminated UTF-8 string. */
    bool readString (juce::String& result)
    {
        const auto* start = bytes + position;
        // The search covers only the bytes left, so a string whose terminator is missing fails
        // instead of running past the buffer. An empty string is accepted here; readTree refuses
        // empty types and property names itself.
        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (start, 0, remaining()));

        if (terminator == nullptr)
            return false;

        const auto length = (size_t) (terminator - start);
        result = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) length);
        position += length + 1;
        return true;
    }

    bool readVar (juce::var& result, int depth)
    {
        int numBytes = 0;

        // The announced size counts the marker byte too. The int 7 is stored as 01 05 01 07 00 00
        // 00: size 5, marker 1, then a payload of four bytes.
        if (! readCompressedInt (numBytes) || numBytes < 0 || (size_t) numBytes > remaining())
            return false;

        if (numBytes == 0)
        {
            result = juce::var();
            return true;
        }

        const auto payloadStart = position;
        juce::uint8 marker = 0;
        // Cannot fail: numBytes is at least 1 here and no more than the bytes left.
        readByte (marker);
        const auto payloadSize = (size_t) numBytes - 1;

        switch (marker)
        {
            case varInt:
            {
                char raw[4];
                // Both checks are needed: payloadSize is what this value announced, while readRaw
                // only knows the end of the whole buffer.
                if (payloadSize < 4 || ! readRaw (raw, 4))
                    return false;
                result = (int) juce::ByteOrder::littleEndianInt (raw);
                break;
            }
            case varInt64:
            {
                char raw[8];
                if (payloadSize < 8 || ! readRaw (raw, 8))
                    return false;
                result = (juce::int64) juce::ByteOrder::littleEndianInt64 (raw);
                break;
            }
            case varDouble:
            {
                char raw[8];
                if (payloadSize < 8 || ! readRaw (raw, 8))
                    return false;
                const auto bits = juce::ByteOrder::littleEndianInt64 (raw);
                double value = 0.0;
                std::memcpy (&value, &bits, sizeof (value));
                result = value;
                break;
            }
            case varBoolTrue: result = true; break;
            case varBoolFalse: result = false; break;
            case varString:
            {
                // The writer stores the text and its terminating zero; the terminator is optional here.
                const auto* text = reinterpret_cast<const char*> (bytes + position);
                const auto* terminator = static_cast<const char*> (std::memchr (text, 0, payloadSize));
                const auto length = terminator != nullptr ? (size_t) (terminator - text) : payloadSize;
                result = juce::String::fromUTF8 (text, (int) length);
                // Moves by the whole payload, not by the text's length, so the terminator and
                // anything after it are passed as well.
                position += payloadSize;
                break;
            }
            case varBinary:
            {
                result = juce::MemoryBlock (bytes + position, payloadSize);
                position += payloadSize;
                break;
            }
            case varArray:
            {
                // Arrays can nest within arrays, and each level is a recursive call. The depth
                // goes on from the tree that holds the property, so trees and arrays share one
                // limit on the stack used.
                if (depth >= limits.maxDepth)
                    return false;

                int numElements = 0;
                if (! readCount (numElements))
                    return false;

                juce::Array<juce::var> elements;
                for (int i = 0; i < numElements; ++i)
                {
                    juce::var element;
                    if (! readVar (element, depth + 1))
                        return false;
                    elements.add (std::move (element));
                }
                result = std::move (elements);
                break;
            }
            case varUndefined:
            default:
                // An unknown marker is treated like varUndefined: the value becomes void and its
                // payload is skipped, so the properties after it can still be read.
                result = juce::var();
                position = payloadStart + 1;
                if (! skip (payloadSize))
                    return false;
                break;
        }

        // The announced size covers the marker and the payload; skip what the payload did not use.
        const auto consumed = position - payloadStart;
        // Array elements are checked against the whole buffer, not against this array's announced
        // size, so together they can run past it. Without this test the subtraction below would
        // wrap around to a huge size.
        if (consumed > (size_t) numBytes)
            return false;
        return skip ((size_t) numBytes - consumed);
    }

    bool readTree (juce::ValueTree& result, int depth)
    {
        // The root is at depth 0, so a maxDepth of 1 allows a root without children.
        if (depth >= limits.maxDepth)
            return false;

        juce::String type;
        if (! readString (type) || type.isEmpty())
            return false;

        // The order is fixed by the format: type, property count, name and value pairs, child
        // count, then the children, each in this same layout.
        juce::ValueTree tree (type);
        int numProperties = 0;

        if (! readCount (numProperties) || numProperties > limits.maxProperties)
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            juce::String name;
            juce::var value;

            if (! readString (name) || name.isEmpty() || ! readVar (value, depth))
                return false;

            // When a name occurs twice, the later value replaces the earlier one.
            tree.setProperty (name, value, nullptr);
        }

        int numChildren = 0;
        if (! readCount (numChildren) || numChildren > limits.maxChildren)
            return false;

        for (int i = 0; i < numChildren; ++i)
        {
            juce::ValueTree child;
            if (! readTree (child, depth + 1))
                return false;
            tree.appendChild (child, nullptr);
        }

        // Assigned only once the whole subtree has been read, so a failure never hands a partly
        // filled tree to the caller.
        result = tree;
        return true;
    }

private:
    const juce::uint8* bytes;
    size_t end;
    // Never passes `end`, because each step forward is checked first; remaining() relies on this,
    // as its unsigned subtraction would wrap otherwise.
    size_t position = 0;
    // Held by reference, so the limits must outlive the reader.
    const ValueTreeReadLimits& limits;
};
} // namespace

juce::ValueTree readValueTreeSafely (const void* data, size_t numBytes)
{
    return readValueTreeSafely (data, numBytes, ValueTreeReadLimits {});
}

juce::ValueTree readValueTreeSafely (const void* data, size_t numBytes, const ValueTreeReadLimits& limits)
{
    if (data == nullptr || numBytes == 0 || numBytes > limits.maxBytes)
        return {};

    BoundedReader reader (data, numBytes, limits);
    juce::ValueTree tree;

    if (! reader.readTree (tree, 0))
        return {};

    return tree;
}

juce::ValueTree loadCompressedValueTree (const juce::File& file)
{
    return loadCompressedValueTree (file, ValueTreeReadLimits {});
}

juce::ValueTree loadCompressedValueTree (const juce::File& file, const ValueTreeReadLimits& limits)
{
    // The reason for a failure is dropped here; callers that want to show it use
    // readCompressedValueTree.
    return readCompressedValueTree (file, limits).tree;
}

ValueTreeFileReadResult readCompressedValueTree (const juce::File& file, const ValueTreeReadLimits& limits)
{
    ValueTreeFileReadResult result;

    // Compression only ever shrinks these files, so the content's limit bounds the file too.
    const auto content = readRegularFile (file, limits.maxBytes);

    if (! content.wasRead())
    {
        result.error = content.error;
        return result;
    }

    if (content.data.isEmpty())
    {
        result.error = "it is empty";
        return result;
    }

    // Neither stream copies or owns its source (both flags are false), so `content` has to stay
    // alive and unchanged until the loop below is done.
    juce::MemoryInputStream fileStream (content.data, false);
    juce::GZIPDecompressorInputStream zlibStream (&fileStream, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock decompressed;
    char chunk[16384];

    for (;;)
    {
        // The end of the data and a decompression error both end the loop here. A tree cut short
        // by an error is then caught by readValueTreeSafely, which runs out of bytes.
        const auto numRead = zlibStream.read (chunk, (int) sizeof (chunk));

        if (numRead <= 0)
            break;

        // Tested before appending, so a small file that expands enormously stops at the limit.
        // With a limit of 1000000 bytes, 61 full chunks (999424 bytes) fit and a 62nd full one is
        // refused.
        if (decompressed.getSize() + (size_t) numRead > limits.maxBytes)
        {
            result.error = "its content is larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) limits.maxBytes);
            return result;
        }

        decompressed.append (chunk, (size_t) numRead);
    }

    result.tree = readValueTreeSafely (decompressed.getData(), decompressed.getSize(), limits);

    if (! result.tree.isValid())
        result.error = "its content is damaged or of another kind";

    return result;
}

juce::Result saveCompressedValueTree (const juce::ValueTree& tree, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return juce::Result::fail ("No file name given");

    if (file.isDirectory())
        return juce::Result::fail ("A folder is in the place of " + file.getFullPathName());

    // A complete new file replaces the old one in one step; what a kill leaves half written is a
    // temporary file that the next start removes.
    juce::String reason;
    const auto written = writeFileSafely (file,
                                          [&tree] (juce::OutputStream& fileStream)
                                          {
                                              juce::GZIPCompressorOutputStream zlibStream (fileStream);
                                              tree.writeToStream (zlibStream);
                                              // Flushing this stream finishes the zlib data, so it
                                              // comes after the whole tree is written and before
                                              // the callback reports success.
                                              zlibStream.flush();
                                              return true;
                                          },
                                          &reason);

    return written ? juce::Result::ok() : juce::Result::fail ("Cannot write " + file.getFullPathName() + ": " + reason);
}

} // namespace halvane
