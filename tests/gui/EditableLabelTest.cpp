/*
 * Sends mouse events straight to an EditableLabel and checks when a click opens its text editor
 * and how a text set on it is shortened. A click edits only if it is held long enough, ends close
 * to where it began and carries no extra modifier. The hold is real elapsed time, so clickAndHold
 * sleeps between press and release.
 */
#include "components/EditableLabel.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using osmira::test::makeMouseEvent;

namespace
{
struct EditableLabelTest : public ::testing::Test
{
    EditableLabelTest() { label.setBounds (0, 0, 80, 24); }
    // Closes an editor that a test left open, discarding its contents, while the label still
    // exists.
    ~EditableLabelTest() override { label.hideEditor (true); }

    void clickAndHold (int holdMs, juce::Point<float> releaseAt = {10.0f, 10.0f},
                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        label.mouseDown (makeMouseEvent (label, {10.0f, 10.0f}, mods));
        juce::Thread::sleep (holdMs);
        label.mouseUp (makeMouseEvent (label, releaseAt, mods));
    }

    osmira::components::EditableLabel label;
};
} // namespace

TEST_F (EditableLabelTest, QuickClickDoesNotEdit)
{
    clickAndHold (0);
    EXPECT_FALSE (label.isBeingEdited());
}

TEST_F (EditableLabelTest, SlowStillClickEditsWithTheProductColours)
{
    clickAndHold (170, {13.0f, 12.0f}); // 3.6 px away
    ASSERT_TRUE (label.isBeingEdited());

    auto* editor = label.getCurrentTextEditor();
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), juce::Colour (0xfff73a3a));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    // The editor takes the full width but ends 3 pixels above the bottom of the 24 pixel label.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 80, 21));
}

TEST_F (EditableLabelTest, SlowClickThatMovedOrHeldAModifierDoesNotEdit)
{
    clickAndHold (170, {15.0f, 10.0f}); // 5 px: a drag
    EXPECT_FALSE (label.isBeingEdited());

    // Hold time and position would pass here, so the Alt key alone prevents the edit.
    clickAndHold (170, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_FALSE (label.isBeingEdited());
}

TEST_F (EditableLabelTest, ShortNamesReplaceLongChoiceTexts)
{
    label.useShortNames = true;
    label.setText ("Suspended 4th", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), "Sus4");

    label.setText ("Something Else", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), "Something Else");

    label.useShortNames = false;
    label.setText ("Compressor", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), "Compressor");
}
