/*
 * Places the bar's buttons as shares of its width, clamping the side buttons to the room that is
 * left.
 */
#include "browser/LayerBrowserBottomBar.h"

namespace osmira::components
{
void LayerBrowserBottomBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto scaled = [] (double value) { return juce::roundToInt (value); };
    // At 1000 by 60, e is 25, c is 200, g is 90 and d is 6: Init spans 25 to 175, Prev starts at
    // 200, Next at 290, Close at 400 and Random at 825, each 48 high.
    const int e = scaled (0.025 * w), c = scaled (0.2 * w), g = scaled (0.09 * w), d = scaled (0.1 * h);
    const int top = juce::jmin (h, d), H = h - top - juce::jmin (h - top, d), a = juce::jmin (w, c);
    const int p = juce::jmin (w - a, g), n = juce::jmin (w - a - p, g), r = juce::jmin (w - a - p - n, c);

    initPatchButton.setBounds (e, top, juce::jmax (a - 2 * e, 0), juce::jmax (H, 0));
    prevButton.setBounds (a, top, p, H);
    nextButton.setBounds (a + p, top, n, H);
    closeButton.setBounds ((w - c) / 2, top, c, H);
    randomButton.setBounds (w - r + e, top, juce::jmax (r - 2 * e, 0), juce::jmax (H, 0));
}
} // namespace osmira::components
