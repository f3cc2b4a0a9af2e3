#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's colours: text, panel greys and the two layer colours. */
namespace colours
{
inline const juce::Colour foreground{0xffefeae6};
inline const juce::Colour background{0xff242322};
inline const juce::Colour backgroundBright = background.brighter (0.5f);
inline const juce::Colour darkGrey{0xff383838};
inline const juce::Colour textGrey{0xffa0a6a7};
inline const juce::Colour layerA{0xfff73a3a};
inline const juce::Colour layerB{0xffff8a2d};
inline const juce::Colour shade{0x80000000};
// Fully transparent as stored: its only user applies its own alpha.
inline const juce::Colour overlayGrey{0x00555555};
inline const juce::Colour nearBlack{0xff1a1a1a};
} // namespace colours
