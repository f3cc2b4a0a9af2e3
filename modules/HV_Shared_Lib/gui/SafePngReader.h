#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

namespace halvane
{
/** Decodes PNG images that may be damaged or hostile without ever taking the process down.

    `check` walks the whole file before anything is decoded: the signature, every chunk's length
    and CRC, a sane header (bounded dimensions, a valid depth and colour type), the palette where
    one is needed, the image data and the end chunk; then it inflates the image data and checks
    every row's filter type and the exact amount of data the header promises. `decode` decodes a
    file that passed with libpng under its own error recovery, so a failure the check could not
    foresee still only gives a null image. The pixels are those the framework's PNG loader gives.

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

    /** The image, or a null image when the bytes fail the check or cannot be decoded; `problem`,
        when given, receives the reason. */
    static juce::Image decode (const void* data, std::size_t size, juce::String* problem = nullptr);
};

} // namespace halvane
