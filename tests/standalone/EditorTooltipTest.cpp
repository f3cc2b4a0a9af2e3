// The tooltips of the editor's controls in a real window: the pointer rests on a control through the
// X server (XTEST) and the tip shows its text, for as long as the user's "TimeoutLength" setting says.

#include "EditorWindowFixture.h"

namespace
{
using osmira::testing::EditorWindowTest;

class EditorTooltipTest : public EditorWindowTest
{
protected:
    osmira::components::EditorTooltipWindow& tooltips() { return editor->getPanel().getTooltipWindow(); }

    /** Rests the pointer on the control and waits for a tip; the text it shows, empty for none. */
    juce::String tipAfterResting (juce::Component& control)
    {
        moveInSteps (uncoveredPoint (control));
        if (! pumpUntil ([this] { return tooltips().isShowing(); }, 3000))
            return {};
        return tooltips().getTipFor (control);
    }
};

TEST_F (EditorTooltipTest, RestingOnAControlShowsItsTooltip)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    // No window of this process has the keyboard: tips show all the same.
    openWindow();
    auto& frame = editor->getPanel().getFrame();

    for (auto* control : std::initializer_list<juce::Component*> { &frame.footer.undoButton, &frame.footer.tuningSlider,
                                                                  &frame.footer.ccAssignButton, &frame.header.settingsButton })
    {
        const auto expected = dynamic_cast<juce::TooltipClient&> (*control).getTooltip();
        ASSERT_TRUE (expected.isNotEmpty());
        EXPECT_EQ (tipAfterResting (*control), expected);
        // the tip lies inside the editor, beside the pointer
        EXPECT_TRUE (editor->getScreenBounds().contains (tooltips().getScreenBounds())) << expected;
        moveInSteps (uncoveredPoint (editor->getPanel().getMainPanel(), juce::Point<int> (200, 640)));
        EXPECT_TRUE (pumpUntil ([this] { return ! tooltips().isShowing(); }, 1000)) << "moving away hides " << expected;
    }
}

TEST_F (EditorTooltipTest, ATipHidesAfterTheTimeoutLengthAndShowsAgainOnlyAfterThePointerLeft)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    processor->getUserSettings().getTree().setProperty ("TimeoutLength", 0, nullptr); // "1" second
    openWindow();
    auto& undo = editor->getPanel().getFrame().footer.undoButton;

    EXPECT_EQ (tipAfterResting (undo), "Undo");
    const auto shown = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([this] { return ! tooltips().isShowing(); }, 4000)) << "the tip hides while the pointer rests";
    const auto shownFor = (int) (juce::Time::getMillisecondCounter() - shown);
    EXPECT_GE (shownFor, 900);
    EXPECT_LE (shownFor, 2000);
    pump (1500);
    EXPECT_FALSE (tooltips().isShowing()) << "and stays hidden while the pointer rests";

    processor->getUserSettings().getTree().setProperty ("TimeoutLength", 2, nullptr); // "3" seconds
    moveInSteps (uncoveredPoint (editor->getPanel().getMainPanel(), juce::Point<int> (200, 640)));
    pump (300);
    EXPECT_EQ (tipAfterResting (undo), "Undo");
    pump (2000);
    EXPECT_TRUE (tooltips().isShowing()) << "three seconds now";
}
} // namespace
