/*
 * Moves the clear button to the right edge once the base layout has run, so these bounds are the
 * ones that stay.
 */
#include "SearchBar.h"

namespace osmira::components
{
void SearchBar::resized()
{
    halvane::ptb::TextBar::resized();

    const auto width = juce::jmax (getWidth(), 0);
    const auto a = juce::roundToInt (0.2f * (float)getHeight());
    const auto f = juce::roundToInt (0.15f * (float)getWidth());
    const auto m = juce::jmin (width, (int)(0.5f * (float)a + (float)f));
    // In a 200 x 40 field a is 8 and f is 30, so m is 34 and the button sits at x 166, 24 high.
    clearButton.setBounds (width - m, a, m, juce::jmax (0, getHeight() - 2 * a));
}
} // namespace osmira::components
