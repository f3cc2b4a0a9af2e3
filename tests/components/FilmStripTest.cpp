/*
 * Checks how an image strip picks, splits and paints its frames. The position comes from an owning
 * slider or from a fixed proportion, and is turned into a frame index. Two-state strips are split
 * into a normal and a pressed image when the image is set. The test images carry the frame number
 * in their pixels, so the computed index and the painted result can be compared separately.
 */
#include "ComponentTestFixture.h"
#include "components/FilmStrip.h"

namespace osmira::testing
{
namespace
{
struct ProportionCase
{
    double proportion;
    int frame;
};

class FilmStripFrames : public ::testing::TestWithParam<ProportionCase>
{
};

TEST_P (FilmStripFrames, KnobStripShowsTheRoundedFrameOfTheSliderValue)
{
    juce::Slider owner;
    owner.setRange (0.0, 1.0);
    components::FilmStrip strip (&owner, {}, 127, false);
    strip.setImage (ComponentFixture::makeStrip (127), 127, false);
    // No notification is sent, so the strip has to read the slider's value when asked and cannot
    // depend on a callback.
    owner.setValue (GetParam().proportion, juce::dontSendNotification);

    EXPECT_EQ (strip.getCurrentFrame(), GetParam().frame);
    EXPECT_EQ (strip.getFrameWidth(), 4);
    EXPECT_EQ (strip.getFrameHeight(), 4);

    juce::Image painted (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (painted);
    strip.paint (g);
    EXPECT_EQ (ComponentFixture::frameAt (painted, 2, 2), GetParam().frame);
}

// With 127 frames the index is the proportion times 126, rounded to nearest. 0.5 gives 63 exactly,
// while 0.504 gives 63.504 and so 64, where cutting off the fraction would give 63.
INSTANTIATE_TEST_SUITE_P (FilmStrip, FilmStripFrames,
                          ::testing::Values (ProportionCase { 0.0, 0 }, ProportionCase { 0.5, 63 }, ProportionCase { 1.0, 126 },
                                             ProportionCase { 0.504, 64 }));

TEST (FilmStrip, TwoStateStripKeepsEvenFramesAndPressesTheOddOnes)
{
    juce::TextButton owner;
    components::FilmStrip strip (&owner, {}, 2, true);
    // The strip holds four frames but the count passed is 2, the number per state. Frames 0 and 2
    // become the normal image, 1 and 3 the pressed one. With frames 4 pixels high, y = 1 reads the
    // first and y = 5 the second.
    strip.setImage (ComponentFixture::makeStrip (4), 2, true);

    ASSERT_EQ (strip.getNumFrames(), 2);
    EXPECT_EQ (strip.getFrameHeight(), 4);
    EXPECT_EQ (ComponentFixture::frameAt (strip.getImage(), 1, 1), 0);
    EXPECT_EQ (ComponentFixture::frameAt (strip.getImage(), 1, 5), 2);
    EXPECT_EQ (ComponentFixture::frameAt (strip.getPressedImage(), 1, 1), 1);
    EXPECT_EQ (ComponentFixture::frameAt (strip.getPressedImage(), 1, 5), 3);
    EXPECT_FALSE (strip.isShowingPressedFrames());
}

TEST (FilmStrip, HorizontalTwoStateStripSplitsAlongItsWidth)
{
    auto source = ComponentFixture::makeStrip (4, 4, 4, true);
    // Starting at frame 1 and skipping every other one keeps frames 1 and 3, so the result is 2 x
    // 4 = 8 pixels wide.
    const auto pressed = components::FilmStrip::extractFrames (source, true, 1, 4);
    ASSERT_EQ (pressed.getWidth(), 8);
    EXPECT_EQ (ComponentFixture::frameAt (pressed, 1, 1), 1);
    EXPECT_EQ (ComponentFixture::frameAt (pressed, 5, 1), 3);
}

TEST (FilmStrip, ReversedStripShowsTheLastFrameAtZero)
{
    components::FilmStrip strip (nullptr, {}, 5, false);
    strip.setImage (ComponentFixture::makeStrip (5), 5, false);
    strip.setReversed (true);
    // There is no owner to ask, so the position is taken from the proportion field. Reversed, 0
    // maps to the last of five frames, index 4.
    strip.useFixedProportion = true;
    strip.proportion = 0.0f;
    EXPECT_EQ (strip.getCurrentFrame(), 4);
}

TEST (FilmStrip, MissingImageIsEmptyAndPaintsNothing)
{
    components::FilmStrip strip ("buttons/no-such-image.png");
    EXPECT_FALSE (strip.hasImage());
    EXPECT_EQ (strip.getWidth(), 0);
    EXPECT_EQ (strip.getHeight(), 0);
    // The image starts fully transparent, so an alpha of 0 after painting shows that nothing was
    // drawn.
    juce::Image painted (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (painted);
    strip.paint (g);
    EXPECT_EQ (painted.getPixelAt (1, 1).getAlpha(), 0);
}
} // namespace
} // namespace osmira::testing
