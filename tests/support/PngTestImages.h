/*
 * Builds small PNG files in memory and damages them in chosen ways. A file is split into chunks,
 * its image data is joined and inflated to filtered rows, one thing is changed, and the way back
 * deflates the rows and writes the chunks with new lengths and CRCs. Damage done to chunks or rows
 * therefore ends up behind correct checksums, while damage done to the finished bytes leaves the
 * stored CRCs as they were. Each damage takes a well-formed file and returns a new one, so one
 * source picture can serve them all.
 */
#pragma once

// Small PNG files built byte by byte, and the ways a damaged or hostile file differs from them: chunks
// with their CRCs set right again, so a test reaches the image data behind the checksums.

#include <juce_graphics/juce_graphics.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace osmira::testing
{
using Bytes = std::vector<std::uint8_t>;

// Length and CRC are not kept here: joinPng() works both out from these two fields, so a test can
// change either field freely.
struct PngChunk
{
    std::string type;
    Bytes data;
};

// Most significant byte first, as PNG stores its integers: 65536 is appended as 0, 1, 0, 0.
inline void appendBigEndian32 (Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back (static_cast<std::uint8_t> (value >> shift));
}

// Reads through at(), so a position too near the end throws instead of reading past the block.
inline std::uint32_t bigEndian32At (const Bytes& bytes, size_t at)
{
    return (std::uint32_t (bytes.at (at)) << 24) | (std::uint32_t (bytes.at (at + 1)) << 16) | (std::uint32_t (bytes.at (at + 2)) << 8)
           | std::uint32_t (bytes.at (at + 3));
}

inline const Bytes& pngSignatureBytes()
{
    static const Bytes signature{137, 80, 78, 71, 13, 10, 26, 10};
    return signature;
}

/** The chunks of a well-formed PNG. */
inline std::vector<PngChunk> splitPng (const Bytes& png)
{
    std::vector<PngChunk> chunks;

    // A chunk takes 12 bytes besides its data: 4 of length, 4 of type and 4 of CRC. The loop stops
    // when fewer than that remain. Neither the signature nor the stored CRCs are compared with
    // anything.
    for (size_t at = pngSignatureBytes().size(); at + 12 <= png.size();)
    {
        const auto length = bigEndian32At (png, at);
        const auto* start = png.data() + at + 8;
        chunks.push_back ({std::string (png.begin() + std::ptrdiff_t (at + 4), png.begin() + std::ptrdiff_t (at + 8)), Bytes (start, start + length)});
        at += 12 + length;
    }
    return chunks;
}

/** A PNG of these chunks, each with its right length and CRC. */
inline Bytes joinPng (const std::vector<PngChunk>& chunks)
{
    // A copy, since the chunks are appended to it and the shared signature must stay as it is.
    auto png = pngSignatureBytes();

    for (const auto& chunk : chunks)
    {
        appendBigEndian32 (png, static_cast<std::uint32_t> (chunk.data.size()));
        // The CRC covers the type and the data but not the length, so its start is noted after the
        // length is written.
        const auto typeAt = png.size();
        png.insert (png.end(), chunk.type.begin(), chunk.type.end());
        png.insert (png.end(), chunk.data.begin(), chunk.data.end());
        appendBigEndian32 (png, static_cast<std::uint32_t> (crc32 (0, png.data() + typeAt, static_cast<uInt> (png.size() - typeAt))));
    }
    return png;
}

inline Bytes deflateBytes (const Bytes& raw)
{
    // Serves twice: first the largest size the packed data can need, then, overwritten by
    // compress2(), the size really used, to which the buffer is cut.
    auto bound = compressBound (static_cast<uLong> (raw.size()));
    Bytes packed (bound);
    compress2 (packed.data(), &bound, raw.data(), static_cast<uLong> (raw.size()), 6);
    packed.resize (bound);
    return packed;
}

inline Bytes inflateBytes (const Bytes& packed)
{
    Bytes raw;
    z_stream stream{};
    inflateInit (&stream);
    stream.next_in = const_cast<Bytef*> (packed.data());
    stream.avail_in = static_cast<uInt> (packed.size());
    std::array<std::uint8_t, 4096> buffer;

    // Inflates in pieces of up to 4096 bytes, as the unpacked size is not known beforehand. Any
    // status but Z_OK ends the loop, the normal end of the stream as well as an error, and what
    // was unpacked until then is returned.
    for (int status = Z_OK; status == Z_OK;)
    {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt> (buffer.size());
        status = inflate (&stream, Z_NO_FLUSH);
        raw.insert (raw.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    }
    inflateEnd (&stream);
    return raw;
}

/** All image data of a PNG in one piece. */
inline Bytes imageDataOf (const std::vector<PngChunk>& chunks)
{
    // IDAT chunks are slices of a single zlib stream, so they must be joined in file order before
    // they can be inflated.
    Bytes data;
    for (const auto& chunk : chunks)
        if (chunk.type == "IDAT")
            data.insert (data.end(), chunk.data.begin(), chunk.data.end());
    return data;
}

/** The chunks with their image data replaced by one IDAT chunk holding `data`. */
inline std::vector<PngChunk> withImageData (std::vector<PngChunk> chunks, const Bytes& data)
{
    std::vector<PngChunk> result;
    for (auto& chunk : chunks)
    {
        // The first IDAT of a run is replaced by the new data and the rest of the run is dropped,
        // which keeps the position among the other chunks. Chunks without any IDAT come back
        // unchanged.
        if (chunk.type != "IDAT")
            result.push_back (std::move (chunk));
        else if (result.empty() || result.back().type != "IDAT")
            result.push_back ({"IDAT", data});
    }
    return result;
}

// The 13 data bytes are width at 0, height at 4, bit depth at 8, colour type at 9, compression and
// filter method (both 0), and interlace at 12. The damages below change the header by these
// offsets. Values are not checked, so impossible headers can be made too.
inline PngChunk headerChunk (std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int interlace)
{
    PngChunk header{"IHDR", {}};
    appendBigEndian32 (header.data, width);
    appendBigEndian32 (header.data, height);
    header.data.insert (header.data.end(), {std::uint8_t (bitDepth), std::uint8_t (colourType), 0, 0, std::uint8_t (interlace)});
    return header;
}

/** A PNG from its header fields, chunks before the image data (palette, transparency) and the
    already filtered rows (each row: filter type, then its bytes). */
inline Bytes makePng (std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int interlace, const Bytes& filteredRows,
                      const std::vector<PngChunk>& extraChunks = {})
{
    std::vector<PngChunk> chunks{headerChunk (width, height, bitDepth, colourType, interlace)};
    // Palette and transparency have to come before the image data, hence their place between
    // header and IDAT.
    chunks.insert (chunks.end(), extraChunks.begin(), extraChunks.end());
    chunks.push_back ({"IDAT", deflateBytes (filteredRows)});
    chunks.push_back ({"IEND", {}});
    return joinPng (chunks);
}

/** Unfiltered rows of an 8-bit-per-sample image, plain or in the seven Adam7 passes. */
inline Bytes rowsOf (int width, int height, int bytesPerPixel, bool interlaced, const std::function<std::uint8_t (int x, int y, int sample)>& sample)
{
    Bytes rows;
    const auto addPass = [&] (int firstX, int stepX, int firstY, int stepY)
    {
        // A pass without pixels adds no rows at all, not even filter bytes. An image 4 wide, for
        // example, has nothing in the second pass, which starts at x = 4.
        if (firstX >= width || firstY >= height)
            return;
        for (int y = firstY; y < height; y += stepY)
        {
            // Each row starts with its filter type; 0 means the bytes are stored as they are.
            rows.push_back (0);
            for (int x = firstX; x < width; x += stepX)
                for (int s = 0; s < bytesPerPixel; ++s)
                    rows.push_back (sample (x, y, s));
        }
    };

    if (! interlaced)
        addPass (0, 1, 0, 1);
    else
        for (const auto& [fx, sx, fy, sy] : {std::array{0, 8, 0, 8}, std::array{4, 8, 0, 8}, std::array{0, 4, 4, 8}, std::array{2, 4, 0, 4},
                                             std::array{0, 2, 2, 4}, std::array{1, 2, 0, 2}, std::array{0, 1, 1, 2}})
            addPass (fx, sx, fy, sy);
    return rows;
}

/** A picture with some structure (gradients and a soft edge), as the framework's PNG writer stores it. */
inline Bytes frameworkPng (int width, int height, bool withAlpha, int variant = 0)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);

    // Red, green and blue wrap at 256, while alpha rises from 0 at the left edge to 255 at the
    // right: 0, 63, 127, 191, 255 for a width of 5. jmax avoids a division by zero when the width
    // is 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour (std::uint8_t ((x * 7 + variant * 31) & 0xff), std::uint8_t ((y * 5 + x) & 0xff),
                                            std::uint8_t ((x * y + variant) & 0xff), withAlpha ? std::uint8_t ((x * 255) / juce::jmax (1, width - 1)) : std::uint8_t (255)));

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    const auto* data = static_cast<const std::uint8_t*> (stream.getData());
    return {data, data + stream.getDataSize()};
}

/** One way a PNG can be damaged: what happened, and the damage done to a well-formed file. */
struct PngDamage
{
    const char* what;
    std::function<Bytes (const Bytes&)> apply;
};

/** Damage of every kind the image check must catch, most of it behind correct CRCs. */
inline std::vector<PngDamage> pngDamages()
{
    const auto rechunked = [] (const Bytes& png, const std::function<void (std::vector<PngChunk>&)>& change)
    {
        auto chunks = splitPng (png);
        change (chunks);
        return joinPng (chunks);
    };
    const auto rawRows = [] (const Bytes& png)
    {
        const auto chunks = splitPng (png);
        return inflateBytes (imageDataOf (chunks));
    };

    // The entries capture the two helpers above by value, because the list outlives this call.
    // Byte 33 is where the second chunk's length begins: 8 bytes of signature and 25 of IHDR come
    // before it. The last 12 bytes are the empty IEND chunk.
    return {
        {"empty", [] (const Bytes&) { return Bytes(); }},
        {"not a PNG", [] (const Bytes&) { const std::string text = "just some text, not a picture"; return Bytes (text.begin(), text.end()); }},
        {"cut in its image data", [] (const Bytes& png) { return Bytes (png.begin(), png.begin() + std::ptrdiff_t (png.size() / 2)); }},
        {"cut before its end chunk", [] (const Bytes& png) { return Bytes (png.begin(), png.end() - 12); }},
        {"a flipped byte (CRC wrong)", [] (Bytes png) { png[png.size() / 2] ^= 0x10; return png; }},
        {"a chunk length past the end", [] (Bytes png) { png[33 + 0] = 0x7f; return png; }},
        {"a row filter type of 9 (CRC right)",
         [=] (const Bytes& png)
         {
             auto rows = rawRows (png);
             // The first byte is the first row's filter type, and PNG defines only 0 to 4.
             rows[0] = 9;
             return joinPng (withImageData (splitPng (png), deflateBytes (rows)));
         }},
        {"a filter type of 5 in its last row (CRC right)",
         [=] (const Bytes& png)
         {
             auto rows = rawRows (png);
             const auto header = splitPng (png).front().data;
             const auto height = bigEndian32At (header, 4);
             // For rows of equal length, as without interlacing, this is the last row's filter
             // byte. A 4 x 3 RGB image has 3 rows of 13 bytes, 39 in all, so index 26.
             rows[rows.size() - rows.size() / height] = 5;
             return joinPng (withImageData (splitPng (png), deflateBytes (rows)));
         }},
        {"an unknown compression method (CRC right)",
         [=] (const Bytes& png)
         {
             auto data = imageDataOf (splitPng (png));
             // The low four bits of a zlib stream's first byte name the method: 8 is deflate, this
             // makes it 7.
             data[0] = 0x77;
             return joinPng (withImageData (splitPng (png), data));
         }},
        {"damaged compressed data (CRC right)",
         [=] (const Bytes& png)
         {
             auto data = imageDataOf (splitPng (png));
             // Skips the 2-byte zlib header and the 4-byte checksum at the end, so only the
             // compressed data between them is hit.
             for (size_t i = 2; i < data.size() - 4; i += 3)
                 data[i] ^= 0xa5;
             return joinPng (withImageData (splitPng (png), data));
         }},
        {"a wrong zlib checksum (CRC right)",
         [=] (const Bytes& png)
         {
             auto data = imageDataOf (splitPng (png));
             // The stream ends with the checksum of the unpacked bytes, so the rows still inflate
             // in full and only the final comparison fails.
             data.back() ^= 0x01;
             return joinPng (withImageData (splitPng (png), data));
         }},
        {"rows missing (CRC right)",
         [=] (const Bytes& png)
         {
             auto rows = rawRows (png);
             // The shortened rows are packed into a complete zlib stream, so only their count
             // contradicts the header. The cut may fall inside a row: 39 bytes become 19, one row
             // of 13 and 6 bytes of the next.
             rows.resize (rows.size() / 2);
             return joinPng (withImageData (splitPng (png), deflateBytes (rows)));
         }},
        {"rows too many (CRC right)",
         [=] (const Bytes& png)
         {
             auto rows = rawRows (png);
             // A vector must not be given its own range to insert, as growing it would invalidate
             // the iterators, hence the copy.
             const auto copy = rows;
             rows.insert (rows.end(), copy.begin(), copy.end());
             return joinPng (withImageData (splitPng (png), deflateBytes (rows)));
         }},
        {"a huge size in its header (CRC right)",
         [=] (const Bytes& png)
         {
             return rechunked (png, [] (auto& chunks)
                               {
                                   // Only width and height change; the image data stays that of
                                   // the small picture.
                                   auto& header = chunks.front().data;
                                   for (int i = 0; i < 8; ++i)
                                       header[size_t (i)] = i % 4 == 1 ? 0x01 : 0x00; // 65536 x 65536
                               });
         }},
        {"a width of zero (CRC right)",
         [=] (const Bytes& png) { return rechunked (png, [] (auto& chunks) { std::fill_n (chunks.front().data.begin(), 4, std::uint8_t (0)); }); }},
        {"an impossible bit depth (CRC right)", [=] (const Bytes& png) { return rechunked (png, [] (auto& chunks) { chunks.front().data[8] = 3; }); }},
        {"no image data (CRC right)",
         [=] (const Bytes& png)
         { return rechunked (png, [] (auto& chunks) { std::erase_if (chunks, [] (const PngChunk& c) { return c.type == "IDAT"; }); }); }},
        {"no header (CRC right)", [=] (const Bytes& png) { return rechunked (png, [] (auto& chunks) { chunks.erase (chunks.begin()); }); }},
        {"an unknown critical chunk (CRC right)",
         [=] (const Bytes& png) { return rechunked (png, [] (auto& chunks) { chunks.insert (chunks.begin() + 1, PngChunk{"QXRT", {1, 2, 3}}); }); }},
    };
}
} // namespace osmira::testing
