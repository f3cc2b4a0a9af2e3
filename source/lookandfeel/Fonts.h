#pragma once

#include <juce_graphics/juce_graphics.h>

namespace osmira::lookandfeel
{
/** Registers the embedded typefaces under the names the widgets ask for: "Oswald", "Sintony" and
    "Helvetica", each with its bold face. Cheap after the first call. Message thread. */
void registerEmbeddedFonts();

/** The "Helvetica" regular face, shared by every caller. */
juce::Typeface::Ptr getSharedTypeface();

/** The product's text fonts; the bold ones use the embedded bold face. */
juce::Font makeBodyFont();
juce::Font makeCaptionFont();
juce::Font makeSmallCaptionFont();
juce::Font makeTitleFont();

/** The captions and headings the panels draw themselves, set in Oswald as the artwork's legends
    and section titles are: capitals 14.8 pixels tall, so they read at half size. */
juce::Font makeLegendFont();
juce::Font makeHeadingFont();
} // namespace osmira::lookandfeel
