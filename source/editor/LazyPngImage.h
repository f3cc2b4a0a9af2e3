#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

    /** True for an image made by `create`. */
    static bool isLazy (const juce::Image& image);

    /** Whether the image's pixels have been decoded yet (false for any other image kind: tests). */
    static bool isDecoded (const juce::Image& image);
    static bool isDecodedAtHalfSize (const juce::Image& image);

    /** The picture at half its width and height (rounded up), each pixel the mean of the 2 x 2 it
        covers: decoded once without the full-size pixels (or made from them when those are decoded
        already) and shared by every copy; a null image for an image of any other kind. */
    static juce::Image halfSizeOf (const juce::Image& image);

    /** Decodes the full-size or half-size pixels now, unless that is done already (any thread: a
        draw wanting the same pixels meanwhile waits for them). Nothing for another kind of image. */
    static void decodeNow (const juce::Image& image, bool halfSize);

    /** True when pictures shown at this many device pixels per picture pixel are drawn from their
        half-size pixels (half or less, with a little room for rounding in the editor's scale). */
    static bool showsAtHalfSize (float devicePixelsPerPicturePixel) noexcept { return devicePixelsPerPicturePixel <= 0.5f + 1.0e-3f; }

    /** True when `draw` would draw this area from the half-size pixels: the image is of this kind,
        the area's edges fall on whole half-size pixels and the context shows it at half its size or
        less (the editor at its smallest scales). */
    static bool drawsAtHalfSize (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, juce::Rectangle<int> source);

    /** Draws the `source` area of the image stretched over `destination`, from the half-size pixels
        where they show all the screen can: a small editor then neither decodes nor keeps the full
        pictures, and copies its pixels instead of resampling them. Given the component whose
        coordinates `destination` is in, a half-size picture that would fall between device pixels
        is moved to the nearest whole one (half a device pixel at most), so it stays as crisp. */
    static void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, juce::Rectangle<int> source,
                      const juce::Component* drawnBy = nullptr);
};
