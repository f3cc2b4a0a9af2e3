#include "EditorTestFixture.h"

using osmira::testing::EditorFixture;

namespace
{
// The front-most component of that name (children later in the list lie on top).
juce::Component* findChildNamed (juce::Component& parent, const juce::String& name)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent.getChildComponent (i);
        if (child->getName() == name)
            return child;
        if (auto* found = findChildNamed (*child, name))
            return found;
    }
    return nullptr;
}
} // namespace

TEST_F (EditorFixture, FrameKeepsClicksOnItsStripsAndLetsTheRestThrough)
{
    userSettings().setProperty ("extendedMode", false, nullptr);
    auto editor = openEditor();
    auto& panel = editor->getPanel();
    auto& frame = panel.getFrame();
    ASSERT_FALSE (panel.isAlertStanding());

    EXPECT_TRUE (frame.hitTest (10, 10));     // header
    EXPECT_TRUE (frame.hitTest (2590, 1200)); // footer
    EXPECT_FALSE (frame.hitTest (1300, 600)); // middle
    EXPECT_FALSE (frame.hitTest (1300, 73));  // just below the header

    // A click just below the header reaches the main panel although the frame covers it.
    EXPECT_EQ (panel.getComponentAt (1300, 80), &panel.getMainPanel());
    EXPECT_EQ (panel.getComponentAt (1300, 10), &frame.header);
}

TEST_F (EditorFixture, WhileAnAlertStandsNothingBehindTheFrameTakesClicks)
{
    auto editor = openEditor();
    auto& panel = editor->getPanel();

    panel.showAlert ("WARNING", "Something to read");
    ASSERT_TRUE (panel.isAlertStanding());
    EXPECT_TRUE (panel.getFrame().hitTest (1300, 600));
    EXPECT_NE (panel.getComponentAt (1300, 600), &panel.getMainPanel());

    // Closing it lets clicks through again.
    auto* close = dynamic_cast<juce::Button*> (findChildNamed (panel, "Close"));
    ASSERT_NE (close, nullptr);
    ASSERT_TRUE (close->isShowing() || close->isVisible());
    close->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_FALSE (panel.isAlertStanding());
    EXPECT_FALSE (panel.getFrame().hitTest (1300, 600));
}

TEST (PluginFrameComponent, StripsOverlapInAFrameLowerThanBothAndTheShadowFollowsLayout)
{
    halvane::gui::PluginFrameComponent<juce::Component, juce::Component> frame;
    frame.setVisible (true);
    frame.setBounds (0, 0, 400, 50);
    EXPECT_EQ (frame.header.getBounds(), juce::Rectangle<int> (0, 0, 400, 50));
    EXPECT_EQ (frame.footer.getBounds(), juce::Rectangle<int> (0, 10, 400, 40));

    // The shadow falls below the header onto the panels and nowhere near the bottom.
    frame.setBounds (0, 0, 400, 300);
    juce::Image picture (juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g (picture);
        frame.paintEntireComponent (g, true);
    }
    EXPECT_GT (picture.getPixelAt (200, 80).getAlpha(), 0);
    EXPECT_EQ (picture.getPixelAt (200, 200).getAlpha(), 0);
}
