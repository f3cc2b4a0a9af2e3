// The browser's text field in a real window (run-with-display.sh): Return and Escape, delivered as
// the window system delivers keys, give the keyboard away and keep the text.

#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/TextBar.h"

namespace
{
struct FieldWindow : juce::Component
{
    FieldWindow()
    {
        addAndMakeVisible (bar);
        bar.setBounds (10, 10, 200, 30);
        setBounds (100, 100, 300, 100);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    ~FieldWindow() override { removeFromDesktop(); }

    halvane::ptb::TextBar bar;
};

class TextBarFocus : public ::testing::TestWithParam<int>
{
};

TEST_P (TextBarFocus, TheKeyGivesTheFocusAwayAndKeepsTheText)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    FieldWindow window;
    ASSERT_TRUE (osmira::testing::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    window.bar.grabKeyboardFocus();
    ASSERT_TRUE (window.bar.hasKeyboardFocus (true));
    window.bar.insertTextAtCaret ("Pad");

    EXPECT_TRUE (window.getPeer()->handleKeyPress (juce::KeyPress (GetParam())));
    // The field hears the key through a message it posts to itself.
    EXPECT_TRUE (osmira::testing::pumpUntil ([&] { return ! window.bar.hasKeyboardFocus (true); })) << "the field kept the keyboard";
    EXPECT_EQ (window.bar.getText(), "Pad");
}

INSTANTIATE_TEST_SUITE_P (ReturnAndEscape, TextBarFocus, ::testing::Values (juce::KeyPress::returnKey, juce::KeyPress::escapeKey));
} // namespace
