/*
 * Validates PNG data and turns it into JUCE images at full or half size. The functions that take
 * PNG data first walk its chunks, which fills the header fields and collects pieces of compressed
 * image data that point into the caller's buffer. check() then inflates those pieces and counts
 * their rows, while decoding hands the whole buffer to libpng and runs the same count only to word
 * a failure. Plain pictures stream row by row into the image or the half-size writer; interlaced
 * ones are first held whole.
 */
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

// The bytes 0, 0, 1, 44 give 300. Each byte is widened before its shift, since a byte of 128 or
// more shifted by 24 would not fit a signed int.
std::uint32_t pngBigEndian32 (const std::uint8_t* bytes)
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8) | std::uint32_t (bytes[3]);
}

bool isPngChunkLetter (std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// checkPngHeader() fills these before it tests them, so they may be relied on only after it
// returned ok.
struct PngHeaderFields
{
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

// Gives 0 for an unknown colour type. isValidPngDepth() refuses those types first, so the row
// sizes are never computed from 0 channels.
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

// Which depths go with which colour type. Palette pixels stop at 8 bits because they are indices
// into at most 256 entries.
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
    // Must come first: the reads below reach data[12].
    if (length != 13)
        return juce::Result::fail ("its header has the wrong length");

    header.width = pngBigEndian32 (data);
    header.height = pngBigEndian32 (data + 4);
    header.bitDepth = data[8];
    header.colourType = data[9];
    header.interlace = data[12];

    // The product is taken in 64 bits, so two large 32-bit sides cannot wrap round to a small
    // number and slip under maxPixels.
    if (header.width == 0 || header.height == 0 || header.width > SafePngReader::maxSide || header.height > SafePngReader::maxSide
        || std::uint64_t (header.width) * header.height > SafePngReader::maxPixels)
        return juce::Result::fail ("its size " + juce::String (header.width) + " x " + juce::String (header.height) + " is out of bounds");

    // Bytes 10 and 11 are the compression and filter methods, for which the format defines only 0.
    // Interlace is 0 for none or 1 for Adam7.
    if (! isValidPngDepth (header.colourType, header.bitDepth) || data[10] != 0 || data[11] != 0 || header.interlace > 1)
        return juce::Result::fail ("its header is not valid");

    return juce::Result::ok();
}

// A view into the caller's buffer. It owns nothing, so the buffer must stay in place while the
// spans are used.
struct PngDataSpan
{
    const std::uint8_t* data;
    std::size_t size;
};

/** Rows of the image data: one run for a plain image, one per non-empty Adam7 pass otherwise. */
struct PngRowRun
{
    // bytesPerRow leaves out the filter byte that precedes each row; the walker takes that byte
    // separately.
    std::uint64_t rows = 0, bytesPerRow = 0;
};

std::vector<PngRowRun> pngRowRunsOf (const PngHeaderFields& header)
{
    const auto bitsPerPixel = std::uint64_t (pngChannelsOf (header.colourType) * header.bitDepth);
    // Rows are padded to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes.
    const auto bytesFor = [&] (std::uint64_t pixels) { return (pixels * bitsPerPixel + 7) / 8; };

    if (header.interlace == 0)
        return {{header.height, bytesFor (header.width)}};

    constexpr int firstColumn[] = {0, 4, 0, 2, 0, 1, 0}, columnStep[] = {8, 8, 4, 4, 2, 2, 1};
    constexpr int firstRow[] = {0, 0, 4, 0, 2, 0, 1}, rowStep[] = {8, 8, 8, 4, 4, 2, 2};
    // Counts the columns or rows a pass touches. For a total of 5, first 4 and step 8 it is (5 - 4
    // + 7) / 8 = 1; for a total of 4 it is 0. The comparison keeps the unsigned subtraction from
    // wrapping.
    const auto countOf = [] (std::uint64_t total, int first, int step)
    { return total > std::uint64_t (first) ? (total - std::uint64_t (first) + std::uint64_t (step) - 1) / std::uint64_t (step) : 0; };

    std::vector<PngRowRun> runs;

    for (int pass = 0; pass < 7; ++pass)
    {
        const auto columns = countOf (header.width, firstColumn[pass], columnStep[pass]);
        const auto rows = countOf (header.height, firstRow[pass], rowStep[pass]);

        // A pass without pixels has no bytes in the stream, not even filter bytes. Listing it
        // would make the walker wait for rows that never come.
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
    // Needs at least one run. The header check refuses a zero side, and the first Adam7 pass
    // starts at column 0 and row 0, so there is one for any accepted size. `runs` must stay
    // declared before `rowsLeft`, which is initialised from it.
    explicit PngRowWalker (std::vector<PngRowRun> rowRuns) : runs (std::move (rowRuns)), rowsLeft (runs.front().rows) {}

    // The position is kept between calls, so a row may be split anywhere across the inflated
    // buffers, even right after its filter byte.
    juce::Result take (const std::uint8_t* bytes, std::size_t count)
    {
        std::size_t i = 0;

        while (i < count)
        {
            // Tested only while bytes remain: a stream that stops exactly at the last row passes,
            // and one more byte fails.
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
                // Skips to the end of the row or of the buffer, whichever comes first. The result
                // is at most count - i, so the cast back to size_t loses nothing.
                const auto skipped = std::min<std::uint64_t> (bytesLeftInRow, count - i);
                i += static_cast<std::size_t> (skipped);
                bytesLeftInRow -= skipped;
            }

            if (inRow && bytesLeftInRow == 0)
            {
                inRow = false;

                // `run` advances only when the current run has no rows left, and the next run is
                // read only if it exists. After the last row `run` equals runs.size(), which is
                // what isComplete() tests.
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

// Inflates into one fixed 32 KB buffer that is overwritten each time, so memory use does not grow
// with the picture.
juce::Result checkPngImageData (const std::vector<PngDataSpan>& imageData, const PngHeaderFields& header)
{
    // Zeroed, so zlib uses its default allocator and starts with no input.
    z_stream stream{};

    if (inflateInit (&stream) != Z_OK)
        return juce::Result::fail ("its image data cannot be inflated");

    PngRowWalker rows (pngRowRunsOf (header));
    std::array<std::uint8_t, 32768> inflated;
    // From here on a failure is kept in `result` and ends the loops instead of returning, so
    // inflateEnd() is reached and frees zlib's state.
    auto result = juce::Result::ok();
    bool ended = false;

    // The pieces form one zlib stream: its state carries over from span to span, and a boundary
    // may fall in the middle of a row or a code.
    for (const auto& span : imageData)
    {
        // zlib's input pointer is not const by default, but inflate() only reads through it.
        stream.next_in = const_cast<Bytef*> (span.data);
        stream.avail_in = static_cast<uInt> (span.size);

        while (stream.avail_in > 0 && ! ended && result.wasOk())
        {
            stream.next_out = inflated.data();
            stream.avail_out = static_cast<uInt> (inflated.size());
            const auto status = inflate (&stream, Z_NO_FLUSH);
            const auto produced = inflated.size() - stream.avail_out;

            // Any other status counts as damage, including Z_NEED_DICT, a request for a preset
            // dictionary.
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

        // Z_BUF_ERROR only says that no progress was possible. It is not reported as damage: with
        // nothing produced the loop ends, and the stream is called cut short below.
        if (status == Z_STREAM_END || status == Z_OK)
            result = rows.take (inflated.data(), produced);
        ended = status == Z_STREAM_END;

        // Without this break a stream cut off before its end would loop here for ever, since there
        // is no more input to give.
        if (produced == 0)
            break;
    }

    inflateEnd (&stream);

    if (result.failed())
        return result;
    // Tested before the row count, because a cut stream usually lacks rows too and this is the
    // more exact reason.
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

// libpng's read callback. `position` never passes `size`, so the subtraction cannot wrap, whereas
// adding `length` to the position could. png_error() does not return, so a read that is too long
// never reaches the copy.
void readPngFromMemory (png_structp png, png_bytep destination, png_size_t length)
{
    auto* reader = static_cast<PngMemoryReader*> (png_get_io_ptr (png));

    if (length > reader->size - reader->position)
        png_error (png, "the image ends early");

    std::memcpy (destination, reader->data + reader->position, length);
    reader->position += length;
}

// A fixed array, because the error handler leaves by a jump and must not hold an allocated string.
// Longer messages are cut to 159 characters and the terminator.
struct PngErrorText
{
    char text[160] = {};
};

[[noreturn]] void onPngError (png_structp png, png_const_charp message)
{
    if (auto* error = static_cast<PngErrorText*> (png_get_error_ptr (png)))
        std::snprintf (error->text, sizeof (error->text), "%s", message != nullptr ? message : "");

    // libpng does not allow its error handler to return. The value 1 makes the waiting setjmp()
    // give non-zero, so the reading function returns false.
    png_longjmp (png, 1);
}

// Passing no handler would let libpng print its warnings to stderr.
void ignorePngWarning (png_structp, png_const_charp) {}

/** Reads the header and sets the framework loader's conversions: 8-bit RGBA rows. */
bool readPngInfo (png_structp png, png_infop info, bool& hasAlpha, png_size_t& rowBytes)
{
    // Each function that calls into libpng sets its own jump target: one set by a function that
    // has since returned must not be jumped to.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

    // Together these bring every colour type to 8-bit RGB or RGBA: 16-bit samples lose their low
    // byte, palettes become colours, small grey depths are widened, a transparency chunk becomes
    // alpha, and grey is copied to three channels.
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
    // The entry count stays 0 without a transparency chunk. A picture with neither that chunk nor
    // an alpha channel therefore ends up as an RGB image.
    hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentEntries != 0;

    // Pixels without alpha get 255 after the blue byte, so each row has four bytes a pixel
    // whatever the source format.
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    // The row size reflects the conversions only after this call; asked for earlier, it would
    // describe the rows as stored in the file.
    png_read_update_info (png, info);
    rowBytes = png_get_rowbytes (png, info);
    return true;
}

bool readPngRows (png_structp png, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    // With interlace handling on, this runs all the passes over the same rows, so every row
    // pointer must stay valid until it returns. Reading on to the end chunk lets a fault after the
    // last row fail the decode too.
    png_read_image (png, rows);
    png_read_end (png, nullptr);
    return true;
}

/** Reads a plain (not interlaced) image one row at a time into `row`, handing each to `sink`; the
    whole picture is never held as rows. The sink belongs to the caller: nothing here needs destroying
    when libpng jumps back. */
template <typename RowSink>
bool readPngRowsOneByOne (png_structp png, png_bytep row, png_uint_32 height, RowSink& sink)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (png_uint_32 y = 0; y < height; ++y)
    {
        // `row` is overwritten on the next turn, so the sink has to use or copy it before it
        // returns.
        png_read_row (png, row, nullptr);
        sink (static_cast<int> (y), row);
    }
    png_read_end (png, nullptr);
    return true;
}

/** One 8-bit RGBA row as the framework's loader stores it: premultiplied ARGB, or RGB. */
void storePngRow (const png_byte* source, int width, bool hasAlpha, std::uint8_t* destination, int pixelStride)
{
    // Source pixels are R, G, B, A in memory, while setARGB() takes alpha first. The stride comes
    // from the image, since its bytes per pixel depend on format and platform.
    for (int x = 0; x < width; ++x, source += 4, destination += pixelStride)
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

/** Writes a picture at half its width and height from its rows, each pixel the mean of the (up to)
    2 x 2 premultiplied pixels it covers, so edges stay as soft as the renderer would draw them. */
class HalfSizeWriter
{
public:
    // The target must be (sourceWidth + 1) / 2 wide, or the sums would be too short. The source
    // width is kept as well, since the target's width alone does not tell whether the last column
    // covers one pixel or two.
    HalfSizeWriter (juce::Image& target, int sourceWidth)
        : pixels (target, juce::Image::BitmapData::writeOnly), width (sourceWidth), sums (static_cast<std::size_t> (target.getWidth()) * 4)
    {
    }

    /** The next source row as 8-bit RGBA, premultiplied here as the framework's loader does it. */
    void addRgba (const std::uint8_t* row)
    {
        auto* sum = sums.data();

        for (int x = 0; x < width; ++x, row += 4)
        {
            const std::uint32_t alpha = row[3];
            // Source columns 0 and 1 add to target pixel 0, columns 2 and 3 to pixel 1. Each
            // target pixel has four sums in the order alpha, red, green, blue.
            auto* s = sum + (x >> 1) * 4;
            s[0] += alpha;

            // Opaque pixels need no scaling and clear ones add nothing. Otherwise a colour of 200
            // at alpha 128 adds (200 * 128 + 127) >> 8 = 100.
            if (alpha == 0xff)
            {
                s[1] += row[0];
                s[2] += row[1];
                s[3] += row[2];
            }
            else if (alpha != 0)
            {
                s[1] += (row[0] * alpha + 0x7f) >> 8;
                s[2] += (row[1] * alpha + 0x7f) >> 8;
                s[3] += (row[2] * alpha + 0x7f) >> 8;
            }
        }

        rowDone();
    }

    /** The next source row, premultiplied ARGB. */
    void add (const juce::PixelARGB* row)
    {
        auto* sum = sums.data();

        for (int x = 0; x < width; ++x)
        {
            auto* s = sum + (x >> 1) * 4;
            s[0] += row[x].getAlpha();
            s[1] += row[x].getRed();
            s[2] += row[x].getGreen();
            s[3] += row[x].getBlue();
        }

        rowDone();
    }

    /** Writes a last row left alone by an odd height. */
    void finish()
    {
        // Has to be called once after the last row. After an even number of rows nothing is
        // pending and it does nothing.
        if (rowsInSum > 0)
            flush();
    }

private:
    void rowDone()
    {
        if (++rowsInSum == 2)
            flush();
    }

    void flush()
    {
        // Each flush moves on one target row, so rows must come from top to bottom and number no
        // more than twice the target's height.
        auto* line = pixels.getLinePointer (targetRow++);
        const auto* sum = sums.data();
        const bool argb = pixels.pixelFormat == juce::Image::ARGB;

        for (int x = 0; x < pixels.width; ++x, line += pixels.pixelStride, sum += 4)
        {
            // Four pixels but at an odd right or bottom edge.
            const auto count = static_cast<std::uint32_t> (std::min (2, width - 2 * x) * rowsInSum);
            // Rounds to the nearest value: four pixels summing to 10 give (10 + 2) >> 2 = 3. At
            // the last column of a 5 pixel wide source only one column is covered, so two rows
            // give a count of 2, and a sum of 5 becomes (5 + 1) / 2 = 3.
            const auto mean = [sum, count] (int i)
            { return static_cast<juce::uint8> (count == 4 ? (sum[i] + 2) >> 2 : (sum[i] + count / 2) / count); };

            if (argb)
                reinterpret_cast<juce::PixelARGB*> (line)->setARGB (mean (0), mean (1), mean (2), mean (3));
            else
                reinterpret_cast<juce::PixelRGB*> (line)->setARGB (0, mean (1), mean (2), mean (3));
        }

        // The next pair of rows adds to these sums, so they must start from zero.
        std::fill (sums.begin(), sums.end(), 0u);
        rowsInSum = 0;
    }

    juce::Image::BitmapData pixels;
    int width, targetRow = 0, rowsInSum = 0;
    std::vector<std::uint32_t> sums;
};

/** A row of an image as premultiplied ARGB, whatever the image's format. */
void readImageRow (const juce::Image::BitmapData& pixels, int y, juce::PixelARGB* row)
{
    const auto* source = pixels.getLinePointer (y);

    // RGB pixels get alpha 255, for which premultiplied and plain colours are the same. Their
    // channels are read by index because the byte order differs between platforms.
    for (int x = 0; x < pixels.width; ++x, source += pixels.pixelStride)
        row[x] = pixels.pixelFormat == juce::Image::ARGB ? *reinterpret_cast<const juce::PixelARGB*> (source)
                                                         : juce::PixelARGB (255, source[juce::PixelRGB::indexR], source[juce::PixelRGB::indexG],
                                                                            source[juce::PixelRGB::indexB]);
}

juce::Image::PixelFormat formatFor (bool hasAlpha) { return hasAlpha ? juce::Image::ARGB : juce::Image::RGB; }

juce::Image halfSizeImage (const juce::Image& image, int width, int height)
{
    // Odd sides round up: 5 x 3 becomes 3 x 2. The pixels are left uncleared because the writer
    // fills every one, the last row through finish().
    juce::Image half (image.getFormat(), (width + 1) / 2, (height + 1) / 2, false);
    half.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    HalfSizeWriter writer (half, width);
    std::vector<juce::PixelARGB> row (static_cast<std::size_t> (width));

    for (int y = 0; y < height; ++y)
    {
        readImageRow (pixels, y, row.data());
        writer.add (row.data());
    }
    writer.finish();
    return half;
}

/** As the framework's loader builds its image from 8-bit RGBA rows. */
juce::Image imageFromPngRows (bool hasAlpha, int width, int height, const std::vector<png_bytep>& rows)
{
    // Not cleared, since the loop below writes every pixel. `rows` must hold a pointer for each of
    // the `height` rows.
    juce::Image image (formatFor (hasAlpha), width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        storePngRow (rows[static_cast<std::size_t> (y)], width, image.hasAlphaChannel(), pixels.getLinePointer (y), pixels.pixelStride);

    return image;
}

// Frees libpng's structures on every return from decodeAtSize(), including when the second could
// not be created.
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
/** The walk over the chunks: signature, lengths, types, CRCs, header, palette and the order of the
    image data, whose pieces it collects; nothing is inflated. */
juce::Result checkPngChunks (const void* data, std::size_t size, PngHeaderFields& header, std::vector<PngDataSpan>& imageData)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    // The size is compared before the bytes, so data shorter than the signature is never read past
    // its end.
    if (bytes == nullptr || size < pngFileSignature.size() || ! std::equal (pngFileSignature.begin(), pngFileSignature.end(), bytes))
        return juce::Result::fail ("it is not a PNG image");

    bool seenHeader = false, seenPalette = false, imageDataEnded = false;
    std::size_t position = pngFileSignature.size();

    while (true)
    {
        // `position` stays within `size`, because a chunk is passed only after its whole length
        // was found to fit. The subtraction therefore cannot wrap.
        if (size - position < pngChunkFrameBytes)
            return juce::Result::fail ("it is cut short");

        const auto length = pngBigEndian32 (bytes + position);
        const auto* type = bytes + position + 4;
        const auto* content = type + 4;

        // After this test the data and the CRC behind it lie inside the buffer. The format's limit
        // also keeps length + 4 below from overflowing 32 bits.
        if (length > longestPngChunk || length > size - position - pngChunkFrameBytes)
            return juce::Result::fail ("a chunk runs past its end");

        if (! std::all_of (type, type + 4, isPngChunkLetter))
            return juce::Result::fail ("a chunk has no valid type");

        const auto storedCrc = pngBigEndian32 (content + length);
        // The CRC covers the type and the data but not the length field, so it starts at `type`
        // and runs for length + 4 bytes.
        if (crc32 (crc32 (0L, nullptr, 0), type, static_cast<uInt> (length + 4)) != storedCrc)
            return juce::Result::fail ("a chunk's checksum is wrong");

        const juce::String name (reinterpret_cast<const char*> (type), 4);
        const bool isImageData = name == "IDAT";

        if (! seenHeader && name != "IHDR")
            return juce::Result::fail ("it does not start with its header");

        // Image data must be consecutive: the sequence IDAT, tEXt, IDAT sets this flag at tEXt and
        // fails at the second IDAT.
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
            // An entry is three bytes: 6 bytes are two colours, 7 are refused, and 768 is the
            // most. The palette must also come before the image data that uses it.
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
            // The walk ends here; bytes after the end chunk are not looked at.
            break;
        }
        else if ((type[0] & 0x20) == 0)
        {
            // In the format an upper-case first letter, with bit 0x20 clear, marks a chunk that a
            // reader must understand. Chunks starting in lower case, such as tEXt, are skipped
            // once their checksum matched.
            return juce::Result::fail ("it has the unknown critical chunk " + name);
        }

        // A chunk with 10 data bytes moves the position on by 22.
        position += pngChunkFrameBytes + length;
    }

    if (imageData.empty())
        return juce::Result::fail ("it has no image data");
    // Only palette pictures need one; in RGB or RGBA files the chunk is optional.
    if (header.colourType == 3 && ! seenPalette)
        return juce::Result::fail ("it has no palette");

    return juce::Result::ok();
}

} // namespace

// Verifies everything down to the row count without creating an image, so it costs a full inflate
// but little memory.
juce::Result SafePngReader::check (const void* data, std::size_t size)
{
    PngHeaderFields header;
    std::vector<PngDataSpan> imageData;

    if (auto result = checkPngChunks (data, size, header, imageData); result.failed())
        return result;

    return checkPngImageData (imageData, header);
}

// Leaves the image data compressed. Damage inside a chunk whose checksum matches is not noticed
// here, but by check() or by decoding.
juce::Result SafePngReader::checkChunks (const void* data, std::size_t size)
{
    PngHeaderFields header;
    std::vector<PngDataSpan> imageData;
    return checkPngChunks (data, size, header, imageData);
}

juce::Image SafePngReader::decode (const void* data, std::size_t size, juce::String* problem)
{
    return decodeAtSize (data, size, false, problem);
}

juce::Image SafePngReader::decodeHalfSize (const void* data, std::size_t size, juce::String* problem)
{
    return decodeAtSize (data, size, true, problem);
}

// On failure the result is an invalid image and `problem`, if given, holds the reason; on success
// `problem` is left untouched.
juce::Image SafePngReader::decodeAtSize (const void* data, std::size_t size, bool halfSize, juce::String* problem)
{
    const auto fail = [problem] (const juce::String& reason)
    {
        if (problem != nullptr)
            *problem = reason;
        return juce::Image();
    };

    PngHeaderFields header;
    std::vector<PngDataSpan> imageData;

    if (const auto result = checkPngChunks (data, size, header, imageData); result.failed())
        return fail (result.getErrorMessage());

    // The chunks are whole; libpng inflates and checks the image data while it decodes. When it
    // fails, the check over the image data says why in the same words as `check`.
    PngErrorText error;
    // Inflates the data a second time, but only after a failure. If that check finds nothing
    // wrong, the message libpng left in `error` is used instead.
    const auto failInImageData = [&]
    {
        const auto result = checkPngImageData (imageData, header);
        return fail (result.failed() ? result.getErrorMessage() : "it cannot be decoded (" + juce::String (error.text) + ")");
    };

    PngReadStructs structs;
    // libpng keeps the address of `error`, so `error` is declared before `structs` and outlives
    // it.
    structs.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &error, onPngError, ignorePngWarning);

    if (structs.png == nullptr || (structs.info = png_create_info_struct (structs.png)) == nullptr)
        return fail ("the decoder cannot start");

    // More image data than the rows need is damage too, not something to pass over with a warning.
    png_set_benign_errors (structs.png, 0);
    png_set_user_limits (structs.png, maxSide, maxSide);
    // libpng reads the buffer again from its first byte, signature included. It keeps a pointer to
    // this reader, which must live until the last row is read.
    PngMemoryReader reader{static_cast<const std::uint8_t*> (data), size, 0};
    png_set_read_fn (structs.png, &reader, readPngFromMemory);

    bool hasAlpha = false;
    png_size_t rowBytes = 0;

    if (! readPngInfo (structs.png, structs.info, hasAlpha, rowBytes))
        return failInImageData();

    const auto width = png_get_image_width (structs.png, structs.info);
    const auto height = png_get_image_height (structs.png, structs.info);

    // The conversions must give four bytes a pixel, or the rows below would be too short.
    if (width == 0 || height == 0 || rowBytes != png_size_t (width) * 4)
        return fail ("it cannot be decoded (unexpected row layout)");

    const auto w = static_cast<int> (width), h = static_cast<int> (height);

    if (header.interlace != 0)
    {
        // Interlaced passes fill every row several times: these need the whole picture as rows.
        std::vector<png_byte> pixels (rowBytes * height);
        std::vector<png_bytep> rows (height);

        // The row pointers index into one block, which must not be resized while they are in use.
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.data() + rowBytes * y;

        if (! readPngRows (structs.png, rows.data()))
            return failInImageData();

        // The full image is built before it is halved, so an interlaced picture needs much more
        // memory here than a plain one.
        const auto image = imageFromPngRows (hasAlpha, w, h, rows);
        return halfSize ? halfSizeImage (image, w, h) : image;
    }

    std::vector<png_byte> row (rowBytes);
    // Created before decoding and left uncleared. If decoding stops early some rows are never
    // written, which is why the image is returned only when `decoded` is true.
    juce::Image image (formatFor (hasAlpha), halfSize ? (w + 1) / 2 : w, halfSize ? (h + 1) / 2 : h, false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    bool decoded = false;

    if (halfSize)
    {
        // The writer holds the image open for writing; this scope closes it before the image is
        // returned.
        HalfSizeWriter writer (image, w);
        auto sink = [&writer] (int, const png_byte* source) { writer.addRgba (source); };
        decoded = readPngRowsOneByOne (structs.png, row.data(), height, sink);
        // Also runs after a failed decode, where it at most writes one pending row of an image
        // that is then dropped.
        writer.finish();
    }
    else
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        auto sink = [&] (int y, const png_byte* source) { storePngRow (source, w, hasAlpha, pixels.getLinePointer (y), pixels.pixelStride); };
        decoded = readPngRowsOneByOne (structs.png, row.data(), height, sink);
    }

    return decoded ? image : failInImageData();
}

// Works on an image that is already decoded, so no PNG checks apply. An invalid image gives an
// invalid one back.
juce::Image SafePngReader::halve (const juce::Image& image)
{
    return image.isValid() ? halfSizeImage (image, image.getWidth(), image.getHeight()) : juce::Image();
}

} // namespace halvane
