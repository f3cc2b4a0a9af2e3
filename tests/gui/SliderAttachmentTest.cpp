/*
 * Tests the two-way link between a float parameter and a slider. Host changes must move the slider
 * without notifying its listeners, and slider changes must reach the parameter inside exactly one
 * begin and end pair. The fixture owns the parameter, undo manager and slider; each test creates
 * the attachment as a local, so it is destroyed before the objects it refers to. Locking the
 * parameter or disconnecting the attachment stops the transfer.
 */
#include "HV_Shared_Lib/gui/SliderAttachment.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/gui/Slider.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"

#include <gtest/gtest.h>

using osmira::test::GestureCounter;
using osmira::test::makeMouseEvent;

namespace
{
struct SliderAttachmentTest : public ::testing::Test
{
    // The mouse helpers need a real size to work with: the click at 20, 100 is the centre of these
    // bounds.
    SliderAttachmentTest() { slider.setBounds (0, 0, 40, 200); }

    std::unique_ptr<halvane::gui::SliderAttachment> attach (bool connected = true)
    {
        return std::make_unique<halvane::gui::SliderAttachment> (&parameter, slider, &undoManager, false, connected);
    }

    void click (juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> centre{20.0f, 100.0f};
        slider.mouseDown (makeMouseEvent (slider, centre, modifiers));
        slider.mouseUp (makeMouseEvent (slider, centre, modifiers));
    }

    // The range is 0 to 4 and the default is 1, which is the value the tests expect wherever
    // nothing has moved the parameter.
    halvane::ProcessorParameterFloat parameter{"DelayTime", "Delay Time", {0.0f, 4.0f}, 1.0f, {}, {}, {}};
    juce::UndoManager undoManager;
    halvane::gui::Slider slider;
};

struct NotificationCounter : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F (SliderAttachmentTest, NamesTheSliderAndShowsTheParameter)
{
    // Set before attaching, so the slider can only show 3 if the attachment reads the current
    // value when it is created.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (3.0f));
    auto attachment = attach();
    EXPECT_EQ (slider.getName(), "DelayTime");
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);
    // In this range 2.0 is the normalised value 0.5, so both sides format the same value.
    EXPECT_EQ (slider.getTextFromValue (2.0), parameter.getText (0.5f, 0));
}

TEST_F (SliderAttachmentTest, HostChangesMoveTheSliderWithoutNotifyingIt)
{
    auto attachment = attach();
    NotificationCounter counter;
    slider.addListener (&counter);
    GestureCounter gestures (parameter);

    parameter.setValueNotifyingHost (parameter.convertTo0to1 (2.0f));

    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (gestures.changes, 1); // no echo back into the parameter
    slider.removeListener (&counter);
}

TEST_F (SliderAttachmentTest, DisconnectedItForwardsNothing)
{
    // Differs from the parameter's 1.0, which shows that attaching while disconnected leaves the
    // slider alone.
    slider.setValue (0.5, juce::dontSendNotification);
    auto attachment = attach (false);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);

    slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter.get(), 1.0f);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (2.0f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);

    // The flag is consulted at each change and not just at construction, so the next slider move
    // gets through.
    attachment->connected = true;
    slider.setValue (3.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter.get(), 3.5f);
}

// A lock blocks both directions: the host cannot move the slider off its default, and the slider
// cannot change the parameter.
TEST_F (SliderAttachmentTest, LockedParameterDoesNotMove)
{
    auto attachment = attach();
    parameter.setLocked (true);

    parameter.setValueNotifyingHost (parameter.convertTo0to1 (3.0f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);

    slider.setValue (2.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter.get(), 1.0f);
}

TEST_F (SliderAttachmentTest, ChangeOutsideADragIsOneCompleteGesture)
{
    auto attachment = attach();
    GestureCounter gestures (parameter);

    slider.setValue (2.5, juce::sendNotificationSync);

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_FLOAT_EQ (parameter.get(), 2.5f);
}

// The gesture is tied to the mouse button, so it opens and closes even though no value changes.
TEST_F (SliderAttachmentTest, ClickWithoutDragIsExactlyOneGesture)
{
    auto attachment = attach();
    GestureCounter gestures (parameter);

    click();

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (SliderAttachmentTest, DragIsOneGestureOverItsWholeLength)
{
    auto attachment = attach();
    GestureCounter gestures (parameter);

    slider.mouseDown (makeMouseEvent (slider, {20.0f, 100.0f}));
    // Moving up a vertical slider raises its value. These three changes must join the gesture
    // opened by the press and not start their own.
    for (float y : {90.0f, 80.0f, 60.0f})
        slider.mouseDrag (makeMouseEvent (slider, {20.0f, y}, juce::ModifierKeys::leftButtonModifier, 1, true));
    slider.mouseUp (makeMouseEvent (slider, {20.0f, 60.0f}, juce::ModifierKeys::leftButtonModifier, 1, true));

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_GT (parameter.get(), 1.0f);
}

// JUCE sliders can reset on an alt-click as well as on a double click; only the double click may
// return to the default of 1 here.
TEST_F (SliderAttachmentTest, AltClickDoesNotResetButDoubleClickDoes)
{
    auto attachment = attach();
    slider.setValue (3.0, juce::sendNotificationSync);

    click (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);

    slider.mouseDoubleClick (makeMouseEvent (slider, {20.0f, 100.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);
    EXPECT_FLOAT_EQ (parameter.get(), 1.0f);
}
