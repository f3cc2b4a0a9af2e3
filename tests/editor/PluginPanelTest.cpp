#include "EditorTestFixture.h"

using osmira::testing::EditorFixture;

struct PanelLayout
{
    bool extended;
    int height;
    juce::Rectangle<int> mainPanel, overlay, browser;
};

class PluginPanelLayout : public EditorFixture, public ::testing::WithParamInterface<PanelLayout>
{
};

TEST_P (PluginPanelLayout, ChildrenSitAtTheirDesignBounds)
{
    const auto expected = GetParam();
    userSettings().setProperty ("extendedMode", expected.extended, nullptr);
    auto editor = openEditor();
    auto& panel = editor->getPanel();

    EXPECT_EQ (panel.getLocalBounds(), juce::Rectangle<int> (0, 0, 2600, expected.height));
    EXPECT_EQ (panel.getFrame().getBounds(), panel.getLocalBounds());
    EXPECT_EQ (panel.getBackground().getPosition(), juce::Point<int> (0, 73));
    EXPECT_EQ (panel.getExtensionPanel().getBounds(), juce::Rectangle<int> (0, 73, 2600, 283));
    EXPECT_EQ (panel.getExtensionPanel().isVisible(), expected.extended);
    EXPECT_EQ (panel.getMainPanel().getBounds(), expected.mainPanel);
    EXPECT_EQ (panel.getBrowserOverlay().getBounds(), expected.overlay);
    EXPECT_EQ (panel.getPatchBrowser().getBounds(), expected.browser);
    EXPECT_EQ (panel.getFrame().header.getBounds(), juce::Rectangle<int> (0, 0, 2600, 73));
    EXPECT_EQ (panel.getFrame().footer.getBounds(), juce::Rectangle<int> (0, expected.height - 40, 2600, 40));
}

INSTANTIATE_TEST_SUITE_P (
    BothLayouts, PluginPanelLayout,
    ::testing::Values (PanelLayout{false, 1223, {0, 73, 2600, 1110}, {0, 73, 2600, 1110}, {130, 128, 2340, 999}},
                       PanelLayout{true, 1506, {0, 356, 2600, 1110}, {0, 73, 2600, 1393}, {130, 143, 2340, 1253}}));

TEST_F (EditorFixture, PanelChildrenAreStackedFromBackgroundToFrame)
{
    auto editor = openEditor();
    auto& panel = editor->getPanel();

    const std::vector<juce::Component*> backToFront{&panel.getBackground(),     &panel.getExtensionPanel(), &panel.getMainPanel(),
                                                    &panel.getBrowserOverlay(), &panel.getPatchBrowser(),   &panel.getFrame()};
    for (size_t i = 1; i < backToFront.size(); ++i)
        EXPECT_LT (panel.getIndexOfChildComponent (backToFront[i - 1]), panel.getIndexOfChildComponent (backToFront[i]))
            << backToFront[i]->getName();

    for (auto* child : backToFront)
        EXPECT_EQ (child->getParentComponent(), &panel);
}

TEST_F (EditorFixture, BrowserAndItsDimmingFollowTheBrowserSetting)
{
    instanceSettings().setProperty ("isBrowserVisible", true, nullptr);
    auto editor = openEditor();
    auto& panel = editor->getPanel();

    EXPECT_TRUE (panel.getBrowserOverlay().isVisible());
    EXPECT_TRUE (panel.getPatchBrowser().isVisible());
    EXPECT_TRUE (panel.getFrame().isVisible());

    instanceSettings().setProperty ("isBrowserVisible", false, nullptr);
    EXPECT_FALSE (panel.getBrowserOverlay().isVisible());
    EXPECT_FALSE (panel.getPatchBrowser().isVisible());
}

TEST_F (EditorFixture, BackgroundTakesTheSizeOfEachLayoutsPicture)
{
    writeArchiveBytes (backgroundArchive());
    auto editor = openEditor();
    auto& background = editor->getPanel().getBackground();

    userSettings().setProperty ("extendedMode", false, nullptr);
    EXPECT_EQ (background.getBounds(), juce::Rectangle<int> (0, 73, 2600, 1150));
    userSettings().setProperty ("extendedMode", true, nullptr);
    EXPECT_EQ (background.getBounds(), juce::Rectangle<int> (0, 73, 2600, 1433));
    EXPECT_FALSE (editor->getPanel().isAlertStanding());
}
