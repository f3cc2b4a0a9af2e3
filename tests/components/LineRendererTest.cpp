/*
 * Checks how LineRenderer turns an array of values into a line, a fill beneath it and a dot at the
 * current position. setData hands over a pointer to the fixture's array; later edits to that array
 * show up after rebuild. Geometry is read from the plot area, the point and the path, while the
 * drawing itself is checked by sampling pixels.
 */
#include "components/LineRenderer.h"

#include <gtest/gtest.h>

#include <array>

namespace osmira::testing
{
namespace
{
using components::LineRenderer;

class LineRendererTest : public ::testing::Test
{
public:
    LineRendererTest() { values.fill (0.5f); }

    // Comes first so that JUCE's GUI side is running before the renderer is built and until after
    // it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    // The renderer reads this array again on rebuild, so it is declared earlier and outlives it.
    std::array<float, LineRenderer::numPoints> values {};
    LineRenderer renderer;

    juce::Image snapshot() { return renderer.createComponentSnapshot (renderer.getLocalBounds(), false, 1.0f); }
};

TEST_F (LineRendererTest, PlotAreaIsInsetAndNeverNegative)
{
    renderer.setSize (200, 148);
    // A margin of 24 on each side: 200 - 48 = 152 and 148 - 48 = 100.
    EXPECT_EQ (renderer.getPlotArea(), juce::Rectangle<float> (24.0f, 24.0f, 152.0f, 100.0f));
    renderer.setSize (40, 40);
    // 40 - 48 would be -8, so the size is held at 0 and the dot falls on the corner.
    EXPECT_EQ (renderer.getPlotArea(), juce::Rectangle<float> (24.0f, 24.0f, 0.0f, 0.0f));
    renderer.setData (values.data());
    renderer.setPosition (0.7f);
    EXPECT_EQ (renderer.getPoint(), juce::Point<float> (24.0f, 24.0f));
}

TEST_F (LineRendererTest, DotIsHiddenAtZeroAndSitsOnTheRightEdgeAtOne)
{
    renderer.setSize (200, 148);
    // Differs from the other values, which shows that position 1 reads the last point: y = 24 +
    // 0.75 * 100 = 99.
    values[LineRenderer::numPoints - 1] = 0.25f;
    renderer.setData (values.data());

    renderer.setPosition (0.0f);
    EXPECT_FALSE (renderer.isPointShown());
    // Without a dot the middle of the plot shows only the curve's fill, never white.
    EXPECT_NE (snapshot().getPixelAt (24, 74), juce::Colour (0xffffffff));

    renderer.setPosition (0.00002f);
    EXPECT_TRUE (renderer.isPointShown());
    EXPECT_NEAR (renderer.getPoint().x, 24.0f, 0.01f);

    renderer.setPosition (1.0f);
    EXPECT_TRUE (renderer.isPointShown());
    EXPECT_FLOAT_EQ (renderer.getPoint().x, 176.0f);
    EXPECT_FLOAT_EQ (renderer.getPoint().y, 24.0f + 0.75f * 100.0f);
    EXPECT_EQ (snapshot().getPixelAt (176, 99), juce::Colour (0xffffffff));

    // The line stops one step short of the right edge.
    EXPECT_NEAR (renderer.getLinePath().getBounds().getRight(), 24.0f + 152.0f * 1023.0f / 1024.0f, 0.01f);
}

TEST_F (LineRendererTest, FullValuesFillThePlotAndEmptyValuesDrawOnlyTheBottomLine)
{
    renderer.setSize (200, 148);
    values.fill (1.0f);
    renderer.setData (values.data());
    auto image = renderer.getImage();
    // The plot spans y from 24 to 124: row 24 is the line itself, 110 lies in the fill and 130 is
    // below the plot.
    EXPECT_EQ (image.getPixelAt (100, 24).getAlpha(), 255);
    EXPECT_GT (image.getPixelAt (100, 110).getAlpha(), 60);
    EXPECT_EQ (image.getPixelAt (100, 130).getAlpha(), 0);

    values.fill (0.0f);
    renderer.rebuild();
    image = renderer.getImage();
    EXPECT_EQ (image.getPixelAt (100, 124).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (100, 80).getAlpha(), 0);
}

TEST_F (LineRendererTest, ValuesChangedInPlaceShowOnlyAfterRebuild)
{
    renderer.setSize (200, 148);
    renderer.setData (values.data());
    const auto before = renderer.getLinePath().getBounds();
    values.fill (1.0f);
    EXPECT_EQ (renderer.getLinePath().getBounds(), before);
    renderer.rebuild();
    EXPECT_FLOAT_EQ (renderer.getLinePath().getBounds().getY(), 24.0f);
}

TEST_F (LineRendererTest, LineIsOpaqueAndFillHalfTransparent)
{
    renderer.setSize (200, 148);
    EXPECT_EQ (renderer.getLineGradient().getColour (0).getAlpha(), 255);
    EXPECT_EQ (renderer.getLineGradient().getColour (1), juce::Colour (0xffefeae6));
    EXPECT_EQ (renderer.getFillGradient().getColour (0).getAlpha(), 128);
    EXPECT_EQ (renderer.getFillGradient().getColour (1), juce::Colour (0xff777573).withAlpha ((juce::uint8) 128));
}
} // namespace
} // namespace osmira::testing
