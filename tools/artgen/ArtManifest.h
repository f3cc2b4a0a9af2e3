#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace osmira::artgen
{
/** Largest manifest, font or text table the generator reads (each is read only when it is a regular file). */
inline constexpr size_t maximumInputBytes = 64 * 1024 * 1024;

/** One image of the archive as the manifest describes it: its entry name, how many frames it
    holds and how large each is, how the frames are laid out, and which painter draws them. */
struct ArtEntry
{
    juce::String name;  // archive entry, e.g. "backgrounds/main.png"
    int frames = 1;     // frames in the strip
    int frameWidth = 0; // pixels of one frame
    int frameHeight = 0;
    bool horizontal = false; // frames side by side instead of one below another (frame 0 first)
    int interleave = 1;      // frames per step: 2 puts "pressed" after each "normal" frame
    bool opaque = false;     // written without an alpha channel
    juce::String painter;    // painter kind
    juce::var options;       // the painter's own options

    int getImageWidth() const noexcept { return horizontal ? frameWidth * frames : frameWidth; }
    int getImageHeight() const noexcept { return horizontal ? frameHeight : frameHeight * frames; }
};

/** The art manifest: every image entry, the fonts the painters use and the shared layouts
    (section frames and legends) that several backgrounds draw. */
class ArtManifest
{
public:
    /** Parses the manifest text; throws std::runtime_error naming what is wrong. */
    static ArtManifest parse (const juce::String& jsonText);
    static ArtManifest load (const juce::File& file);

    const std::vector<ArtEntry>& getEntries() const noexcept { return entries; }
    const juce::var& getFonts() const noexcept { return fonts; }

    /** The on-screen keyboard's geometry (see KeyboardLayout), or a void var when there is none. */
    const juce::var& getKeyboard() const noexcept { return keyboard; }

    /** A named layout of the "layouts" object, or a void var. */
    juce::var getLayout (const juce::String& name) const;

private:
    std::vector<ArtEntry> entries;
    juce::var fonts;
    juce::var layouts;
    juce::var keyboard;
};
} // namespace osmira::artgen
