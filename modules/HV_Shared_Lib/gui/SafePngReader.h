#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

namespace halvane
{
/** Decodes PNG images that may be damaged or hostile without ever taking the process down.

    `checkChunks` walks the whole file: the signature, every chunk's length and CRC, a sane header
    (bounded dimensions, a valid depth and colour type), the palette where one is needed, the image
    data and the end chunk. `check` then also inflates the image data and checks every row's filter
    type and the exact amount of data the header promises. `decode` decodes a file whose chunks
    pass with libpng under its own error recovery, which inflates and checks the image data as it
    goes, so damage anywhere only gives a null image, with the reason `check` gives. The pixels are
    those the framework's PNG loader gives.

    Any thread; no state. */
class SafePngReader
{
public:
    /** Widest and tallest image accepted (film strips are tall: a wheel's is 38100 pixels), and the
        most pixels, so no header can ask for more memory than the largest picture needs many times over. */
    static constexpr std::uint32_t maxSide = 262144;
    static constexpr std::uint64_t maxPixels = std::uint64_t (1) << 25;

    /** Ok when the bytes are a whole, undamaged PNG; otherwise says what is wrong. */
    static juce::Result check (const void* data, std::size_t size);

    /** Ok when the chunks are whole and sane (no inflating: a quick look, for files about to be
        decoded later); otherwise says what is wrong. */
    static juce::Result checkChunks (const void* data, std::size_t size);

    /** The image, or a null image when the bytes fail the check or cannot be decoded; `problem`,
        when given, receives the reason. */
    static juce::Image decode (const void* data, std::size_t size, juce::String* problem = nullptr);

    /** As `decode`, at half the width and height (rounded up), each pixel the mean of the 2 x 2
        premultiplied pixels it covers; the full-size picture is never held. For pictures drawn at
        half their size or less. */
    static juce::Image decodeHalfSize (const void* data, std::size_t size, juce::String* problem = nullptr);

    /** An image at half its width and height, as `decodeHalfSize` gives it. */
    static juce::Image halve (const juce::Image& image);

private:
    static juce::Image decodeAtSize (const void* data, std::size_t size, bool halfSize, juce::String* problem);
};

} // namespace halvane
