/*
 * Places two icon buttons over the right end of a text bar and connects them to it. The first
 * empties the text; the second opens the popup, whose result is stored and then passed to
 * onSearchTypeChanged. The base class lays out the text, so resized() hands it the width taken by
 * the buttons through reservedRight.
 */
#include "SearchBar.h"

namespace halvane::ptb
{
namespace
{
const char clearIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 51 51"><path fill="#000000" d="M10.6 6.4 25.5 21.3 40.4 6.4a3 3 0 0 1 4.2 4.2L29.7 25.5l14.9 14.9a3 3 0 0 1-4.2 4.2L25.5 29.7 10.6 44.6a3 3 0 0 1-4.2-4.2l14.9-14.9L6.4 10.6a3 3 0 0 1 4.2-4.2z"/></svg>)";

const char optionsIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 34 20"><rect fill="#000000" x="0" y="0" width="34" height="4" rx="2"/><rect fill="#000000" x="0" y="8" width="34" height="4" rx="2"/><rect fill="#000000" x="0" y="16" width="34" height="4" rx="2"/></svg>)";
} // namespace

SearchBar::SearchBar()
    : clearButton (clearIcon, sizeof (clearIcon) - 1, "Clear Text"),
      optionsButton (optionsIcon, sizeof (optionsIcon) - 1, "Search Options")
{
    addAndMakeVisible (clearButton);
    addAndMakeVisible (optionsButton);
    // Passing true sends a change message, so emptying the bar reaches onTextChanged just as
    // typing does.
    clearButton.onClick = [this] { setText ({}, true); };
    optionsButton.onClick = [this]
    {
        optionsPopup.showPopupMenu (
            [this] (int result)
            {
                // Stored before the handler runs, so the next showPopupMenu() can tick this
                // choice.
                optionsPopup.selectedItemId = result;

                if (onSearchTypeChanged)
                    onSearchTypeChanged (result);
            });
    };

    optionsPopup.targetComponent = this;
    optionsPopup.menu.addItem (1, "Name");
    optionsPopup.menu.addItem (2, "Author");
    optionsPopup.menu.addItem (3, "Notes");
    optionsPopup.numberItems();
    maxLength = 15;
}

void SearchBar::resized()
{
    const auto w = juce::jmax (getWidth(), 0);
    const auto h = getHeight();
    const auto textWidth = juce::jmin (w, juce::roundToInt (0.7f * (float)w));
    // the text stays left of the clear and options buttons
    reservedRight = w - textWidth;
    // The base layout reads reservedRight, so this call must come after it is set.
    TextBar::resized();
    // A 200 x 40 bar gives the text 140 px, the clear button 30 x 24 at x = 140 and the options
    // button 18 x 22 at x = 176.
    const auto a = juce::roundToInt (0.2f * (float)h);
    const auto e = juce::jmax (0, h - 2 * a);
    const auto b = juce::roundToInt (0.15f * (float)w);
    const auto m = juce::jmin (w - textWidth, b);
    clearButton.setBounds (textWidth, a, m, e);
    const auto f = juce::roundToInt (0.03f * (float)w);
    const auto g = juce::roundToInt (0.03f * (float)h);
    optionsButton.setBounds (textWidth + m + f, a + g, juce::jmax (0, juce::jmin (w - textWidth - m, b) - 2 * f),
                             juce::jmax (0, e - 2 * g));
}
} // namespace halvane::ptb
