/*
 * Checks how the browser's look-and-feel turns a scale and a palette into sizes, fonts, colours
 * and drawn pixels. The maker's class supplies the base look and the product's class changes the
 * accent, so several tests compare the two or look for the product's accent in a painted image.
 * Widgets get the look-and-feel handed down through their parents, and that path is tested as
 * well. Drawing tests paint into a small image and read single pixels.
 */
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/browser/IconButton.h"
#include "browser/PatchBrowserLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Expected sizes at one scale. The values at scale 1, which are 36, 30 and 40, are multiplied by
// the scale: 1.25 gives 45, 37.5 and 50.
struct ScaleCase
{
    float scale;
    int rowHeight;
    float textFont;
    float headerFont;
};

class LookAndFeelScaleTest : public ::testing::TestWithParam<ScaleCase>
{
};
} // namespace

TEST_P (LookAndFeelScaleTest, RowHeightAndFontsFollowTheScale)
{
    const auto& c = GetParam();
    halvane::ptb::LookAndFeel lookAndFeel;
    lookAndFeel.scale = c.scale;
    EXPECT_EQ (lookAndFeel.getRowHeight(), c.rowHeight);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextFont().getHeight(), c.textFont);
    EXPECT_FLOAT_EQ (lookAndFeel.getHeaderFont().getHeight(), c.headerFont);
    // The corner size is the exception and stays at 8 whatever the scale is.
    EXPECT_FLOAT_EQ (lookAndFeel.getCornerSize(), 8.0f);
}

INSTANTIATE_TEST_SUITE_P (Scales, LookAndFeelScaleTest,
                          ::testing::Values (ScaleCase{1.0f, 36, 30.0f, 40.0f}, ScaleCase{1.25f, 45, 37.5f, 50.0f},
                                             ScaleCase{1.5f, 54, 45.0f, 60.0f}));

TEST (LookAndFeel, ButtonFontNeverTallerThanTheButton)
{
    halvane::ptb::LookAndFeel lookAndFeel;
    lookAndFeel.scale = 2.0f;
    juce::TextButton button;
    button.setSize (100, 20);
    // At scale 2 the font is as tall as the height passed in, 20. At scale 1 it is 16, which fits
    // below the same limit.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 20.0f);
    lookAndFeel.scale = 1.0f;
    button.setSize (100, 50);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 16.0f);
}

namespace
{
struct ColourCase
{
    int colourId;
    juce::uint32 base;
    juce::uint32 product;
};
} // namespace

TEST (LookAndFeel, ColourIdsAfterInitColoursInTheMakersAndTheProductsLook)
{
    // Four entries differ between the two looks, and each is the accent: list outline, scroll bar
    // thumb, progress foreground and caret. The remaining ones must stay equal, so a change to the
    // base palette has to be made in both columns.
    const std::vector<ColourCase> cases{
        {juce::ListBox::textColourId, 0xffffffff, 0xffffffff},
        {juce::ListBox::outlineColourId, 0xfffe5000, 0xfff73a3a},
        {juce::ListBox::backgroundColourId, 0x00ffffff, 0x00ffffff},
        {juce::ScrollBar::thumbColourId, 0xfffe5000, 0xfff73a3a},
        {juce::ScrollBar::backgroundColourId, 0xff2b2b2b, 0xff2b2b2b},
        {juce::TextButton::buttonColourId, 0xff2b2b2b, 0xff2b2b2b},
        {juce::TextEditor::backgroundColourId, 0xff676767, 0xff676767},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff858585, 0xff858585},
        {juce::ProgressBar::backgroundColourId, 0xff383838, 0xff383838},
        {juce::ProgressBar::foregroundColourId, 0xfffe5000, 0xfff73a3a},
        {juce::CaretComponent::caretColourId, 0xfffe5000, 0xfff73a3a},
        {juce::DrawableButton::backgroundColourId, 0x00000000, 0x00000000},
        {juce::DrawableButton::backgroundOnColourId, 0x00000000, 0x00000000},
    };

    halvane::ptb::LookAndFeel maker;
    osmira::lookandfeel::PatchBrowser product;

    for (const auto& c : cases)
    {
        // Adds the colour id in hex to a failure message, since both checks below look the same
        // for each case.
        SCOPED_TRACE (juce::String::toHexString (c.colourId).toStdString());
        EXPECT_EQ (maker.findColour (c.colourId).getARGB(), c.base);
        EXPECT_EQ (product.findColour (c.colourId).getARGB(), c.product);
    }

    EXPECT_EQ (product.getAccentColour().getARGB(), 0xfff73a3au);
    EXPECT_EQ (product.getBackgroundColour(), maker.getBackgroundColour());
    EXPECT_EQ (product.getRowHeight(), 36);
}

TEST (LookAndFeel, AReRunOfInitColoursTakesASubclassPalette)
{
    struct GreenPanel : halvane::ptb::LookAndFeel
    {
        // The base constructor can't reach this class's getPanelColour(), because virtual calls
        // made there stop at the base. Running initColours() again from here fills the table with
        // the override.
        GreenPanel() { initColours(); }
        juce::Colour getPanelColour() const override { return juce::Colours::green; }
    } lookAndFeel;

    EXPECT_EQ (lookAndFeel.findColour (juce::ProgressBar::backgroundColourId), juce::Colours::green);
}

namespace
{
struct Widget : halvane::ptb::GUI_Base, juce::Component
{
    // Counts the calls, so the test can tell one update from none or several.
    void updateLookAndFeel() override { ++updates; }
    int updates = 0;
};
} // namespace

TEST (GUI_Base, PropagationStopsBelowAPlainComponent)
{
    halvane::ptb::LookAndFeel lookAndFeel;
    Widget top, direct, belowDirect, belowPlain;
    juce::Component plain;
    top.addChildComponent (direct);
    direct.addChildComponent (belowDirect);
    top.addChildComponent (plain);
    plain.addChildComponent (belowPlain);

    top.setBrowserLookAndFeel (&lookAndFeel);
    // The look-and-feel is handed on through children that are GUI_Base themselves. A plain
    // component ends the walk, so belowPlain is not reached although it is a GUI_Base.
    top.propagateToChildren (top);

    EXPECT_EQ (direct.getBrowserLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (belowDirect.getBrowserLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (belowDirect.updates, 1);
    EXPECT_EQ (belowPlain.getBrowserLookAndFeel(), nullptr);
    EXPECT_EQ (belowPlain.updates, 0);
    EXPECT_EQ (direct.GUI_Base::component, nullptr);
}

TEST (LookAndFeel, ListRowCornerMarkIsDrawnInTheAccent)
{
    osmira::lookandfeel::PatchBrowser lookAndFeel;
    juce::Image image (juce::Image::ARGB, 200, 36, true);
    {
        // The block ends the Graphics object before the pixels are read, so the drawing is
        // complete by then.
        juce::Graphics g (image);
        lookAndFeel.drawListRow (0, g, 200, 36, {}, false, true);
    }
    // The triangle fills the bottom-right corner left of the stripe.
    EXPECT_EQ (image.getPixelAt (190, 35).getARGB(), 0xfff73a3au);
    // A point near the top and away from the corner, which would fail if the whole row were filled
    // with the accent.
    EXPECT_NE (image.getPixelAt (150, 2).getARGB(), 0xfff73a3au);
}

TEST (IconButton, DrawsItsIconInTheProductAccentOnceItHasTheLookAndFeel)
{
    const char square[] =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect fill="#000000" x="0" y="0" width="10" height="10"/></svg>)";
    osmira::lookandfeel::PatchBrowser lookAndFeel;
    // The size leaves out the closing zero of the literal. The square is black in the SVG, so the
    // accent found at the centre later must come from the look-and-feel.
    halvane::ptb::IconButton button (square, sizeof (square) - 1, "Tip");
    EXPECT_EQ (button.getTooltip(), "Tip");
    button.setSize (40, 40);
    button.setBrowserLookAndFeel (&lookAndFeel);
    button.updateLookAndFeel();
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), 0xfff73a3au);
}

TEST (LookAndFeel, TickedPopupItemWithoutIconShowsAnAccentDot)
{
    osmira::lookandfeel::PatchBrowser lookAndFeel;
    // The two calls differ in the ticked flag alone, so the accent at (15, 15) can be put down to
    // the tick.
    auto drawItem = [&lookAndFeel] (bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, {0, 0, 200, 30}, false, true, false, ticked, false, "Author", {}, nullptr, nullptr);
        return image.getPixelAt (15, 15).getARGB();
    };

    EXPECT_EQ (drawItem (true), 0xfff73a3au);
    EXPECT_NE (drawItem (false), 0xfff73a3au);
}

TEST (LookAndFeel, MacroKnobPointerSitsAtTheValueAngleInTheAccent)
{
    osmira::lookandfeel::PatchBrowser lookAndFeel;
    juce::Slider slider;
    slider.setSize (100, 100);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        // The start and end angles of 0 and 1 would put half way at 0.5 radians, to the right of
        // the top. The pointer is expected straight up, so the expected position does not follow
        // these two arguments.
        lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, 0.0f, 1.0f, slider);
    }
    // Half way is straight up, 22.5 pixels above the centre.
    EXPECT_EQ (image.getPixelAt (50, 27).getARGB(), 0xfff73a3au);
    // The point mirrored below the centre. It would fail if the accent went all the way round the
    // knob instead of marking one direction.
    EXPECT_NE (image.getPixelAt (50, 73).getARGB(), 0xfff73a3au);
}
