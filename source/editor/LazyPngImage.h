#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** A PNG picture that is decoded the first time its pixels are needed (drawn, read or copied), not
    when it is loaded: an editor builds every widget of both layouts and all their image strips, but
    draws only part of them, so most pictures of the archive never take the memory and the time of
    their decoding.

    The image has the size and pixel format the decoder will give it (ARGB when the PNG has an alpha
    channel or a transparency chunk, RGB otherwise), read from the PNG's header, so components size
    themselves and decide their opacity without decoding. A PNG whose data decodes to anything else
    then shows as a fully transparent picture of that size. The decoded pixels belong to the image's shared data, so
    every copy of the image (and every editor holding one from the image cache) shares one decoding.
    Decoding is guarded by a lock: any thread may draw the image. */
class LazyPngImage
{
public:
    struct Header
    {
        int width = 0, height = 0;
        bool hasAlpha = false;
    };

    /** Pictures longer than this side or with more pixels are refused by the header check (the longest
        image strips of the editor are some 40000 pixels tall and 3.3 million pixels big). */
    static constexpr int maximumSide = 65535;
    static constexpr juce::int64 maximumPixels = juce::int64 (1) << 26;

    /** The size and format a PNG will decode to, from its IHDR and the chunks before its first IDAT;
        nothing when the bytes are not a PNG with a sane header. */
    static std::optional<Header> readHeader (const void* data, size_t size);

    /** An image decoding the PNG bytes on first use, or a null image when the header check fails. */
    static juce::Image create (juce::MemoryBlock pngBytes);

    /** Whether the image's pixels have been decoded yet (false for any other image kind: tests). */
    static bool isDecoded (const juce::Image& image);
};
