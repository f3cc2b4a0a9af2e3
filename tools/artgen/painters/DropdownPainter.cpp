#include "DropdownPainter.h"

#include "PanelDrawing.h"

#include <stdexcept>

namespace osmira::artgen
{
void DropdownPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                                  const PaintContext& context) const
{
    const auto& options = entry.options;
    const auto id = options["choices"].toString();
    const auto* texts = context.choiceTexts[juce::Identifier (id.isEmpty() ? "-" : id)].getArray();
    if (texts == nullptr || texts->size() != entry.frames)
        throw std::runtime_error ((entry.name + ": no " + juce::String (entry.frames) + " value texts of \"" + id +
                                   "\" (run with --texts from osmira-choicetexts)")
                                      .toStdString());

    const auto bounds = juce::Rectangle<float> (static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));
    PanelDrawing::drawWell (g, bounds.reduced (1.0f), 4.0f, ArtStyle::display);

    // the menu mark: a small downward chevron in the clickable corner (narrow windows go without)
    const auto withChevron = static_cast<bool> (options.getProperty ("chevron", true));
    const auto corner = bounds.withLeft (bounds.getRight() - juce::jmin (20.0f, bounds.getWidth()))
                            .withHeight (juce::jmin (20.0f, bounds.getHeight()));
    if (withChevron)
    {
        const auto markCentre = juce::Point<float> (corner.getCentreX() - 1.0f, bounds.getCentreY() + 1.0f);
        juce::Path chevron;
        chevron.addTriangle (markCentre.x - 4.0f, markCentre.y - 2.5f, markCentre.x + 4.0f, markCentre.y - 2.5f, markCentre.x,
                             markCentre.y + 2.5f);
        g.setColour (ArtStyle::secondaryText.withAlpha (0.8f));
        g.fillPath (chevron);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (corner.getX() - 1.0f, bounds.getY() + 6.0f, 1.0f, bounds.getHeight() - 12.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (corner.getX(), bounds.getY() + 6.0f, 1.0f, bounds.getHeight() - 12.0f);
    }

    // the choice text, shrunk to fit the window; narrow windows may break it over `lines` lines
    const auto text = (*texts)[frame.index].toString().toUpperCase();
    const auto area = withChevron ? bounds.withRight (corner.getX() - 2.0f).reduced (5.0f, 2.0f) : bounds.reduced (4.0f, 2.0f);
    const auto lines = juce::jmax (1, static_cast<int> (options.getProperty ("lines", 1)));
    const auto colour = ArtStyle::getColour (options.getProperty ("colour", "text").toString());

    // one line of capitals as tall as the panel's legends where they fit, read at half size; a text
    // that would be much smaller so takes more lines where the window allows them
    const auto oneLineFont = PanelDrawing::fitCaps (context.style, "legend", text, juce::jmin (14.5f, area.getHeight() + 2.0f),
                                                    area.getWidth(), 0.04f);
    if (lines == 1 || PanelDrawing::capHeightOf (oneLineFont) >= 11.0f)
    {
        g.setColour (colour);
        PanelDrawing::drawCaps (g, oneLineFont, text, area, juce::Justification::left);
        return;
    }

    auto size = static_cast<float> (options.getProperty ("fontSize", 15));
    auto font = PanelDrawing::tracked (context.style.getFont ("legend", size), 0.05f);
    // a text too long for one line takes more lines of a smaller size (a break loses a little width)
    if (lines > 1 && font.getStringWidthFloat (text) > area.getWidth())
    {
        size = juce::jmin (size, area.getHeight() / (float) lines);
        font = PanelDrawing::tracked (context.style.getFont ("legend", size), 0.05f);
    }
    const auto fits = [&] { return font.getStringWidthFloat (text) <= area.getWidth() * (lines == 1 ? 1.0f : 0.85f * (float) lines); };
    while (size > 9.0f && ! fits())
    {
        size -= 0.5f;
        font = PanelDrawing::tracked (context.style.getFont ("legend", size), 0.05f);
    }
    g.setFont (font);
    g.setColour (colour);
    const auto oneLine = font.getStringWidthFloat (text) <= area.getWidth();
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredLeft, oneLine ? 1 : lines, 1.0f);
}
} // namespace osmira::artgen
