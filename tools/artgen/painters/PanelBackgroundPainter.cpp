/*
 * Paints the editor's background from a layout held as JSON-like values in the manifest.
 * paintFrame fills the grounds, finds the layout and moves the origin; paintLayout then walks the
 * layout's lists in a fixed order, in which later items cover earlier ones. The small readers turn
 * untyped values into geometry, fonts and colours: malformed geometry throws, while missing lists
 * and style values fall back to defaults. PanelDrawing does the actual drawing.
 */
#include "PanelBackgroundPainter.h"

#include "ExtensionPanelPainter.h"
#include "PanelDrawing.h"

#include <stdexcept>

namespace osmira::artgen
{
namespace
{
juce::Rectangle<float> readBounds (const juce::var& value)
{
    // getArray gives null for anything that is not an array, including a missing property, so an
    // item without bounds stops the painting instead of landing at the origin.
    const auto* list = value.getArray();
    if (list == nullptr || list->size() != 4)
        throw std::runtime_error ("bounds must be [x, y, width, height]");
    return {static_cast<float> ((*list)[0]), static_cast<float> ((*list)[1]), static_cast<float> ((*list)[2]),
            static_cast<float> ((*list)[3])};
}

juce::Point<float> readPoint (const juce::var& value)
{
    const auto* list = value.getArray();
    if (list == nullptr || list->size() != 2)
        throw std::runtime_error ("a point must be [x, y]");
    return {static_cast<float> ((*list)[0]), static_cast<float> ((*list)[1])};
}

juce::Justification readJustification (const juce::var& value)
{
    const auto name = value.toString();
    if (name == "left")
        return juce::Justification::centredLeft;
    if (name == "right")
        return juce::Justification::centredRight;
    // Also the result for a missing or unknown name.
    return juce::Justification::centred;
}

// Lets the loops below treat a missing key as an empty list. The result refers into layout, or to
// the shared empty array, and is not a copy, so layout has to outlive its use.
const juce::Array<juce::var>& listOf (const juce::var& layout, const char* key)
{
    static const juce::Array<juce::var> none;
    const auto* list = layout[key].getArray();
    return list != nullptr ? *list : none;
}

/** A text style of the layout ("legendStyle", "captionStyle"), overridable per item. */
juce::Font readFont (const juce::var& item, const juce::var& defaults, const ArtStyle& style)
{
    // Looks in the item first, then in the layout's style, then takes the constant. A layout
    // without that style works too, because getProperty on a void value returns its default. An
    // item with "size" 20 and no "font" thus keeps the style's font at size 20.
    const auto role = item.getProperty ("font", defaults.getProperty ("font", "legend")).toString();
    const auto size = static_cast<float> (item.getProperty ("size", defaults.getProperty ("size", 17)));
    const auto tracking = static_cast<float> (item.getProperty ("tracking", defaults.getProperty ("tracking", 0.05)));
    auto font = PanelDrawing::tracked (style.getFont (role, size), tracking);
    // where neighbours stand close, a legend may be set narrower (never lower)
    font.setHorizontalScale (static_cast<float> (item.getProperty ("squeeze", 1.0)));
    return font;
}

juce::Colour readColour (const juce::var& item, const juce::var& defaults)
{
    return ArtStyle::getColour (item.getProperty ("colour", defaults.getProperty ("colour", "text")).toString());
}
} // namespace

void PanelBackgroundPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&,
                                         const PaintContext& context) const
{
    const auto& options = entry.options;
    const auto offsetY = static_cast<float> (options.getProperty ("offsetY", 0));
    const auto full =
        juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));

    // Trimmed rather than covered later, so that the panel's gradient starts at the layout's top
    // edge and not at the top of the image.
    PanelDrawing::fillPanelGround (g, full.withTrimmedTop (offsetY), ArtStyle::panel);
    if (offsetY > 0.0f)
        ExtensionPanelPainter::paintGround (g, full.withHeight (offsetY));

    const auto layout = context.manifest.getLayout (options["layout"].toString());
    if (layout.isVoid())
        throw std::runtime_error (("no layout \"" + options["layout"].toString() + "\" in the manifest").toStdString());

    // Restores the caller's origin on return, and also when a malformed item throws out of
    // paintLayout.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (juce::Point<int> (0, static_cast<int> (offsetY)));
    paintLayout (g, layout, context.style);
}

// The list order is the stacking order: wells lie under the section faces, insets on top of them,
// and lettering and marks come last. Moving a loop changes what hides what.
void PanelBackgroundPainter::paintLayout (juce::Graphics& g, const juce::var& layout, const ArtStyle& style)
{
    const auto titleBarHeight = static_cast<float> (layout.getProperty ("titleBarHeight", 24));
    // 0 means that drawSection derives the title's size from the height of the bar.
    const auto titleSize = static_cast<float> (layout.getProperty ("titleSize", 0));
    // Style for the "legends" list; rules and texts take captionStyle instead.
    const auto legendStyle = layout["legendStyle"];
    const auto captionStyle = layout["captionStyle"];

    for (const auto& well : listOf (layout, "wells"))
        PanelDrawing::drawWell (g, readBounds (well["bounds"]), static_cast<float> (well.getProperty ("radius", 6)),
                                ArtStyle::getColour (well.getProperty ("colour", "display").toString()));

    // A section's own "titleBar" overrides the common height, and 0 there leaves the bar out
    // together with its title.
    for (const auto& section : listOf (layout, "sections"))
        PanelDrawing::drawSection (g, style, readBounds (section["bounds"]), section["title"].toString(),
                                   static_cast<float> (section.getProperty ("titleBar", titleBarHeight)), titleSize);

    int screwIndex = 0;
    // Each screw's cross is turned half a radian further than the one before (0.35, 0.85, 1.35),
    // so neighbours do not look stamped. Reordering the list changes the turns.
    for (const auto& screw : listOf (layout, "screws"))
        PanelDrawing::drawScrew (g, readPoint (screw), 11.0f, 0.35f + 0.5f * static_cast<float> (screwIndex++));

    for (const auto& inset : listOf (layout, "insets"))
        PanelDrawing::drawWell (g, readBounds (inset["bounds"]), static_cast<float> (inset.getProperty ("radius", 5)),
                                ArtStyle::getColour (inset.getProperty ("colour", "#201F1E").toString()));

    // "from", "to" and "y" have no check and no default: a missing one reads as 0.
    for (const auto& rule : listOf (layout, "rules"))
        PanelDrawing::drawCaptionedRule (g, readFont (rule, captionStyle, style), rule["text"].toString(),
                                         static_cast<float> (rule["from"]), static_cast<float> (rule["to"]),
                                         static_cast<float> (rule["y"]), readColour (rule, captionStyle));

    for (const auto& legend : listOf (layout, "legends"))
    {
        const auto at = readPoint (legend["at"]);
        // The point is the middle of the legend's top edge, not its baseline or left end.
        PanelDrawing::drawLegend (g, readFont (legend, legendStyle, style), legend["text"].toString(), at.x, at.y,
                                  readColour (legend, legendStyle));
    }

    for (const auto& text : listOf (layout, "texts"))
    {
        g.setFont (readFont (text, captionStyle, style));
        g.setColour (readColour (text, captionStyle));
        // The last argument turns the ellipsis off: text too long for its bounds is cut without
        // dots.
        g.drawText (text["text"].toString(), readBounds (text["bounds"]), readJustification (text["justification"]), false);
    }

    for (const auto& mark : listOf (layout, "marks"))
    {
        const auto bounds = readBounds (mark["bounds"]);
        const auto colour = ArtStyle::getColour (mark.getProperty ("colour", "text").toString());
        const auto justification = readJustification (mark["justification"]);
        // Any other kind, or none, draws the product mark.
        if (mark["kind"].toString() == "maker")
            PanelDrawing::drawMakerMark (g, style, bounds, colour, justification);
        else
            PanelDrawing::drawProductMark (g, style, bounds, colour, justification);
    }
}
} // namespace osmira::artgen
