#include "editor/LazyPngImage.h"

#include "HV_Shared_Lib/gui/SafePngReader.h"

#include <cstring>
#include <mutex>

namespace
{
constexpr unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
constexpr int pngColourTypeAlphaFlag = 4;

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
        sendDataChangeMessage();
        return decoded().getPixelData()->createLowLevelContext();
    }

    Ptr clone() override { return decoded().createCopy().getPixelData(); }

    // What the decoder makes its images with.
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::NativeImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        decoded().getPixelData()->initialiseBitmapData (bitmap, x, y, mode);

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    bool isDecoded()
    {
        const std::scoped_lock guard (lock);
        return pixels.isValid();
    }

private:
    const juce::Image& decoded()
    {
        const std::scoped_lock guard (lock);

        if (! pixels.isValid())
        {
            auto image = halvane::SafePngReader::decode (pngBytes.getData(), pngBytes.getSize());

            // The header promised this size and format; anything else (a damaged stream) shows as nothing.
            if (image.getWidth() != width || image.getHeight() != height)
                image = {};
            else if (image.getFormat() != pixelFormat)
                image = image.convertedToFormat (pixelFormat);

            pixels = image.isValid() ? image : juce::Image (pixelFormat, width, height, true);
            pngBytes.reset();
        }

        return pixels;
    }

    std::mutex lock;
    juce::MemoryBlock pngBytes;
    juce::Image pixels;
};
} // namespace

std::optional<LazyPngImage::Header> LazyPngImage::readHeader (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    constexpr size_t chunkOverhead = 12; // length, type and CRC
    constexpr size_t headerLength = 13;

    if (bytes == nullptr || size < sizeof (pngSignature) + chunkOverhead + headerLength
        || std::memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0)
        return std::nullopt;

    const auto* ihdr = bytes + sizeof (pngSignature);

    if (readPngUInt32 (ihdr) != headerLength || std::memcmp (ihdr + 4, "IHDR", 4) != 0)
        return std::nullopt;

    const auto width = readPngUInt32 (ihdr + 8), height = readPngUInt32 (ihdr + 12);
    const auto colourType = ihdr[17];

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

        if (length > size - offset - chunkOverhead)
            break;

        offset += chunkOverhead + length;
    }

    // The chunks end before any image data: not a picture the decoder would read.
    return std::nullopt;
}

juce::Image LazyPngImage::create (juce::MemoryBlock pngBytes)
{
    const auto header = readHeader (pngBytes.getData(), pngBytes.getSize());

    if (! header.has_value())
        return {};

    return juce::Image (*new LazyPngPixelData (std::move (pngBytes), *header));
}

bool LazyPngImage::isDecoded (const juce::Image& image)
{
    auto* data = dynamic_cast<LazyPngPixelData*> (image.getPixelData());
    return data != nullptr && data->isDecoded();
}
