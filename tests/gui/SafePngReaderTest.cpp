/*
 * Holds a PNG reader to the results of the framework's own image loader. Test pictures are built
 * as byte arrays and passed to the reader's check and to its full-size and half-size decoders.
 * Accepted pictures must match the reference byte for byte, with the half-size reference computed
 * here from the framework's pixels. Damaged pictures must fail the check, and both decoders must
 * then return an invalid image and repeat the check's message. The last test applies the same
 * comparison to the images of a real archive.
 */
#include "HV_Shared_Lib/gui/SafePngReader.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"

#include "PngTestImages.h"

#include <gtest/gtest.h>

#include <cstring>

using halvane::SafePngReader;
using namespace osmira::testing;

namespace
{
juce::Image frameworkDecode (const Bytes& png) { return juce::ImageFileFormat::loadFrom (png.data(), png.size()); }

// An ASSERT in this helper returns only from the helper, so a calling test carries on after a
// mismatch. Validity and bounds are asserted first because the row loop reads both images using
// the expected image's size.
void expectSamePixels (const juce::Image& actual, const juce::Image& expected)
{
    ASSERT_TRUE (actual.isValid());
    ASSERT_TRUE (expected.isValid());
    EXPECT_EQ (actual.getFormat(), expected.getFormat());
    ASSERT_EQ (actual.getBounds(), expected.getBounds());

    const juce::Image::BitmapData actualPixels (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData expectedPixels (expected, juce::Image::BitmapData::readOnly);
    // Only the bytes that hold pixels are compared, because a line may end in padding of undefined
    // content. A row of 37 pixels at four bytes each compares 148 bytes.
    const auto lineBytes = size_t (expected.getWidth() * expectedPixels.pixelStride);

    for (int y = 0; y < expected.getHeight(); ++y)
        ASSERT_EQ (std::memcmp (actualPixels.getLinePointer (y), expectedPixels.getLinePointer (y), lineBytes), 0) << "row " << y;
}

// The picture is stored as a function, so its bytes are built when a test runs and not while the
// tests are being registered. The text becomes the test's name once its spaces are removed.
struct ValidPng
{
    const char* what;
    std::function<Bytes()> make;
};

/** What a picture drawn at half its size should show: each pixel the rounded mean of the premultiplied
    pixels of the 2 x 2 block it covers (fewer at an odd edge). */
juce::Image halfOf (const juce::Image& full)
{
    const juce::Image::BitmapData source (full, juce::Image::BitmapData::readOnly);
    // Adding one before halving rounds odd sides up, so 37 x 21 becomes 19 x 11 and the last
    // column and row keep a pixel of their own.
    juce::Image half (full.getFormat(), (full.getWidth() + 1) / 2, (full.getHeight() + 1) / 2, true);
    juce::Image::BitmapData target (half, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < half.getHeight(); ++y)
        for (int x = 0; x < half.getWidth(); ++x)
        {
            // The count follows the source pixels really visited: four inside the picture, two at
            // an odd edge and one at an odd corner.
            int sum[4] = {}, count = 0;
            for (int sy = 2 * y; sy < std::min (2 * y + 2, full.getHeight()); ++sy)
                for (int sx = 2 * x; sx < std::min (2 * x + 2, full.getWidth()); ++sx, ++count)
                {
                    // ARGB pixels are stored premultiplied and are summed as they are, so a
                    // transparent pixel adds no colour. RGB pixels get an alpha of 255 so that
                    // both formats share the same sums.
                    const auto* at = source.getPixelPointer (sx, sy);
                    const auto colour = full.isARGB() ? *reinterpret_cast<const juce::PixelARGB*> (at)
                                                      : juce::PixelARGB (255, at[juce::PixelRGB::indexR], at[juce::PixelRGB::indexG], at[juce::PixelRGB::indexB]);
                    sum[0] += colour.getAlpha();
                    sum[1] += colour.getRed();
                    sum[2] += colour.getGreen();
                    sum[3] += colour.getBlue();
                }
            // Adding half the count before dividing rounds to the nearest value, with ties going
            // up: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3. With a single pixel the value
            // is unchanged.
            const auto mean = [&] (int i) { return (juce::uint8) ((sum[i] + count / 2) / count); };
            auto* pixel = target.getPixelPointer (x, y);

            if (half.isARGB())
                reinterpret_cast<juce::PixelARGB*> (pixel)->setARGB (mean (0), mean (1), mean (2), mean (3));
            else
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (255, mean (1), mean (2), mean (3));
        }
    return half;
}

// A repeatable pattern that differs between neighbouring pixels and channels, so swapped or
// shifted samples show up. It wraps at 256: x 1, y 2, s 3 gives 37 + 22 + 210 = 269, stored as 13.
std::uint8_t sampleAt (int x, int y, int s) { return std::uint8_t ((x * 37 + y * 11 + s * 70) & 0xff); }

// Gives each entry a distinct colour; entry 3 is 180, 105, 60. Up to five entries fit in a byte
// without wrapping.
PngChunk paletteChunk (int entries)
{
    PngChunk palette{"PLTE", {}};
    for (int i = 0; i < entries; ++i)
        palette.data.insert (palette.data.end(), {std::uint8_t (i * 60), std::uint8_t (255 - i * 50), std::uint8_t (i * 20)});
    return palette;
}
} // namespace

class SafePngReaderValid : public ::testing::TestWithParam<ValidPng>
{
};

TEST_P (SafePngReaderValid, PassesTheCheckAndDecodesToTheFrameworkLoadersPixels)
{
    const auto png = GetParam().make();
    const auto check = SafePngReader::check (png.data(), png.size());
    EXPECT_TRUE (check.wasOk()) << check.getErrorMessage();

    juce::String problem;
    expectSamePixels (SafePngReader::decode (png.data(), png.size(), &problem), frameworkDecode (png));
    EXPECT_TRUE (problem.isEmpty()) << problem;
}

// Reaches the half-size picture by two routes, decoding directly to half size and halving a full
// decode, and requires both to agree with the mean computed from the framework's pixels.
TEST_P (SafePngReaderValid, DecodesAtHalfSizeToTheMeanOfEachTwoByTwoBlock)
{
    const auto png = GetParam().make();
    juce::String problem;
    const auto half = SafePngReader::decodeHalfSize (png.data(), png.size(), &problem);
    EXPECT_TRUE (problem.isEmpty()) << problem;

    expectSamePixels (half, halfOf (frameworkDecode (png)));

    const auto halvedAfterDecoding = SafePngReader::halve (SafePngReader::decode (png.data(), png.size()));
    expectSamePixels (halvedAfterDecoding, half);
}

// Rows in the hand-written data start with a filter byte, zero for none. In the one-bit picture
// ten pixels need two bytes, so each of its three rows takes three bytes.
INSTANTIATE_TEST_SUITE_P (
    Kinds, SafePngReaderValid,
    ::testing::Values (
        ValidPng{"framework RGBA", [] { return frameworkPng (37, 21, true); }},
        ValidPng{"framework RGB", [] { return frameworkPng (19, 33, false); }},
        ValidPng{"grey", [] { return makePng (9, 7, 8, 0, 0, rowsOf (9, 7, 1, false, sampleAt)); }},
        ValidPng{"grey one bit", [] { return makePng (10, 3, 1, 0, 0, {0, 0b10110011, 0b01000000, 0, 0xff, 0xc0, 0, 0x00, 0x40}); }},
        ValidPng{"grey and alpha", [] { return makePng (6, 5, 8, 4, 0, rowsOf (6, 5, 2, false, sampleAt)); }},
        ValidPng{"RGB sixteen bit", [] { return makePng (5, 4, 16, 2, 0, rowsOf (5, 4, 6, false, sampleAt)); }},
        ValidPng{"palette with transparency",
                 []
                 {
                     // The modulo keeps the indices inside the four palette entries. The
                     // transparency chunk covers only the first three, and PNG treats the
                     // remaining one as opaque.
                     return makePng (4, 4, 8, 3, 0, rowsOf (4, 4, 1, false, [] (int x, int y, int) { return std::uint8_t ((x + y) % 4); }),
                                     {paletteChunk (4), PngChunk{"tRNS", {255, 128, 0}}});
                 }},
        ValidPng{"interlaced RGBA", [] { return makePng (11, 9, 8, 6, 1, rowsOf (11, 9, 4, true, sampleAt)); }},
        ValidPng{"interlaced one pixel", [] { return makePng (1, 1, 8, 2, 1, rowsOf (1, 1, 3, true, sampleAt)); }},
        ValidPng{"with text and bytes after its end",
                 []
                 {
                     // The text goes in at position 1 because the header has to stay the first
                     // chunk. The three bytes appended after the end chunk must not change the
                     // result.
                     auto chunks = splitPng (frameworkPng (8, 8, true));
                     chunks.insert (chunks.begin() + 1, PngChunk{"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}});
                     auto png = joinPng (chunks);
                     png.insert (png.end(), {1, 2, 3});
                     return png;
                 }},
        ValidPng{"image data in many chunks",
                 []
                 {
                     // Cuts the compressed data every 100 bytes, wherever that falls in the
                     // stream; the last piece may be shorter.
                     auto chunks = splitPng (frameworkPng (40, 30, true));
                     const auto data = imageDataOf (chunks);
                     std::vector<PngChunk> split;
                     for (auto& chunk : chunks)
                     {
                         // The first image data chunk is replaced by all the pieces. Later ones
                         // are dropped, because the last chunk written is then already image data.
                         // Calling back() relies on the header having been copied before.
                         if (chunk.type != "IDAT")
                             split.push_back (chunk);
                         else if (split.back().type != "IDAT")
                             for (size_t at = 0; at < data.size(); at += 100)
                                 split.push_back ({"IDAT", Bytes (data.begin() + std::ptrdiff_t (at),
                                                                  data.begin() + std::ptrdiff_t (std::min (at + 100, data.size())))});
                     }
                     return joinPng (split);
                 }}),
    [] (const auto& info) { return juce::String (info.param.what).removeCharacters (" ").toStdString(); });

struct DamagedPngCase
{
    PngDamage damage;
    bool withAlpha;
};

class SafePngReaderDamaged : public ::testing::TestWithParam<DamagedPngCase>
{
};

// Both decoders must report exactly the text that the check gives, so callers see one reason
// whichever way they load the picture.
TEST_P (SafePngReaderDamaged, FailsTheCheckWithAReasonAndDecodesToNothing)
{
    const auto png = GetParam().damage.apply (frameworkPng (48, 32, GetParam().withAlpha, 3));

    const auto check = SafePngReader::check (png.data(), png.size());
    EXPECT_TRUE (check.failed());
    EXPECT_TRUE (check.getErrorMessage().isNotEmpty());

    juce::String problem;
    EXPECT_FALSE (SafePngReader::decode (png.data(), png.size(), &problem).isValid());
    EXPECT_EQ (problem, check.getErrorMessage());

    juce::String halfSizeProblem;
    EXPECT_FALSE (SafePngReader::decodeHalfSize (png.data(), png.size(), &halfSizeProblem).isValid());
    EXPECT_EQ (halfSizeProblem, check.getErrorMessage());
}

static std::vector<DamagedPngCase> damagedCases()
{
    std::vector<DamagedPngCase> cases;
    for (const auto& damage : pngDamages())
        for (const bool alpha : {true, false})
            cases.push_back ({damage, alpha});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Kinds, SafePngReaderDamaged, ::testing::ValuesIn (damagedCases()),
                          [] (const auto& info)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names and needs them to be unique. The suffix separates the two
                              // formats of the same damage.
                              return (juce::String (info.param.damage.what) + (info.param.withAlpha ? " RGBA" : " RGB"))
                                  .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  .toStdString();
                          });

TEST (SafePngReader, HeadersOutsideTheFormatOrTheBoundsAreRefused)
{
    struct Case
    {
        const char* what;
        std::uint32_t width, height;
        int depth, colourType;
        bool valid;
    };

    const Case cases[] = {
        {"widest accepted", SafePngReader::maxSide, 1, 8, 0, true},
        {"one wider", SafePngReader::maxSide + 1, 1, 8, 0, false},
        {"too many pixels", 8192, 8192, 8, 0, false},
        {"RGB at four bits", 2, 2, 4, 2, false},
        {"palette at sixteen bits", 2, 2, 16, 3, false},
        {"colour type 5", 2, 2, 8, 5, false},
        {"palette without its palette", 2, 2, 8, 3, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto channels = c.colourType == 2 ? 3 : 1;
        // Rounds the bits of a row up to whole bytes: two RGB pixels at four bits are 24 bits, and
        // (24 + 7) / 8 = 3. The width is widened to 64 bits before it is multiplied.
        const auto rowBytes = (std::uint64_t (c.width) * std::uint64_t (channels * c.depth) + 7) / 8;
        // An accepted header gets complete rows of zeros, each with one extra filter byte. A
        // refused one gets eight bytes, so the 8192 x 8192 case never builds its 67 million bytes.
        const auto rows = c.valid ? Bytes (size_t ((rowBytes + 1) * c.height), 0) : Bytes (8, 0);
        const auto png = makePng (c.width, c.height, c.depth, c.colourType, 0, rows);
        EXPECT_EQ (SafePngReader::check (png.data(), png.size()).wasOk(), c.valid);
        EXPECT_EQ (SafePngReader::decode (png.data(), png.size()).isValid(), c.valid);
    }
}

TEST (SafePngReader, EveryImageOfTheBuildsArchivePassesAndDecodesToTheFrameworkLoadersPixels)
{
    halvane::hvl::CPTFile archive (OSMIRA_FACTORY_ARCHIVE);
    int images = 0;

    for (const auto& entry : archive.getEntries())
    {
        // The suffix comparison is case-sensitive, so an entry ending in ".PNG" is skipped.
        if (entry.isDirectory || ! entry.name.endsWith (".png"))
            continue;

        SCOPED_TRACE (entry.name);
        juce::MemoryBlock block;
        ASSERT_TRUE (archive.readEntry (entry.name, block));
        const Bytes png (static_cast<const std::uint8_t*> (block.getData()), static_cast<const std::uint8_t*> (block.getData()) + block.getSize());

        const auto check = SafePngReader::check (png.data(), png.size());
        ASSERT_TRUE (check.wasOk()) << check.getErrorMessage();
        expectSamePixels (SafePngReader::decode (png.data(), png.size()), frameworkDecode (png));
        ++images;
    }

    // Without this the test would also pass on an archive in which the loop found no images.
    EXPECT_GT (images, 300);
}
