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

    // the menu mark: a small downward chevron in the clickable corner
    const auto corner = bounds.withLeft (bounds.getRight() - juce::jmin (20.0f, bounds.getWidth()))
                            .withHeight (juce::jmin (20.0f, bounds.getHeight()));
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

    // the choice text, shrunk to fit the window
    const auto text = (*texts)[frame.index].toString().toUpperCase();
    const auto area = bounds.withRight (corner.getX() - 2.0f).reduced (7.0f, 2.0f);
    auto size = static_cast<float> (options.getProperty ("fontSize", 15));
    auto font = PanelDrawing::tracked (context.style.getFont ("legend", size), 0.05f);
    while (size > 9.0f && font.getStringWidthFloat (text) > area.getWidth())
    {
        size -= 0.5f;
        font = PanelDrawing::tracked (context.style.getFont ("legend", size), 0.05f);
    }
    g.setFont (font);
    g.setColour (ArtStyle::getColour (options.getProperty ("colour", "text").toString()));
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredLeft, 1, 1.0f);
}
} // namespace osmira::artgen
