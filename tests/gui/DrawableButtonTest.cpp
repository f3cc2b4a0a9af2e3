/*
 * Draws the icons of a DrawableButton into small images and reads single pixels back, so the
 * checks rest on what would be seen. Both SVGs are plain black, so another colour at the centre
 * proves that the button recoloured its icon. The square covers the corner pixel and the circle
 * leaves it empty, which lets the corner alpha tell which icon is in use.
 */
#include "HV_Shared_Lib/gui/DrawableButton.h"
#include "HV_Shared_Lib/gui/Palette.h"

#include <gtest/gtest.h>

namespace
{
const juce::String squareIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
const juce::String circleIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="2" fill="#000000"/></svg>)";

/** The centre colour and the corner alpha of an icon drawn at 10 x 10. */
std::pair<juce::Colour, int> probe (const juce::Drawable* icon)
{
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        // The inner scope destroys the Graphics before the pixels are read, so the drawing is
        // finished by then.
        juce::Graphics g (image);
        icon->drawWithin (g, {0.0f, 0.0f, 10.0f, 10.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    return {image.getPixelAt (5, 5), image.getPixelAt (0, 0).getAlpha()};
}
} // namespace

TEST (DrawableButton, HeaderButtonShowsALightIconThatTurnsWhiteWhilePressed)
{
    using halvane::gui::Palette;
    // The colours come in the order pressed, hovered, normal, the same order that setColours
    // takes.
    halvane::gui::DrawableButton button (squareIcon.toRawUTF8(), squareIcon.getNumBytesAsUTF8(), Palette::white,
                                         Palette::headerText, Palette::headerText);

    EXPECT_EQ (probe (button.getNormalImage()).first, Palette::headerText);
    EXPECT_EQ (probe (button.getOverImage()).first, Palette::headerText);
    EXPECT_EQ (probe (button.getDownImage()).first, Palette::white);
}

TEST (DrawableButton, RecolouringTwiceReplacesThePreviousColourNotBlack)
{
    halvane::gui::DrawableButton button (squareIcon.toRawUTF8(), squareIcon.getNumBytesAsUTF8(), juce::Colours::white,
                                         juce::Colours::grey, juce::Colours::grey);

    button.setColours (juce::Colours::red, juce::Colours::green, juce::Colours::blue);
    // A second call that still searched for black would find none left and keep the first set,
    // with blue as the normal colour instead of magenta.
    button.setColours (juce::Colours::yellow, juce::Colours::cyan, juce::Colours::magenta);

    EXPECT_EQ (probe (button.getNormalImage()).first, juce::Colours::magenta);
    EXPECT_EQ (probe (button.getOverImage()).first, juce::Colours::cyan);
    EXPECT_EQ (probe (button.getDownImage()).first, juce::Colours::yellow);
}

TEST (DrawableButton, ToggleWithTwoIconsShowsTheSecondWhenOffTheFirstWhenOnAndNoHoverIcon)
{
    halvane::gui::DrawableButton button (squareIcon.toRawUTF8(), squareIcon.getNumBytesAsUTF8(), juce::Colours::white,
                                         circleIcon.toRawUTF8(), circleIcon.getNumBytesAsUTF8(), juce::Colours::grey);
    button.setClickingTogglesState (true);
    button.updateImages();

    EXPECT_EQ (button.getOverImage(), button.getNormalImage()); // no hover icon of its own
    EXPECT_EQ (probe (button.getNormalImage()).second, 0);      // circle: empty corner
    // The circle spans 3 to 7 on both axes, so pixel (5, 5) is fully covered and shows the pure
    // colour without edge blending.
    EXPECT_EQ (probe (button.getNormalImage()).first, juce::Colours::grey);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (probe (button.getCurrentImage()).second, 255); // square fills the corner
    EXPECT_EQ (probe (button.getCurrentImage()).first, juce::Colours::white);
}
