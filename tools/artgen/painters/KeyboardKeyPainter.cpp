#include "KeyboardKeyPainter.h"

namespace osmira::artgen
{
namespace
{
void paintWhiteKey (juce::Graphics& g, const ArtEntry& entry)
{
    const auto& options = entry.options;
    const auto down = static_cast<bool> (options["down"]);
    const auto width = static_cast<float> (entry.frameWidth);
    const auto height = static_cast<float> (entry.frameHeight);
    const auto blackLength = static_cast<float> (options["blackLength"]);

    // the key's outline: its full width below the black keys, narrowed by the notches above; a notch
    // ends exactly where the black key ends, so every point of the keyboard belongs to one key's image
    juce::RectangleList<float> shape (juce::Rectangle<float> (0.0f, 0.0f, width, height - (down ? 9.0f : 4.0f)));
    if (const auto* notches = options["notches"].getArray())
        for (const auto& notch : *notches)
            shape.subtract (juce::Rectangle<float> (static_cast<float> (notch[0]), 0.0f,
                                                    static_cast<float> (notch[1]) - static_cast<float> (notch[0]), blackLength));

    const auto ivoryTop = down ? juce::Colour (0xffc9c3b7) : juce::Colour (0xffe6e1d6);
    const auto ivoryBottom = down ? juce::Colour (0xffe2ddd2) : juce::Colour (0xfffbf8f1);
    g.setGradientFill (juce::ColourGradient::vertical (ivoryTop, 0.0f, ivoryBottom, height));
    g.fillRectList (shape);

    g.saveState();
    g.reduceClipRegion (shape.toPath());

    // shade under the panel lip at the top, deeper on a pressed key
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (down ? 0.5f : 0.32f), 0.0f,
                                                       juce::Colours::transparentBlack, down ? 46.0f : 26.0f));
    g.fillRect (0.0f, 0.0f, width, 46.0f);

    // the black keys' shadow falls down and to the right of each notch
    if (const auto* notches = options["notches"].getArray())
        for (const auto& notch : *notches)
        {
            const auto from = static_cast<float> (notch[0]);
            const auto to = static_cast<float> (notch[1]);
            // the dark gap in front of the black key, part of this key's image
            g.setColour (juce::Colour (0xff2a2824));
            g.fillRect (from, blackLength, to - from, 2.0f);
            g.setColour (juce::Colours::black.withAlpha (0.16f));
            g.fillRect (from + 2.0f, blackLength + 2.0f, to - from + 3.0f, 6.0f);
            g.fillRect (to, 0.0f, 4.0f, blackLength + 6.0f);
            g.setColour (juce::Colours::black.withAlpha (0.12f));
            g.fillRect (to, 0.0f, 2.0f, blackLength + 4.0f);
        }

    // gaps between the keys: a dark line on the right, a light edge on the left
    g.setColour (juce::Colour (0xff3c3a36));
    g.fillRect (width - 1.0f, 0.0f, 1.0f, height);
    g.setColour (juce::Colours::white.withAlpha (down ? 0.25f : 0.7f));
    g.fillRect (0.0f, 0.0f, 1.0f, height);

    // a neighbour pushed down shows this key's side
    if (static_cast<bool> (options["leftDown"]))
    {
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xffb9b3a8), 0.0f, juce::Colour (0x00b9b3a8), 4.0f));
        g.fillRect (0.0f, blackLength, 4.0f, height - blackLength);
    }
    if (static_cast<bool> (options["rightDown"]))
    {
        g.setGradientFill (
            juce::ColourGradient::horizontal (juce::Colour (0x00000000), width - 5.0f, juce::Colour (0x66000000), width - 1.0f));
        g.fillRect (width - 5.0f, blackLength, 4.0f, height - blackLength);
    }

    // the front edge: a rounded lip, lit from above
    const auto front = height - (down ? 9.0f : 4.0f);
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.0f), front - 14.0f, juce::Colour (0xffcfc9bd), front));
    g.fillRect (0.0f, front - 14.0f, width, 14.0f);
    g.setColour (juce::Colour (0xff8d877c));
    g.fillRect (0.0f, front - 1.5f, width, 1.5f);
    g.restoreState();

    // the key's front face below the top surface
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffa8a296), front, juce::Colour (0xff6f6a62), height));
    g.fillRect (0.0f, front, width - 1.0f, height - front - (down ? 5.0f : 0.0f));
}

void paintBlackKey (juce::Graphics& g, const ArtEntry& entry)
{
    const auto down = static_cast<bool> (entry.options["down"]);
    const auto width = static_cast<float> (entry.frameWidth);
    const auto height = static_cast<float> (entry.frameHeight);

    // the whole image is the key (it is the key's click area): body, then the top surface on it
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xff050505), 0.0f, juce::Colour (0xff1c1c1d), width));
    g.fillRect (0.0f, 0.0f, width, height);

    const auto front = down ? 7.0f : 16.0f; // the sloped front part, shorter when pressed
    const auto top = juce::Rectangle<float> (3.5f, 0.0f, width - 8.0f, height - front - 2.0f);
    g.setGradientFill (juce::ColourGradient::vertical (down ? juce::Colour (0xff161617) : juce::Colour (0xff242426), 0.0f,
                                                       down ? juce::Colour (0xff0c0c0d) : juce::Colour (0xff101011),
                                                       top.getBottom()));
    g.fillRoundedRectangle (top, 2.5f);

    // gloss: a soft highlight on the upper left of the top surface
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::white.withAlpha (down ? 0.05f : 0.16f), top.getX(),
                                                         juce::Colours::white.withAlpha (0.0f), top.getCentreX()));
    g.fillRoundedRectangle (top.withTrimmedTop (8.0f).withTrimmedBottom (top.getHeight() * 0.35f).reduced (1.5f, 0.0f), 2.0f);

    // the front slope catching the light
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colour (0xff3a3a3c), top.getBottom(), juce::Colour (0xff121213), height));
    g.fillRect (juce::Rectangle<float> (2.0f, top.getBottom(), width - 5.0f, height - top.getBottom() - 1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRect (3.5f, top.getBottom() + 0.5f, width - 8.0f, 1.0f);

    // the shade of the panel lip on the key's back end
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.6f), 0.0f, juce::Colours::transparentBlack, 22.0f));
    g.fillRect (0.0f, 0.0f, width, 22.0f);
}
} // namespace

void KeyboardKeyPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&, const PaintContext&) const
{
    if (static_cast<bool> (entry.options["black"]))
        paintBlackKey (g, entry);
    else
        paintWhiteKey (g, entry);
}
} // namespace osmira::artgen
