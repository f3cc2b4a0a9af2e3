#include "HV_Shared_Lib/gui/SafePngReader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace halvane
{
namespace
{
constexpr std::array<std::uint8_t, 8> pngFileSignature{137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint32_t longestPngChunk = 0x7fffffffu; // the format's own limit
constexpr std::size_t pngChunkFrameBytes = 12;         // length, type and CRC around the data

std::uint32_t pngBigEndian32 (const std::uint8_t* bytes)
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8) | std::uint32_t (bytes[3]);
}

bool isPngChunkLetter (std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct PngHeaderFields
{
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

int pngChannelsOf (int colourType)
{
    switch (colourType)
    {
        case 0: return 1; // grey
        case 2: return 3; // RGB
        case 3: return 1; // palette index
        case 4: return 2; // grey and alpha
        case 6: return 4; // RGBA
        default: return 0;
    }
}

bool isValidPngDepth (int colourType, int depth)
{
    switch (colourType)
    {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

juce::Result checkPngHeader (const std::uint8_t* data, std::uint32_t length, PngHeaderFields& header)
{
    if (length != 13)
        return juce::Result::fail ("its header has the wrong length");

    header.width = pngBigEndian32 (data);
    header.height = pngBigEndian32 (data + 4);
    header.bitDepth = data[8];
    header.colourType = data[9];
    header.interlace = data[12];

    if (header.width == 0 || header.height == 0 || header.width > SafePngReader::maxSide || header.height > SafePngReader::maxSide
        || std::uint64_t (header.width) * header.height > SafePngReader::maxPixels)
        return juce::Result::fail ("its size " + juce::String (header.width) + " x " + juce::String (header.height) + " is out of bounds");

    if (! isValidPngDepth (header.colourType, header.bitDepth) || data[10] != 0 || data[11] != 0 || header.interlace > 1)
        return juce::Result::fail ("its header is not valid");

    return juce::Result::ok();
}

struct PngDataSpan
{
    const std::uint8_t* data;
    std::size_t size;
};

/** Rows of the image data: one run for a plain image, one per non-empty Adam7 pass otherwise. */
struct PngRowRun
{
    std::uint64_t rows = 0, bytesPerRow = 0;
};

std::vector<PngRowRun> pngRowRunsOf (const PngHeaderFields& header)
{
    const auto bitsPerPixel = std::uint64_t (pngChannelsOf (header.colourType) * header.bitDepth);
    const auto bytesFor = [&] (std::uint64_t pixels) { return (pixels * bitsPerPixel + 7) / 8; };

    if (header.interlace == 0)
        return {{header.height, bytesFor (header.width)}};

    constexpr int firstColumn[] = {0, 4, 0, 2, 0, 1, 0}, columnStep[] = {8, 8, 4, 4, 2, 2, 1};
    constexpr int firstRow[] = {0, 0, 4, 0, 2, 0, 1}, rowStep[] = {8, 8, 8, 4, 4, 2, 2};
    const auto countOf = [] (std::uint64_t total, int first, int step)
    { return total > std::uint64_t (first) ? (total - std::uint64_t (first) + std::uint64_t (step) - 1) / std::uint64_t (step) : 0; };

    std::vector<PngRowRun> runs;

    for (int pass = 0; pass < 7; ++pass)
    {
        const auto columns = countOf (header.width, firstColumn[pass], columnStep[pass]);
        const auto rows = countOf (header.height, firstRow[pass], rowStep[pass]);

        if (columns > 0 && rows > 0)
            runs.push_back ({rows, bytesFor (columns)});
    }
    return runs;
}

/** Follows the inflated image data row by row: every row starts with a filter type of 0 to 4, and
    the data holds exactly the rows the header promises. */
class PngRowWalker
{
public:
    explicit PngRowWalker (std::vector<PngRowRun> rowRuns) : runs (std::move (rowRuns)), rowsLeft (runs.front().rows) {}

    juce::Result take (const std::uint8_t* bytes, std::size_t count)
    {
        std::size_t i = 0;

        while (i < count)
        {
            if (run == runs.size())
                return juce::Result::fail ("it holds more image data than its size needs");

            if (! inRow)
            {
                if (bytes[i] > 4)
                    return juce::Result::fail ("a row has the unknown filter type " + juce::String (bytes[i]));

                ++i;
                bytesLeftInRow = runs[run].bytesPerRow;
                inRow = true;
            }
            else
            {
                const auto skipped = std::min<std::uint64_t> (bytesLeftInRow, count - i);
                i += static_cast<std::size_t> (skipped);
                bytesLeftInRow -= skipped;
            }

            if (inRow && bytesLeftInRow == 0)
            {
                inRow = false;

                if (--rowsLeft == 0 && ++run < runs.size())
                    rowsLeft = runs[run].rows;
            }
        }
        return juce::Result::ok();
    }

    bool isComplete() const noexcept { return run == runs.size(); }

private:
    std::vector<PngRowRun> runs;
    std::size_t run = 0;
    std::uint64_t rowsLeft = 0, bytesLeftInRow = 0;
    bool inRow = false;
};

juce::Result checkPngImageData (const std::vector<PngDataSpan>& imageData, const PngHeaderFields& header)
{
    z_stream stream{};

    if (inflateInit (&stream) != Z_OK)
        return juce::Result::fail ("its image data cannot be inflated");

    PngRowWalker rows (pngRowRunsOf (header));
    std::array<std::uint8_t, 32768> inflated;
    auto result = juce::Result::ok();
    bool ended = false;

    for (const auto& span : imageData)
    {
        stream.next_in = const_cast<Bytef*> (span.data);
        stream.avail_in = static_cast<uInt> (span.size);

        while (stream.avail_in > 0 && ! ended && result.wasOk())
        {
            stream.next_out = inflated.data();
            stream.avail_out = static_cast<uInt> (inflated.size());
            const auto status = inflate (&stream, Z_NO_FLUSH);
            const auto produced = inflated.size() - stream.avail_out;

            if (status != Z_OK && status != Z_STREAM_END)
                result = juce::Result::fail ("its image data is damaged (" + juce::String (stream.msg != nullptr ? stream.msg : "inflate failed") + ")");
            else
                result = rows.take (inflated.data(), produced);

            ended = status == Z_STREAM_END;
        }

        if (ended || result.failed())
            break;
    }

    // Input used up with output still pending: drain it (the walker stops a stream that never ends).
    while (! ended && result.wasOk() && stream.avail_in == 0)
    {
        stream.next_out = inflated.data();
        stream.avail_out = static_cast<uInt> (inflated.size());
        const auto status = inflate (&stream, Z_SYNC_FLUSH);
        const auto produced = inflated.size() - stream.avail_out;

        if (status == Z_STREAM_END || status == Z_OK)
            result = rows.take (inflated.data(), produced);
        ended = status == Z_STREAM_END;

        if (produced == 0)
            break;
    }

    inflateEnd (&stream);

    if (result.failed())
        return result;
    if (! ended)
        return juce::Result::fail ("its image data is cut short");
    if (! rows.isComplete())
        return juce::Result::fail ("it holds less image data than its size needs");
    return juce::Result::ok();
}

//==============================================================================
// Decoding with libpng. Its errors jump back to the setjmp of the function that called into it, so
// those functions hold nothing that needs destroying; everything else lives in their callers.

struct PngMemoryReader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void readPngFromMemory (png_structp png, png_bytep destination, png_size_t length)
{
    auto* reader = static_cast<PngMemoryReader*> (png_get_io_ptr (png));

    if (length > reader->size - reader->position)
        png_error (png, "the image ends early");

    std::memcpy (destination, reader->data + reader->position, length);
    reader->position += length;
}

struct PngErrorText
{
    char text[160] = {};
};

[[noreturn]] void onPngError (png_structp png, png_const_charp message)
{
    if (auto* error = static_cast<PngErrorText*> (png_get_error_ptr (png)))
        std::snprintf (error->text, sizeof (error->text), "%s", message != nullptr ? message : "");

    png_longjmp (png, 1);
}

void ignorePngWarning (png_structp, png_const_charp) {}

/** Reads the header and sets the framework loader's conversions: 8-bit RGBA rows. */
bool readPngInfo (png_structp png, png_infop info, bool& hasAlpha, png_size_t& rowBytes)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    // Asked before the conversions are applied: expanding the transparency chunk clears it.
    png_bytep transparency = nullptr;
    int transparentEntries = 0;
    png_color_16p transparentColour = nullptr;
    png_get_tRNS (png, info, &transparency, &transparentEntries, &transparentColour);
    hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentEntries != 0;

    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    rowBytes = png_get_rowbytes (png, info);
    return true;
}

bool readPngRows (png_structp png, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_image (png, rows);
    png_read_end (png, nullptr);
    return true;
}

/** As the framework's loader builds its image from 8-bit RGBA rows. */
juce::Image imageFromPngRows (bool hasAlpha, int width, int height, const std::vector<png_bytep>& rows)
{
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, hasAlpha);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    hasAlpha = image.hasAlphaChannel();

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = rows[static_cast<std::size_t> (y)];
        auto* destination = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x, source += 4, destination += pixels.pixelStride)
        {
            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (destination);
                pixel->setARGB (source[3], source[0], source[1], source[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (destination)->setARGB (0, source[0], source[1], source[2]);
            }
        }
    }
    return image;
}

struct PngReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngReadStructs()
    {
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }
};
} // namespace

juce::Result SafePngReader::check (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    if (bytes == nullptr || size < pngFileSignature.size() || ! std::equal (pngFileSignature.begin(), pngFileSignature.end(), bytes))
        return juce::Result::fail ("it is not a PNG image");

    PngHeaderFields header;
    std::vector<PngDataSpan> imageData;
    bool seenHeader = false, seenPalette = false, imageDataEnded = false;
    std::size_t position = pngFileSignature.size();

    while (true)
    {
        if (size - position < pngChunkFrameBytes)
            return juce::Result::fail ("it is cut short");

        const auto length = pngBigEndian32 (bytes + position);
        const auto* type = bytes + position + 4;
        const auto* content = type + 4;

        if (length > longestPngChunk || length > size - position - pngChunkFrameBytes)
            return juce::Result::fail ("a chunk runs past its end");

        if (! std::all_of (type, type + 4, isPngChunkLetter))
            return juce::Result::fail ("a chunk has no valid type");

        const auto storedCrc = pngBigEndian32 (content + length);
        if (crc32 (crc32 (0L, Z_NULL, 0), type, static_cast<uInt> (length + 4)) != storedCrc)
            return juce::Result::fail ("a chunk's checksum is wrong");

        const juce::String name (reinterpret_cast<const char*> (type), 4);
        const bool isImageData = name == "IDAT";

        if (! seenHeader && name != "IHDR")
            return juce::Result::fail ("it does not start with its header");

        if (! imageData.empty() && ! isImageData)
            imageDataEnded = true;

        if (name == "IHDR")
        {
            if (seenHeader)
                return juce::Result::fail ("it has two headers");
            if (auto result = checkPngHeader (content, length, header); result.failed())
                return result;
            seenHeader = true;
        }
        else if (name == "PLTE")
        {
            if (seenPalette || ! imageData.empty() || length == 0 || length % 3 != 0 || length > 3 * 256)
                return juce::Result::fail ("its palette is not valid");
            seenPalette = true;
        }
        else if (isImageData)
        {
            if (imageDataEnded)
                return juce::Result::fail ("its image data is split");
            imageData.push_back ({content, length});
        }
        else if (name == "IEND")
        {
            if (length != 0)
                return juce::Result::fail ("its end chunk is not valid");
            break;
        }
        else if ((type[0] & 0x20) == 0)
        {
            return juce::Result::fail ("it has the unknown critical chunk " + name);
        }

        position += pngChunkFrameBytes + length;
    }

    if (imageData.empty())
        return juce::Result::fail ("it has no image data");
    if (header.colourType == 3 && ! seenPalette)
        return juce::Result::fail ("it has no palette");

    return checkPngImageData (imageData, header);
}

juce::Image SafePngReader::decode (const void* data, std::size_t size, juce::String* problem)
{
    const auto fail = [problem] (const juce::String& reason)
    {
        if (problem != nullptr)
            *problem = reason;
        return juce::Image();
    };

    if (const auto result = check (data, size); result.failed())
        return fail (result.getErrorMessage());

    PngErrorText error;
    PngReadStructs structs;
    structs.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &error, onPngError, ignorePngWarning);

    if (structs.png == nullptr || (structs.info = png_create_info_struct (structs.png)) == nullptr)
        return fail ("the decoder cannot start");

    png_set_user_limits (structs.png, maxSide, maxSide);
    PngMemoryReader reader{static_cast<const std::uint8_t*> (data), size, 0};
    png_set_read_fn (structs.png, &reader, readPngFromMemory);

    bool hasAlpha = false;
    png_size_t rowBytes = 0;

    if (! readPngInfo (structs.png, structs.info, hasAlpha, rowBytes))
        return fail ("it cannot be decoded (" + juce::String (error.text) + ")");

    const auto width = png_get_image_width (structs.png, structs.info);
    const auto height = png_get_image_height (structs.png, structs.info);

    // The conversions must give four bytes a pixel, or the rows below would be too short.
    if (width == 0 || height == 0 || rowBytes != png_size_t (width) * 4)
        return fail ("it cannot be decoded (unexpected row layout)");

    std::vector<png_byte> pixels (rowBytes * height);
    std::vector<png_bytep> rows (height);

    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + rowBytes * y;

    if (! readPngRows (structs.png, rows.data()))
        return fail ("it cannot be decoded (" + juce::String (error.text) + ")");

    return imageFromPngRows (hasAlpha, static_cast<int> (width), static_cast<int> (height), rows);
}

} // namespace halvane
