/*
 * Checks pictures that keep their PNG bytes, take size and format from the header and decode the
 * pixels when they are first needed. The helpers build PNGs in memory, and the results are
 * compared with what the framework's own decoder and renderer give. Since drawing is what sets off
 * decoding, the tests ask for the decoding state before and after a draw. Decoded pixels stay with
 * the picture and are shared by its copies, so a check of a fresh picture needs a new one. The
 * later tests cover pixels held at half size, for draws at half scale or less.
 */
#include "EditorTestFixture.h"

#include "editor/LazyPngImage.h"

#include <gtest/gtest.h>

using osmira::testing::EditorFixture;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    // The stream owns these bytes and dies with this function, so they are copied into the result.
    const auto* data = static_cast<const std::uint8_t*> (stream.getData());
    return { data, data + stream.getDataSize() };
}

juce::Image filled (juce::Image::PixelFormat format, int width, int height, juce::Colour colour)
{
    juce::Image image (format, width, height, true);
    // Image::clear replaces pixels instead of blending, so a translucent colour is stored with its
    // alpha.
    image.clear (image.getBounds(), colour);
    return image;
}

// Bitwise CRC-32 as PNG chunks carry it: start with all ones, take the low bit first, invert at
// the end. `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied without a branch.
std::uint32_t crc32Of (const std::uint8_t* data, size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The highest byte goes first, as PNG stores its numbers: 6 becomes 0, 0, 0, 6.
void appendBigEndian (Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back ((std::uint8_t) (value >> shift));
}

/** An RGB PNG with a transparency chunk (right after IHDR) making the given colour transparent. */
Bytes rgbPngWithTransparentColour (const juce::Image& rgbImage, juce::Colour transparent)
{
    const auto plain = pngOf (rgbImage);
    // 8 bytes of signature, 12 of length, type and CRC, and 13 of IHDR data: the new chunk goes in
    // at byte 33, ahead of the image data as PNG requires.
    const size_t afterHeader = 8 + 12 + 13;
    Bytes chunk;
    // The length counts the data alone, three samples of two bytes, while the CRC below covers the
    // type as well. The picture's samples have 8 bits, hence the zero high bytes.
    appendBigEndian (chunk, 6);
    const Bytes typeAndData { 't', 'R', 'N', 'S', 0, transparent.getRed(), 0, transparent.getGreen(), 0, transparent.getBlue() };
    chunk.insert (chunk.end(), typeAndData.begin(), typeAndData.end());
    appendBigEndian (chunk, crc32Of (typeAndData.data(), typeAndData.size()));

    Bytes result (plain.begin(), plain.begin() + (std::ptrdiff_t) afterHeader);
    result.insert (result.end(), chunk.begin(), chunk.end());
    result.insert (result.end(), plain.begin() + (std::ptrdiff_t) afterHeader, plain.end());
    return result;
}

// MemoryBlock copies the bytes, so a temporary may be passed.
juce::Image lazyFrom (const Bytes& bytes) { return LazyPngImage::create (juce::MemoryBlock (bytes.data(), bytes.size())); }

juce::Image drawnOnto (const juce::Image& picture)
{
    // The canvas has the picture's size, so the draw is unscaled and needs the full pixels. One
    // caller wants just that effect and drops the result.
    auto canvas = filled (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), juce::Colours::transparentBlack);
    juce::Graphics g (canvas);
    g.drawImageAt (picture, 0, 0);
    return canvas;
}
} // namespace

TEST (LazyPngImage, TheHeaderGivesTheSizeAndFormatTheDecoderGives)
{
    const auto red = juce::Colour (0xffff0000);
    // In the last case IHDR says plain RGB and the transparency comes from the tRNS chunk alone,
    // so reading the header has to go on past IHDR.
    const struct
    {
        const char* description;
        Bytes png;
    } cases[] = {
        { "RGB", pngOf (filled (juce::Image::RGB, 7, 3, red)) },
        { "RGBA", pngOf (filled (juce::Image::ARGB, 5, 9, red.withAlpha (0.5f))) },
        { "RGB with a transparent colour", rgbPngWithTransparentColour (filled (juce::Image::RGB, 4, 4, red), red) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto decoded = juce::PNGImageFormat::loadFrom (c.png.data(), c.png.size());
        ASSERT_TRUE (decoded.isValid());
        const auto header = LazyPngImage::readHeader (c.png.data(), c.png.size());
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->width, decoded.getWidth());
        EXPECT_EQ (header->height, decoded.getHeight());
        EXPECT_EQ (header->hasAlpha, decoded.hasAlphaChannel());

        const auto lazy = lazyFrom (c.png);
        EXPECT_EQ (lazy.getFormat(), decoded.getFormat());
        EXPECT_EQ (lazy.getBounds(), decoded.getBounds());
        EXPECT_EQ (lazy.getPixelAt (1, 1), decoded.getPixelAt (1, 1));
    }
}

TEST (LazyPngImage, AnythingButASanePngIsRefused)
{
    auto png = pngOf (filled (juce::Image::RGB, 6, 6, juce::Colours::blue));
    const auto withSize = [&] (std::uint32_t width, std::uint32_t height)
    {
        auto bytes = png;
        for (int i = 0; i < 4; ++i)
        {
            // The width starts at byte 16 (8 of signature, 4 of length, 4 of type) and the height
            // at 20. The shifts run 24, 16, 8, 0, so the high byte comes first.
            bytes[16 + (size_t) i] = (std::uint8_t) (width >> (24 - 8 * i));
            bytes[20 + (size_t) i] = (std::uint8_t) (height >> (24 - 8 * i));
        }
        return bytes;
    };
    // A height of 0x80000000 does not fit a signed 32-bit int. In the last case neither side is
    // above maximumSide; it is their product that is too large.
    const struct
    {
        const char* description;
        Bytes bytes;
    } cases[] = {
        { "empty", {} },
        { "text", { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e' } },
        { "signature only", Bytes (png.begin(), png.begin() + 8) },
        { "cut before the image data", Bytes (png.begin(), png.begin() + 8 + 12 + 13) },
        { "zero width", withSize (0, 6) },
        { "wider than any picture", withSize ((std::uint32_t) LazyPngImage::maximumSide + 1, 6) },
        { "taller than any picture", withSize (6, 0x80000000u) },
        { "more pixels than any picture", withSize ((std::uint32_t) LazyPngImage::maximumSide, (std::uint32_t) LazyPngImage::maximumSide) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_FALSE (LazyPngImage::readHeader (c.bytes.data(), c.bytes.size()).has_value());
        EXPECT_FALSE (lazyFrom (c.bytes).isValid());
    }
}

TEST (LazyPngImage, DecodesOnceWhenFirstDrawnAndEveryCopySharesIt)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto picture = lazyFrom (pngOf (filled (juce::Image::ARGB, 12, 8, juce::Colours::green)));
    ASSERT_TRUE (picture.isValid());
    const auto copy = picture;
    const auto frame = picture.getClippedImage ({ 2, 2, 4, 4 });

    EXPECT_FALSE (LazyPngImage::isDecoded (picture));
    EXPECT_EQ (picture.getWidth(), 12);
    EXPECT_TRUE (picture.hasAlphaChannel());
    EXPECT_FALSE (LazyPngImage::isDecoded (picture)) << "size and format come from the header";

    // Pixel (1, 1) of the frame is (3, 3) of the picture. Drawing this part decodes the whole: the
    // copy's corner (11, 7), checked below, lies outside the frame.
    EXPECT_EQ (drawnOnto (frame).getPixelAt (1, 1), juce::Colours::green);
    EXPECT_TRUE (LazyPngImage::isDecoded (picture));
    EXPECT_TRUE (LazyPngImage::isDecoded (copy));
    EXPECT_EQ (drawnOnto (copy).getPixelAt (11, 7), juce::Colours::green);
}

TEST (LazyPngImage, DrawingIntoItOrCopyingItWorksOnTheDecodedPixels)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto picture = lazyFrom (pngOf (filled (juce::Image::RGB, 6, 6, juce::Colours::white)));
    // Taken before the drawing, so the black rectangle, which covers columns 0 to 2, must not show
    // up in it.
    const auto before = picture.createCopy();
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 3, 6);
    }
    EXPECT_EQ (picture.getPixelAt (1, 1), juce::Colours::black);
    EXPECT_EQ (picture.getPixelAt (4, 1), juce::Colours::white);
    EXPECT_EQ (before.getPixelAt (1, 1), juce::Colours::white) << "a copy owns its pixels";
}

TEST_F (EditorFixture, ArchiveImagesAreDecodedWhenFirstDrawnAndSharedByEveryLoad)
{
    halvane::hvl::CPTArchiveBuilder builder;
    builder.addFile ("misc/led.png", pngBytes (20, 40, juce::Colours::red));
    writeArchiveBytes (builder.build());

    const auto first = loadGuiImage ("misc/led.png");
    const auto second = loadGuiImage ("misc/led.png");
    ASSERT_TRUE (first.isValid());
    // The same pixel data behind both loads means one decoding serves both: drawing the second
    // decodes the first.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    EXPECT_FALSE (LazyPngImage::isDecoded (first));

    EXPECT_EQ (drawnOnto (second).getPixelAt (3, 30), juce::Colours::red);
    EXPECT_TRUE (LazyPngImage::isDecoded (first));
}

namespace
{
/** A picture with soft colour and alpha ramps and a transparent corner, as the artwork has. */
juce::Image rampPicture (int width, int height)
{
    // Pixels with x + y up to 6 stay transparent. The ramps stay within a byte up to 64 x 43
    // pixels (4 * 63 = 252, 6 * 42 = 252); a larger picture would wrap around in the casts.
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x + y > 6)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (4 * x), (juce::uint8) (6 * y), 120, (juce::uint8) (255 - 3 * y)));
    return image;
}

/** The source area drawn into `destination` under a scale, through LazyPngImage::draw or the framework. */
juce::Image drawnScaled (const juce::Image& picture, float scale, juce::Rectangle<int> source, bool throughLazyDraw)
{
    auto canvas = filled (juce::Image::ARGB, 64, 64, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (scale));
    // As large as the source, so the scaling comes from the transform alone and both ways of
    // drawing get the same task. The scaled area has to fit the canvas of 64 x 64.
    const auto destination = source.withZeroOrigin().toFloat();

    if (throughLazyDraw)
        LazyPngImage::draw (g, picture, destination, source);
    else
        g.drawImage (picture, 0, 0, source.getWidth(), source.getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
    return canvas;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // getPixelARGB gives premultiplied values, so a colour difference counts less the more
            // transparent the pixel is. `b` must be at least as large as `a`.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            for (const auto d : { p.getAlpha() - q.getAlpha(), p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                largest = std::max (largest, std::abs (d));
        }
    return largest;
}

// `halfSize` tells which pixels the draw should decode; `tolerance` is the largest difference
// allowed in a channel, out of 255.
struct ScaledDraw
{
    const char* what;
    float scale;
    juce::Rectangle<int> source;
    bool halfSize;
    int tolerance = 12;
};
} // namespace

TEST (LazyPngImage, DrawnAtHalfSizeOrLessOnlyTheHalfSizePixelsAreDecodedAndLookAsTheFullOnes)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto full = rampPicture (40, 30);
    const auto bytes = pngOf (full);

    // Half-size pixels serve when the scale is at most 0.5 and the source falls on whole ones. The
    // frame at y 10, 10 high, becomes y 5, 5 high; the area starting at x 1 would start at 0.5, so
    // the full picture is decoded.
    for (const auto& c : { ScaledDraw { "half scale", 0.5f, { 0, 0, 40, 30 }, true },
                           // At a quarter the renderer samples only some of the pixels it covers: it differs more from a mean.
                           ScaledDraw { "quarter scale", 0.25f, { 0, 0, 40, 30 }, true, 40 },
                           ScaledDraw { "a frame of a strip at half scale", 0.5f, { 0, 10, 40, 10 }, true },
                           ScaledDraw { "full scale", 1.0f, { 0, 0, 40, 30 }, false },
                           ScaledDraw { "three quarters", 0.75f, { 0, 0, 40, 30 }, false },
                           ScaledDraw { "an area between half-size pixels", 0.5f, { 1, 0, 38, 30 }, false } })
    {
        SCOPED_TRACE (c.what);
        // A new picture for each case, because decoding done by an earlier one would stay and
        // spoil the checks of the state.
        const auto picture = lazyFrom (bytes);
        const auto drawn = drawnScaled (picture, c.scale, c.source, true);

        EXPECT_EQ (LazyPngImage::isDecodedAtHalfSize (picture), c.halfSize);
        EXPECT_EQ (LazyPngImage::isDecoded (picture), ! c.halfSize);
        // The renderer's own resampling of the full picture and the mean of 2 x 2 pixels differ by rounding only.
        EXPECT_LE (largestDifference (drawn, drawnScaled (full, c.scale, c.source, false)), c.tolerance);
    }
}

TEST (LazyPngImage, HalfSizePixelsComeFromTheFullOnesOnceThoseAreDecoded)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto picture = lazyFrom (pngOf (rampPicture (41, 29)));
    drawnOnto (picture);
    ASSERT_TRUE (LazyPngImage::isDecoded (picture));

    const auto half = LazyPngImage::halfSizeOf (picture);
    // 41 x 29 gives (41 + 1) / 2 = 21 by (29 + 1) / 2 = 15.
    EXPECT_EQ (half.getBounds(), juce::Rectangle<int> (0, 0, 21, 15)) << "odd sides round up";
    EXPECT_TRUE (LazyPngImage::isDecodedAtHalfSize (picture));
    EXPECT_FALSE (LazyPngImage::halfSizeOf (rampPicture (4, 4)).isValid()) << "only for pictures of this kind";
}

TEST (LazyPngImage, AHalfSizePictureBetweenDevicePixelsMovesToAWholeOneAndStaysCrisp)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    // A white band two picture pixels wide: one device column at half size, if nothing resamples it.
    auto band = filled (juce::Image::ARGB, 16, 8, juce::Colours::black);
    // Columns 6 and 7 are one pair, so they fill column 3 of the half-size picture exactly.
    band.clear ({ 6, 0, 2, 8 }, juce::Colours::white);
    const auto picture = lazyFrom (pngOf (band));

    struct Picture : juce::Component
    {
        explicit Picture (juce::Image i) : image (i) {}
        void paint (juce::Graphics& g) override { LazyPngImage::draw (g, image, getLocalBounds().toFloat(), image.getBounds(), this); }
        juce::Image image;
    };

    // A window holding an editor panel scaled to half size, holding the picture.
    juce::Component window, panel;
    Picture child (picture);
    window.setBounds (0, 0, 20, 10);
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 40, 20);
    panel.setTransform (juce::AffineTransform::scale (0.5f));
    panel.addAndMakeVisible (child);
    // Without a move the band would lie at 1.5 + 3 = 4.5 and cover two device columns by half,
    // each at about half brightness. Vertically the child starts on a whole pixel, 2 * 0.5 = 1.
    child.setBounds (3, 2, 16, 8); // 1.5 device pixels from the edge

    juce::Image canvas (juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g (canvas);
        window.paintEntireComponent (g, true);
    }

    ASSERT_TRUE (LazyPngImage::isDecodedAtHalfSize (picture));
    EXPECT_FALSE (LazyPngImage::isDecoded (picture));

    int brightest = 0, litColumns = 0;
    for (int x = 0; x < canvas.getWidth(); ++x)
    {
        // Row 3 lies inside the picture, which covers device rows 1 to 4. Its black parts and the
        // empty canvas have brightness 0, so only the band can light a column.
        const auto level = canvas.getPixelAt (x, 3).getBrightness();
        brightest = std::max (brightest, juce::roundToInt (255 * level));
        litColumns += level > 0.1f ? 1 : 0;
    }
    EXPECT_GE (brightest, 250) << "the band is copied, not spread over two columns";
    EXPECT_EQ (litColumns, 1);
}
