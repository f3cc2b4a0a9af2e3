#pragma once

#include "lookandfeel/Colours.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace osmira::artgen
{
/** The instrument's colours and the typefaces the painters draw text with. Fonts are loaded from
    the TTF files the manifest names, found in the folder given on the command line, so the
    pictures never depend on the fonts installed on the build machine. */
class ArtStyle
{
public:
    /** Loads every font of the manifest's "fonts" object (role -> file name) from the folder;
        throws std::runtime_error when one cannot be read. */
    ArtStyle (const juce::var& fontFiles, const juce::File& fontFolder);

    /** A font of the given role ("title", "legend", ...) and height in pixels. */
    juce::Font getFont (const juce::String& role, float height) const;

    /** A colour by name ("panel", "frame", "text", "layerA", ...) or as "#RRGGBB" / "#AARRGGBB". */
    static juce::Colour getColour (const juce::String& nameOrHex);

    // The editor's own colours, so the pictures and the widgets drawn in code always agree.
    static inline const juce::Colour panel = colours::background;
    static inline const juce::Colour panelLight{0xff6d6c6b};
    static inline const juce::Colour frame = colours::darkGrey;
    static inline const juce::Colour display = colours::nearBlack;
    static inline const juce::Colour text = colours::foreground;
    static inline const juce::Colour secondaryText = colours::textGrey;
    static inline const juce::Colour layerA = colours::layerA;
    static inline const juce::Colour layerB = colours::layerB;
    static inline const juce::Colour bar{0xff333335};

private:
    std::map<juce::String, juce::Typeface::Ptr> typefaces;
};
} // namespace osmira::artgen
