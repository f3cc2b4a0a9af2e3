// The editor's resize corner dragged through the X server (XTEST) in a host's window: the corner
// never leaves the screen's user area, which the test injects. A click the framework fetched early
// from its X connection is handled while the pointer stays still.

#include "EditorWindowFixture.h"

namespace
{
using osmira::testing::EditorWindowTest;

class PluginEditorWindowTest : public EditorWindowTest
{
protected:
    ~PluginEditorWindowTest() override { PluginEditor::setHostEnvironmentOverride (std::nullopt); }

    void dragBy (juce::Point<int> from, juce::Point<int> distance)
    {
        moveInSteps (from);
        input.leftButton (true);
        pump (50);
        for (int step = 1; step <= 10; ++step)
        {
            input.moveTo (from + distance * step / 10);
            pump (40);
        }
        pump (100);
        input.leftButton (false);
        pump (100);
    }
};

TEST_F (PluginEditorWindowTest, EnlargingWithTheCornerStopsWhereTheUserAreaEnds)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    // a user area smaller than the virtual screen, so that only the injected one can stop the corner
    const juce::Rectangle<int> userArea (0, 0, 1700, 1000);
    PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment { userArea, false });
    openWindow();
    window->setTopLeftPosition (306, 207);
    content.setSize (2000, 1400); // room for the editor to grow inside the host's window
    ASSERT_TRUE (pumpUntil ([this] { return editor->getScreenPosition() == juce::Point<int> (306, 207); }));
    const auto aspect = (double) editor->getWidth() / editor->getHeight();

    auto& corner = editor->getCornerResizer();
    dragBy (uncoveredPoint (corner), { 600, 400 });

    const auto bounds = editor->getScreenBounds();
    EXPECT_GT (bounds.getWidth(), 1300) << "the corner enlarged the editor";
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (306, 207)) << "keeping its top left";
    EXPECT_TRUE (userArea.contains (bounds)) << bounds.toString();
    EXPECT_TRUE (bounds.getRight() >= userArea.getRight() - 2 || bounds.getBottom() >= userArea.getBottom() - 2)
        << "up to the area's edge: " << bounds.toString();
    EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), aspect, 0.01);
    EXPECT_TRUE (userArea.contains (corner.getScreenBounds())) << "the corner stays in reach";
}

TEST_F (PluginEditorWindowTest, AClickFetchedEarlyFromTheConnectionIsHandledWhileThePointerStaysStill)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    auto& browser = editor->getPanel().getPatchBrowser();
    ASSERT_FALSE (browser.isVisible());
    moveInSteps (uncoveredPoint (editor->getPanel().getFrame().header.browseButton));
    pump (200);

    input.leftButton (true);
    input.leftButton (false);
    input.sync();
    // A pointer query reads the connection outside the framework's own reading of it, as its check
    // for finished paints does: the press and the release now wait in the connection's queue.
    juce::ModifierKeys::getCurrentModifiersRealtime();

    // Nothing more arrives from the server: no movement, no nudge.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! browser.isVisible() && juce::Time::getMillisecondCounter() < end)
        pump (10);
    EXPECT_TRUE (browser.isVisible()) << "the click on Browse was never handled";
}
} // namespace
