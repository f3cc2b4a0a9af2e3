/*
 * Opens the plugin editor through the shared fixture and checks its panel from outside: child
 * bounds, stacking order, visibility, drawn alert pixels and popup scales. The settings trees are
 * the main input. A property set before openEditor() shapes the editor as it is built, while one
 * set afterwards must change the open editor at once, because the expectations follow without any
 * wait. Alerts are read back from the panel's alert manager, and one test renders an alert to an
 * image and samples its colours.
 */
#include "EditorTestFixture.h"

#include "HV_Shared_Lib/browser/ProgramChangeComponent_ListRowComponent.h"

using osmira::testing::EditorFixture;

// One expected layout, used both as the setting to apply and as the geometry to find. The
// rectangles are in the panel's own coordinates, 2600 wide in both layouts.
struct PanelLayout
{
    // Written to the "extendedMode" setting and also compared with the extension panel's
    // visibility.
    bool extended;
    int height;
    juce::Rectangle<int> mainPanel, overlay, browser;
};

// EditorFixture is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface rather than TestWithParam, which would bring in a second Test base.
class PluginPanelLayout : public EditorFixture, public ::testing::WithParamInterface<PanelLayout>
{
};

TEST_P (PluginPanelLayout, ChildrenSitAtTheirDesignBounds)
{
    const auto expected = GetParam();
    // Set before the editor opens, so this covers the layout chosen at construction, not a later
    // switch.
    userSettings().setProperty ("extendedMode", expected.extended, nullptr);
    auto editor = openEditor();
    auto& panel = editor->getPanel();

    EXPECT_EQ (panel.getLocalBounds(), juce::Rectangle<int> (0, 0, 2600, expected.height));
    EXPECT_EQ (panel.getFrame().getBounds(), panel.getLocalBounds());
    // Only the position is compared here, since the size depends on the picture and has its own
    // test below.
    EXPECT_EQ (panel.getBackground().getPosition(), juce::Point<int> (0, 73));
    // The extension panel keeps these bounds in both layouts and only its visibility changes. When
    // hidden, its area is taken by the main panel, which then also starts at y 73.
    EXPECT_EQ (panel.getExtensionPanel().getBounds(), juce::Rectangle<int> (0, 73, 2600, 283));
    EXPECT_EQ (panel.getExtensionPanel().isVisible(), expected.extended);
    EXPECT_EQ (panel.getMainPanel().getBounds(), expected.mainPanel);
    EXPECT_EQ (panel.getBrowserOverlay().getBounds(), expected.overlay);
    EXPECT_EQ (panel.getPatchBrowser().getBounds(), expected.browser);
    EXPECT_EQ (panel.getFrame().header.getBounds(), juce::Rectangle<int> (0, 0, 2600, 73));
    // The footer takes the last 40 rows: at height 1223 it starts at 1183, exactly where the main
    // panel ends (73 + 1110).
    EXPECT_EQ (panel.getFrame().footer.getBounds(), juce::Rectangle<int> (0, expected.height - 40, 2600, 40));
}

// The heights add up from the parts: 73 + 1110 + 40 = 1223, and with the 283-high extension panel
// 1506. Extending moves the main panel down by 283 to 356, while the overlay stays at 73 and grows
// by the same 283 to 1393, so it covers the extension panel too. A change to one part has to be
// carried through all of these numbers.
INSTANTIATE_TEST_SUITE_P (
    BothLayouts, PluginPanelLayout,
    ::testing::Values (PanelLayout{false, 1223, {0, 73, 2600, 1110}, {0, 73, 2600, 1110}, {130, 128, 2340, 999}},
                       PanelLayout{true, 1506, {0, 356, 2600, 1110}, {0, 73, 2600, 1393}, {130, 143, 2340, 1253}}));

TEST_F (EditorFixture, PanelChildrenAreStackedFromBackgroundToFrame)
{
    auto editor = openEditor();
    auto& panel = editor->getPanel();

    // The frame comes last because it spans the whole panel and must stay in front of everything
    // else. A new child belongs in this list at its intended depth.
    const std::vector<juce::Component*> backToFront{&panel.getBackground(),     &panel.getExtensionPanel(), &panel.getMainPanel(),
                                                    &panel.getBrowserOverlay(), &panel.getPatchBrowser(),   &panel.getFrame()};
    // In JUCE a higher child index is nearer the front, so comparing each neighbouring pair proves
    // the whole order while still allowing other children in between.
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

    // Changing the property with the editor open checks the live reaction, where the first half
    // checked the initial state.
    instanceSettings().setProperty ("isBrowserVisible", false, nullptr);
    EXPECT_FALSE (panel.getBrowserOverlay().isVisible());
    EXPECT_FALSE (panel.getPatchBrowser().isVisible());
}

TEST_F (EditorFixture, BackgroundTakesTheSizeOfEachLayoutsPicture)
{
    // The archive has to be in place before the editor opens.
    writeArchiveBytes (backgroundArchive());
    auto editor = openEditor();
    auto& background = editor->getPanel().getBackground();

    // One editor goes through both layouts, so the second size must replace the first. The heights
    // are the panel height less the 73-high header: 1223 - 73 = 1150 and 1506 - 73 = 1433, so the
    // picture also runs behind the footer.
    userSettings().setProperty ("extendedMode", false, nullptr);
    EXPECT_EQ (background.getBounds(), juce::Rectangle<int> (0, 73, 2600, 1150));
    userSettings().setProperty ("extendedMode", true, nullptr);
    EXPECT_EQ (background.getBounds(), juce::Rectangle<int> (0, 73, 2600, 1433));
    EXPECT_FALSE (editor->getPanel().isAlertStanding());
}

namespace
{
/** True when the pixel is within a few steps of the colour in every channel. */
bool isNear (juce::Colour pixel, juce::Colour expected, int tolerance = 12)
{
    // The channels are 8-bit values that promote to int before the subtraction, so the difference
    // can go negative and abs works as intended. Alpha is not compared.
    return std::abs (pixel.getRed() - expected.getRed()) <= tolerance && std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance;
}

// Counts matching pixels in a half-open area given in image coordinates, so a shape can be
// recognised without fixing the exact place of each smoothed edge pixel.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            count += isNear (image.getPixelAt (x, y), colour) ? 1 : 0;
    return count;
}
} // namespace

TEST_F (EditorFixture, EveryAlertOfTheEditorIsDrawnInTheToolkitLookWithLogoAccentFrameAndButtons)
{
    const auto accent = juce::Colour (0xfffe5000), background = juce::Colour (0xff1f201f);
    auto editor = openEditor();
    auto& panel = editor->getPanel();
    // The footer's controller-map questions and the cross-modulation panels' questions come through
    // the panel's alert manager, as this one does.
    panel.getAlertManager().showAlertWithButtons ("WARNING", "Clear every controller mapping?", {}, {"Yes", "No"});
    // Stops here if the count is wrong, because the alert is fetched by index next.
    ASSERT_EQ (panel.getAlertManager().getNumAlerts(), 1);
    auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (panel.getAlertManager().getAlert (0));
    ASSERT_NE (alert, nullptr);
    ASSERT_EQ (alert->getBounds(), panel.getAlertManager().getAlertBounds());

    // The snapshot is cut to the alert at scale 1, so picture coordinates are the alert's local
    // coordinates and (0, h / 2) is its left edge.
    const auto picture = panel.createComponentSnapshot (alert->getBounds(), true, 1.0f);
    const auto w = picture.getWidth(), h = picture.getHeight();

    // A 2-pixel accent frame around a toolkit-background box.
    for (const auto& edge : {juce::Point<int> (0, h / 2), juce::Point<int> (w - 1, h / 2), juce::Point<int> (w / 3, 0), juce::Point<int> (w / 3, h - 1)})
        EXPECT_TRUE (isNear (picture.getPixelAt (edge.x, edge.y), accent)) << edge.toString() << " " << picture.getPixelAt (edge.x, edge.y).toDisplayString (true);
    EXPECT_TRUE (isNear (picture.getPixelAt (w / 2, h - 10), background));

    // The maker's logo in the top-left corner: white lettering and the accent dot.
    const juce::Rectangle<int> logoArea (15, 15, (int) (0.25f * (float) h * 2.0f), (int) (0.2f * (float) h));
    EXPECT_GT (countNear (picture, logoArea, juce::Colours::white), 200);
    EXPECT_GT (countNear (picture, logoArea, accent), 20);

    // The buttons are the toolkit's: an accent rim round a dark inside.
    for (int i = 0; i < alert->getNumButtons(); ++i)
    {
        // The button's bounds are used directly as picture coordinates, which holds as long as the
        // buttons are direct children of the alert.
        const auto button = alert->getButton (i)->getBounds();
        EXPECT_TRUE (isNear (picture.getPixelAt (button.getX() + 1, button.getCentreY()), accent)) << alert->getButton (i)->getButtonText();
        // Eight pixels in from both sides is past the rim, so a button filled with the accent
        // colour fails here.
        EXPECT_FALSE (isNear (picture.getPixelAt (button.getX() + 8, button.getY() + 8), accent));
    }
}

TEST_F (EditorFixture, AProblemFoundWhileTheEditorOpensStandsAsAnAlertOfTheSharedManager)
{
    auto editor = openEditor();
    auto& panel = editor->getPanel();
    panel.showAlert ("ERROR", "The image archive cannot be read.");
    ASSERT_EQ (panel.getAlertManager().getNumAlerts(), 1);
    EXPECT_EQ (panel.getAlertManager().getAlert (0)->getTitle(), "ERROR");
    EXPECT_TRUE (panel.isAlertStanding());
}

TEST_F (EditorFixture, OpeningThePatchBrowserClosesTheLayerBrowser)
{
    auto editor = openEditor();
    auto& panel = editor->getPanel();
    auto& layerBrowser = panel.getMainPanel().layers.layerBrowser;
    layerBrowser.show (true);
    ASSERT_TRUE (layerBrowser.showing());

    // The patch browser is opened through its setting alone, so the layer browser has to close as
    // a consequence of that change.
    instanceSettings().setProperty ("isBrowserVisible", true, nullptr);
    EXPECT_TRUE (panel.getPatchBrowser().isVisible());
    EXPECT_FALSE (layerBrowser.showing()) << "only one browser at a time";
}

TEST_F (EditorFixture, EveryPopupOfBothBrowsersOpensAtTheEditorsScale)
{
    // Set before the first editor opens, so both scales run in the same host environment.
    PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment{juce::Rectangle<int> (0, 0, 3840, 2100), false});
    for (const auto scale : { 0.5, 0.75 })
    {
        // Each pass sets the scale first and then opens a fresh editor.
        userSettings().setProperty ("scaleFactor", scale, nullptr);
        auto editor = openEditor();
        auto& panel = editor->getPanel();
        // The expected popup scale follows the editor scale times the owner's look-and-feel scale,
        // or 1 when it has none: without one, 0.5 gives 25 and 0.75 gives 37.5.
        const auto expected = [] (double s, const halvane::ptb::GUI_Base& owner)
        { return 50.0f * (float) s * (owner.getBrowserLookAndFeel() != nullptr ? owner.getBrowserLookAndFeel()->scale : 1.0f); };

        auto& patchBrowser = panel.getPatchBrowser();
        EXPECT_FLOAT_EQ (patchBrowser.library.sortPopup.popupScale, expected (scale, patchBrowser.library));
        // The program-change list's "Clear" popups.
        auto& slots = patchBrowser.library.programChangeList;
        EXPECT_FLOAT_EQ (slots.getPopupScale(), expected (scale, slots));
        // Passing no existing component asks the list for a new row. No ListBox is there to take
        // it over, so the unique_ptr owns it and slotRow below is only a view of it.
        std::unique_ptr<juce::Component> row (slots.refreshComponentForRow (3, false, nullptr));
        auto* slotRow = dynamic_cast<halvane::ptb::ProgramChangeComponent_ListRowComponent*> (row.get());
        ASSERT_NE (slotRow, nullptr);
        // The row's popup is held to the scale worked out from the list, not from the row.
        EXPECT_FLOAT_EQ (slotRow->popup.popupScale, expected (scale, slots));

        // The layer browser's popups.
        auto* layerBrowser = panel.getMainPanel().layers.layerBrowserView.get();
        ASSERT_NE (layerBrowser, nullptr);
        EXPECT_FLOAT_EQ (layerBrowser->library.sortPopup.popupScale, expected (scale, layerBrowser->library));
        EXPECT_FLOAT_EQ (layerBrowser->library.collectionList.getPopup().popupScale, expected (scale, layerBrowser->library.collectionList));
    }
}
