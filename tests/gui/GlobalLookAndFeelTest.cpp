/*
 * Calls the drawing methods of the look-and-feel classes directly on transparent images and checks
 * chosen pixels. No window is needed, and an alpha of 0 proves that nothing was drawn at that
 * spot. The expected colours come from Palette, so a changed palette entry does not break the
 * checks by itself.
 */
#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "HV_Shared_Lib/gui/HeaderComponent_LookAndFeel.h"
#include "HV_Shared_Lib/gui/Palette.h"

#include <gtest/gtest.h>

using halvane::gui::Palette;

TEST (GlobalLookAndFeel, AlertWithEmptyAreasGetsTheDefaultAreas)
{
    halvane::gui::GlobalLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 600, 300, true);
    juce::Graphics g (image);

    // Both areas go in empty, which asks drawAlert to fill in its defaults through these
    // references.
    juce::Rectangle<int> titleArea, messageArea;
    lookAndFeel.drawAlert (g, {100, 50, 400, 200}, "ERROR", "Something failed", titleArea, messageArea);

    // For the box at x 100 with width 400, the title is half as wide and centred on x 300, 10
    // pixels below the top. The message area is 240 wide on the same centre and starts 60 below
    // the top.
    EXPECT_EQ (titleArea, juce::Rectangle<int> (200, 60, 200, 30));
    EXPECT_EQ (messageArea, juce::Rectangle<int> (180, 110, 240, 70));
    EXPECT_EQ (image.getPixelAt (300, 240), Palette::background); // filled box
    EXPECT_EQ (image.getPixelAt (100, 150), Palette::accent);     // outline
    EXPECT_EQ (image.getPixelAt (50, 150).getAlpha(), 0);         // nothing outside
}

TEST (GlobalLookAndFeel, ProgressBarIsAPillUnlessSquare)
{
    halvane::gui::GlobalLookAndFeel lookAndFeel;
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&lookAndFeel);

    const auto render = [&] (int w, int h, double value)
    {
        bar.setSize (w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // The empty text keeps lettering off the centre pixel that is checked below.
        lookAndFeel.drawProgressBar (g, bar, w, h, value, {});
        return image;
    };

    const auto empty = render (200, 20, 0.0);
    EXPECT_EQ (empty.getPixelAt (100, 10), Palette::background);
    EXPECT_EQ (empty.getPixelAt (0, 0).getAlpha(), 0); // rounded corner

    const auto full = render (200, 20, 1.0);
    EXPECT_EQ (full.getPixelAt (100, 10), Palette::accent);

    // The bar does not own its look and feel, so the link is cut before the two locals are
    // destroyed.
    bar.setLookAndFeel (nullptr);
}

TEST (HeaderComponent_LookAndFeel, ButtonsAreOutlinedOnlyWhenHoveredPressedOrOn)
{
    halvane::gui::HeaderComponent_LookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (40, 20);

    for (const auto [highlighted, down, on, outlined] :
         {std::tuple{false, false, false, false}, std::tuple{true, false, false, true}, std::tuple{false, true, false, true},
          std::tuple{false, false, true, true}})
    {
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, {}, highlighted, down);
        // Pixel (3, 10) lies on the left outline, while the transparent centre checked next shows
        // that the button is never filled.
        EXPECT_EQ (image.getPixelAt (3, 10) == Palette::white, outlined);
        EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);
    }
}

TEST (GlobalLookAndFeel, AnInactivePopupItemIsDrawnAtThreeTenthsOpacityMarkAndTextAlike)
{
    halvane::gui::GlobalLookAndFeel lookAndFeel;
    // The brightest text pixel and the tick mark's alpha of an item drawn on a transparent image.
    const auto draw = [&lookAndFeel] (bool active)
    {
        juce::Image image (juce::Image::ARGB, 300, 40, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, {0, 0, 300, 40}, false, active, false, true, false, "Round Robin", {}, nullptr, nullptr);
        int textAlpha = 0;
        // Starting at x 60 keeps the tick mark out of the scan. The maximum is taken because the
        // edges of glyphs are blended and have lower alpha.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 60; x < image.getWidth(); ++x)
                textAlpha = juce::jmax (textAlpha, (int) image.getPixelAt (x, y).getAlpha());
        return std::pair { textAlpha, (int) image.getPixelAt (20, 20).getAlpha() };
    };

    const auto [activeText, activeMark] = draw (true);
    EXPECT_EQ (activeText, 255);
    EXPECT_EQ (activeMark, 255);
    const auto [inactiveText, inactiveMark] = draw (false);
    // Three tenths of 255 is 76.5, and the tolerance of 2 allows for rounding.
    EXPECT_NEAR (inactiveText, 77, 2);
    EXPECT_NEAR (inactiveMark, 77, 2);
}
