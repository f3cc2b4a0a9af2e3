/*
 * Gives painters their fonts by role and their colours by name. The constructor loads the
 * typefaces once into a map, and later font requests only look up the role and set the height.
 * Colours need no instance: a fixed table is tried first, then hexadecimal notation.
 */
#include "ArtStyle.h"
#include "ArtManifest.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <stdexcept>

namespace osmira::artgen
{
ArtStyle::ArtStyle (const juce::var& fontFiles, const juce::File& fontFolder)
{
    auto* object = fontFiles.getDynamicObject();
    // Without a "fonts" object the style is still built, and the error appears only when a painter
    // asks for a font.
    if (object == nullptr)
        return;

    for (const auto& property : object->getProperties())
    {
        const auto file = fontFolder.getChildFile (property.value.toString());
        const auto read = halvane::readRegularFile (file, maximumInputBytes);
        const auto& data = read.data;
        // An empty file counts as unreadable too.
        if (!read.wasRead() || data.isEmpty())
            throw std::runtime_error (("cannot read font " + file.getFullPathName()).toStdString());

        auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (typeface == nullptr)
            throw std::runtime_error (("not a usable font: " + file.getFullPathName()).toStdString());
        typefaces[property.name.toString()] = typeface;
    }
}

juce::Font ArtStyle::getFont (const juce::String& role, float height) const
{
    const auto found = typefaces.find (role);
    if (found == typefaces.end())
        throw std::runtime_error (("the manifest names no font for the role \"" + role + "\"").toStdString());
    return juce::Font (found->second).withHeight (height);
}

juce::Colour ArtStyle::getColour (const juce::String& nameOrHex)
{
    // Built on the first call and shared by later ones.
    static const std::map<juce::String, juce::Colour> named{
        {"panel", panel}, {"panelLight", panelLight},       {"frame", frame},   {"display", display},
        {"text", text},   {"secondaryText", secondaryText}, {"layerA", layerA}, {"layerB", layerB},
        {"bar", bar},
    };
    if (const auto found = named.find (nameOrHex); found != named.end())
        return found->second;

    if (nameOrHex.startsWithChar ('#'))
    {
        const auto hex = nameOrHex.substring (1);
        const auto value = static_cast<juce::uint32> (hex.getHexValue64());
        // Up to six digits carry no alpha, so "#333335" becomes 0xff333335, fully opaque;
        // "#80ffffff" keeps its own alpha of 0x80.
        return juce::Colour (hex.length() <= 6 ? (0xff000000u | value) : value);
    }
    throw std::runtime_error (("unknown colour \"" + nameOrHex + "\"").toStdString());
}
} // namespace osmira::artgen
