/*
 * Wraps a PNG's bytes in a JUCE image that takes its size and format from the header and makes its
 * pixels when something first draws, reads or copies them. The create function checks the header
 * and hands the bytes to one pixel data object, which copies of the image share. That object keeps
 * full-size and half-size pixels apart and makes each once, under a single lock. The static
 * functions find it with a dynamic_cast, which tells null images and other kinds apart. Drawing
 * picks between the two sizes from the context's scale.
 */
#include "editor/LazyPngImage.h"

#include "HV_Shared_Lib/gui/SafePngReader.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
constexpr unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
// Set in colour types 4 (grey with alpha) and 6 (RGB with alpha), clear in 0, 2 and 3.
constexpr int pngColourTypeAlphaFlag = 4;

// PNG stores numbers high byte first: 00 00 01 00 reads as 256. The casts come before the shifts
// because a byte of 0x80 or more, shifted by 24, would not fit a signed int.
juce::uint32 readPngUInt32 (const unsigned char* bytes) noexcept
{
    return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | bytes[3];
}

/** The pixels of one PNG, decoded by the first call that needs them. */
class LazyPngPixelData : public juce::ImagePixelData
{
public:
    LazyPngPixelData (juce::MemoryBlock bytes, const LazyPngImage::Header& header)
        : juce::ImagePixelData (header.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, header.width, header.height),
          pngBytes (std::move (bytes))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // A context is asked for in order to draw into the image, so listeners are told that the
        // pixels change.
        sendDataChangeMessage();
        return decoded().getPixelData()->createLowLevelContext();
    }

    Ptr clone() override { return decoded().createCopy().getPixelData(); }

    // What the decoder makes its images with.
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::NativeImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        decoded().getPixelData()->initialiseBitmapData (bitmap, x, y, mode);

        // Reading leaves the pixels as they are, so only the writing modes notify listeners.
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    // Waits while another thread decodes, since that thread holds the lock until its pixels are
    // stored.
    bool isDecoded()
    {
        const std::scoped_lock guard (lock);
        return pixels.isValid();
    }

    void decode (bool halfSize)
    {
        if (halfSize)
            decodedAtHalfSize();
        else
            decoded();
    }

    bool isDecodedAtHalfSize()
    {
        const std::scoped_lock guard (lock);
        return halfSizePixels.isValid();
    }

    // The pixels are assigned once and not replaced, so the returned reference stays usable after
    // the lock is released.
    const juce::Image& decodedAtHalfSize()
    {
        const std::scoped_lock guard (lock);

        if (! halfSizePixels.isValid())
        {
            // Rounded up, so an odd edge keeps its last pixel: 5 becomes 3, 4 becomes 2.
            const auto halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;

            // Once the full-size pixels exist the PNG bytes are gone, so halving is the only way
            // left. A direct half-size decode keeps the bytes, as a later full-size draw still
            // needs them.
            halfSizePixels = pixels.isValid() ? halvane::SafePngReader::halve (pixels)
                                              : promised (halvane::SafePngReader::decodeHalfSize (pngBytes.getData(), pngBytes.getSize()),
                                                          halfWidth, halfHeight);
        }

        return halfSizePixels;
    }

private:
    /** The header promised this size and format; anything else (a damaged stream) shows as nothing. */
    juce::Image promised (juce::Image image, int promisedWidth, int promisedHeight) const
    {
        // A null image, being 0 x 0, fails this check too. The cleared replacement is valid, so
        // the picture counts as decoded and is not tried again.
        if (image.getWidth() != promisedWidth || image.getHeight() != promisedHeight)
            return juce::Image (pixelFormat, promisedWidth, promisedHeight, true);

        return image.getFormat() == pixelFormat ? image : image.convertedToFormat (pixelFormat);
    }

    const juce::Image& decoded()
    {
        const std::scoped_lock guard (lock);

        if (! pixels.isValid())
        {
            pixels = promised (halvane::SafePngReader::decode (pngBytes.getData(), pngBytes.getSize()), width, height);
            // The half-size pixels, when they are wanted, are made from these from now on.
            pngBytes.reset();
        }

        return pixels;
    }

    // Guards the three members below through a whole decode, so a second thread waits and then
    // finds the pixels made. It is not recursive: decoded and decodedAtHalfSize both take it, so
    // neither may call the other.
    std::mutex lock;
    juce::MemoryBlock pngBytes;
    juce::Image pixels, halfSizePixels;
};

/** The source edges a half-size copy holds exactly: even, or the picture's own (odd) edge. */
bool fallsOnHalfSizePixels (juce::Rectangle<int> source, const juce::Image& image)
{
    // In a picture 5 wide, a right edge of 4 or 5 passes, but 3 would cut through a half-size
    // pixel.
    const auto even = [] (int value, int edge) { return value % 2 == 0 || value == edge; };
    return even (source.getX(), image.getWidth()) && even (source.getRight(), image.getWidth()) && even (source.getY(), image.getHeight())
           && even (source.getBottom(), image.getHeight());
}
} // namespace

std::optional<LazyPngImage::Header> LazyPngImage::readHeader (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    constexpr size_t chunkOverhead = 12; // length, type and CRC
    constexpr size_t headerLength = 13;

    // Signature and IHDR chunk take 8 + 12 + 13 = 33 bytes; the fixed offsets below rely on them
    // being there.
    if (bytes == nullptr || size < sizeof (pngSignature) + chunkOverhead + headerLength
        || std::memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0)
        return std::nullopt;

    const auto* ihdr = bytes + sizeof (pngSignature);

    if (readPngUInt32 (ihdr) != headerLength || std::memcmp (ihdr + 4, "IHDR", 4) != 0)
        return std::nullopt;

    // Counted from the chunk's start: length at 0, type at 4, width at 8, height at 12, colour
    // type at 17.
    const auto width = readPngUInt32 (ihdr + 8), height = readPngUInt32 (ihdr + 12);
    const auto colourType = ihdr[17];

    // The side limits keep the later casts to int exact. A picture of 8192 x 8192 has exactly the
    // maximum number of pixels and passes.
    if (width == 0 || height == 0 || width > (juce::uint32) maximumSide || height > (juce::uint32) maximumSide
        || (juce::int64) width * (juce::int64) height > maximumPixels)
        return std::nullopt;

    Header header { (int) width, (int) height, (colourType & pngColourTypeAlphaFlag) != 0 };

    // A transparency chunk, which comes before the image data, gives a palette or grey picture alpha too.
    for (auto offset = sizeof (pngSignature) + chunkOverhead + headerLength; offset + chunkOverhead <= size;)
    {
        const auto length = (size_t) readPngUInt32 (bytes + offset);
        const auto* type = bytes + offset + 4;

        if (std::memcmp (type, "IDAT", 4) == 0 || std::memcmp (type, "IEND", 4) == 0)
            return header;

        if (std::memcmp (type, "tRNS", 4) == 0)
        {
            header.hasAlpha = true;
            return header;
        }

        // The loop condition keeps this subtraction from wrapping below zero, and comparing with
        // the bytes left avoids adding a huge length to the offset.
        if (length > size - offset - chunkOverhead)
            break;

        offset += chunkOverhead + length;
    }

    // The chunks end before any image data: not a picture the decoder would read.
    return std::nullopt;
}

juce::Image LazyPngImage::create (juce::MemoryBlock pngBytes)
{
    // Read before the bytes are moved into the pixel data; the header holds plain values, so it
    // outlives the move.
    const auto header = readHeader (pngBytes.getData(), pngBytes.getSize());

    if (! header.has_value())
        return {};

    return juce::Image (*new LazyPngPixelData (std::move (pngBytes), *header));
}

bool LazyPngImage::isLazy (const juce::Image& image)
{
    return dynamic_cast<LazyPngPixelData*> (image.getPixelData()) != nullptr;
}

bool LazyPngImage::isDecoded (const juce::Image& image)
{
    auto* data = dynamic_cast<LazyPngPixelData*> (image.getPixelData());
    return data != nullptr && data->isDecoded();
}

bool LazyPngImage::isDecodedAtHalfSize (const juce::Image& image)
{
    auto* data = dynamic_cast<LazyPngPixelData*> (image.getPixelData());
    return data != nullptr && data->isDecodedAtHalfSize();
}

void LazyPngImage::decodeNow (const juce::Image& image, bool halfSize)
{
    if (auto* data = dynamic_cast<LazyPngPixelData*> (image.getPixelData()))
        data->decode (halfSize);
}

juce::Image LazyPngImage::halfSizeOf (const juce::Image& image)
{
    auto* data = dynamic_cast<LazyPngPixelData*> (image.getPixelData());
    return data != nullptr ? data->decodedAtHalfSize() : juce::Image();
}

bool LazyPngImage::drawsAtHalfSize (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, juce::Rectangle<int> source)
{
    if (dynamic_cast<LazyPngPixelData*> (image.getPixelData()) == nullptr || source.isEmpty() || ! fallsOnHalfSizePixels (source, image))
        return false;

    // A 100 pixel source drawn 100 wide in a context scaled by 0.5 gives 0.5, so half size will
    // do. Both axes must agree.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return showsAtHalfSize (scale * destination.getWidth() / (float) source.getWidth())
           && showsAtHalfSize (scale * destination.getHeight() / (float) source.getHeight());
}

void LazyPngImage::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, juce::Rectangle<int> source,
                         const juce::Component* drawnBy)
{
    if (! image.isValid() || source.isEmpty() || destination.isEmpty())
        return;

    auto picture = image;

    if (drawsAtHalfSize (g, image, destination, source))
    {
        picture = halfSizeOf (image);
        // Rows 100 to 200 become 50 to 100, and an odd last edge of 101 becomes 51, matching the
        // rounded-up copy. The destination stays, so the final transform scales up by about 2 to
        // make up for it.
        source = juce::Rectangle<int>::leftTopRightBottom (source.getX() / 2, source.getY() / 2, (source.getRight() + 1) / 2,
                                                           (source.getBottom() + 1) / 2);

        // A half-size picture placed between device pixels would be resampled once more (soft edges,
        // dim captions): it is moved to the nearest whole pixel instead, half a device pixel at most.
        if (drawnBy != nullptr)
        {
            const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
            const auto* top = drawnBy->getTopLevelComponent();
            const auto componentScale = juce::Component::getApproximateScaleFactorForComponent (drawnBy);
            // Dividing out the component's own scale leaves the factor for the top-level
            // component, in whose coordinates the corner is measured next.
            const auto devicePerTopPixel = componentScale > 0.0f ? scale / componentScale : 1.0f;
            const auto onDevice = top->getLocalPoint (drawnBy, destination.getTopLeft()) * devicePerTopPixel;
            const juce::Point<float> whole (std::round (onDevice.x), std::round (onDevice.y));

            // The shift is found in device pixels and divided back into destination units: from
            // 10.3 to 10 at scale 0.5 moves it by -0.6.
            if (scale > 0.0f)
                destination += (whole - onDevice) / scale;
        }
    }

    // The clipped image starts at its own 0, 0, so scaling comes first and the move to the
    // destination second.
    g.drawImageTransformed (picture.getClippedImage (source),
                            juce::AffineTransform::scale (destination.getWidth() / (float) source.getWidth(),
                                                          destination.getHeight() / (float) source.getHeight())
                                .translated (destination.getX(), destination.getY()));
}
