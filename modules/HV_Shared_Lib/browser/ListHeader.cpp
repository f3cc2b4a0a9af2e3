/*
 * Paints a title strip and works out how much of it the title may use. The free area is computed
 * anew on each paint from the search bar and the sibling components standing on the strip, so
 * moving a sibling takes effect with the strip's next repaint.
 */
#include "ListHeader.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
ListHeader::ListHeader (const juce::String& titleText) : title (titleText)
{
    setOpaque (true);
    addAndMakeVisible (searchBar);
    searchBar.setPlaceholderText ("Search...");
    searchBar.setJustification (juce::Justification::centredLeft);
}

void ListHeader::resized()
{
    if (!showSearchBar)
        return;

    // A strip of 400 by 40 gives the search bar x 100, y 8 and a size of 200 by 24.
    const auto x = juce::roundToInt (0.25f * (float)getWidth());
    const auto y = juce::roundToInt (0.2f * (float)getHeight());
    searchBar.setBounds (x, y, juce::jmax (0, getWidth() - 2 * x), juce::jmax (0, getHeight() - 2 * y));
}

void ListHeader::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Takes 80 percent of a channel, so 200 becomes 160; the alpha is passed on unchanged.
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) (int)((float)c * 0.8f); };
    g.setColour (
        juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
    g.setColour (findColour (juce::ListBox::textColourId));

    auto font = GUI_Base::lookAndFeel != nullptr ? GUI_Base::lookAndFeel->getHeaderFont() : g.getCurrentFont();
    const auto text = showSearchBar ? "   " + title : title;
    const auto area = getTitleArea();
    // Text 200 wide in an area of 150 gets three quarters of its font height.
    if (const auto width = font.getStringWidthFloat (text); width > (float) area.getWidth() && width > 0.0f)
        font.setHeight (font.getHeight() * (float) area.getWidth() / width);

    g.setFont (font);
    g.drawText (text, area, showSearchBar ? juce::Justification::left : juce::Justification::centred, true);
}

juce::Rectangle<int> ListHeader::getTitleArea() const
{
    const auto gap = juce::roundToInt ((float) getHeight() * 0.1f);
    auto left = 0, right = getWidth();
    const auto keepClearOf = [&] (juce::Rectangle<int> standing)
    {
        if (standing.isEmpty())
            return;
        // The side of the strip's middle on which a component's centre lies decides which end of
        // the title area it pushes in.
        if (standing.getCentreX() < getWidth() / 2)
            left = juce::jmax (left, standing.getRight() + gap);
        else
            right = juce::jmin (right, standing.getX() - gap);
    };

    if (showSearchBar && searchBar.isVisible())
        right = juce::jmin (right, searchBar.getX() - gap);

    // Siblings behind this opaque strip are covered by it, so just those in front count, with
    // their overlap moved into the strip's own coordinates.
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
            if (sibling != this && sibling->isVisible() && parent->getIndexOfChildComponent (sibling) > parent->getIndexOfChildComponent (this))
                keepClearOf (sibling->getBounds().getIntersection (getBounds()) - getPosition());

    // a centred title keeps the same distance from both ends
    if (! showSearchBar)
    {
        // With a width of 400, left 30 and right 300, both ends give up 100.
        const auto margin = juce::jmax (left, getWidth() - right);
        return getLocalBounds().reduced (margin, 0);
    }
    // Where the two limits cross, the area becomes empty instead of getting a negative width.
    return getLocalBounds().withLeft (left).withRight (juce::jmax (left, right));
}
} // namespace halvane::ptb
