/*
 * Puts the embedded font data into a shared registry and builds the interface's fonts from it by
 * name. The functions that return a font or typeface register first, so callers need no setup call
 * and can ask in any order.
 */
#include "lookandfeel/Fonts.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"

#include <FontData.h>

namespace osmira::lookandfeel
{
void registerEmbeddedFonts()
{
    auto& registry = *halvane::gui::FontRegistry::getInstance();

    // "Helvetica" is the name tested because its bold face is registered last: once the regular
    // face is found, the Oswald and Sintony pairs are already in. A family added below this pair
    // would fall outside that reasoning.
    if (registry.isRegistered ("Helvetica"))
        return;

    registry.registerTypeface ("Oswald", false, FontData::OswaldRegular_ttf, FontData::OswaldRegular_ttfSize);
    registry.registerTypeface ("Oswald", true, FontData::OswaldBold_ttf, FontData::OswaldBold_ttfSize);
    registry.registerTypeface ("Sintony", false, FontData::SintonyRegular_ttf, FontData::SintonyRegular_ttfSize);
    registry.registerTypeface ("Sintony", true, FontData::SintonyBold_ttf, FontData::SintonyBold_ttfSize);
    // Text asking for "Helvetica" is drawn with the Liberation Sans data.
    registry.registerTypeface ("Helvetica", false, FontData::LiberationSansRegular_ttf, FontData::LiberationSansRegular_ttfSize);
    registry.registerTypeface ("Helvetica", true, FontData::LiberationSansBold_ttf, FontData::LiberationSansBold_ttfSize);
}

juce::Typeface::Ptr getSharedTypeface()
{
    registerEmbeddedFonts();
    return halvane::gui::FontRegistry::getInstance()->findTypeface ("Helvetica", false);
}

namespace
{
juce::Font makeHelvetica (float height, bool bold)
{
    registerEmbeddedFonts();
    return halvane::gui::makeFont ("Helvetica", height, bold);
}
} // namespace

// Capitals of the shared face are 0.63 of the font's height: these heights keep them at least 14
// design pixels tall, 7 on screen at half size, where the editor opens.
juce::Font makeBodyFont()
{
    return makeHelvetica (23.0f, false);
}
juce::Font makeCaptionFont()
{
    return makeHelvetica (23.0f, true);
}
juce::Font makeSmallCaptionFont()
{
    return makeHelvetica (23.0f, true);
}
juce::Font makeTitleFont()
{
    // At 24 the capitals come to about 15.1 pixels, against 14.5 for the 23 fonts.
    return makeHelvetica (24.0f, true);
}

juce::Font makeLegendFont()
{
    registerEmbeddedFonts();
    return halvane::gui::makeFont ("Oswald", 27.0f, false);
}

juce::Font makeHeadingFont()
{
    registerEmbeddedFonts();
    return halvane::gui::makeFont ("Oswald", 27.0f, true);
}
} // namespace osmira::lookandfeel
