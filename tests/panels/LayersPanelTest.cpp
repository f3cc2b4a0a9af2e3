/*
 * Tests the layers section alone, built from the fixture's parameters, settings and patch library
 * without an editor around it. The tests write parameters or call the buttons' onClick handlers
 * directly, then read the widgets, pumping messages where a change arrives through the queue.
 * SelectedLayer is the state they share: solo, copy buttons, name plates and layer browser all
 * follow it. Where a real layer browser is attached to a local PatchBrowser, the panel must be
 * destroyed before that PatchBrowser.
 */
#include "PanelTestFixture.h"
#include "browser/PatchBrowser.h"
#include "panels/LayersPanel.h"

namespace osmira::testing
{
namespace
{
class LayersTest : public PanelFixture
{
public:
    LayersTest()
    {
        panel = std::make_unique<panels::LayersPanel> (parameters(), settings(), patches());
        // Nothing lays the panel out from above here, so the layout is run by hand; the position
        // tests read what it places.
        panel->resized();
    }

    // Drops the panel while the parameters, settings and patches it was built from still exist in
    // the base fixture.
    ~LayersTest() override { panel.reset(); }

    void selectLayer (int layer) { setPlain ("SelectedLayer", (float) layer); }
    // 0 means that no layer is soloed, otherwise it is the layer's number.
    int soloed() { return (int) settings().getProperty ("soloedLayer"); }

    juce::File savePatch (const juce::String& name)
    {
        // A folder below the factory folder, so the patch counts as a library patch and not as one
        // lying in the factory folder itself.
        const auto folder = getDataFolders().getFactoryFolder().getChildFile ("Saved");
        folder.createDirectory();
        EXPECT_TRUE (patches().savePatch (juce::ValueTree ("metadata", { { "name", name }, { "collection", "User" } }), folder.getFullPathName(), false));
        return folder.getChildFile (name + ".xml");
    }

    std::unique_ptr<panels::LayersPanel> panel;
};

TEST_F (LayersTest, TheSoloMovesToTheNewlyActiveLayer)
{
    selectLayer (1);
    // The solo is put on the layer that is not active, so selecting layer 2 must leave it there
    // and selecting layer 1 must take it along.
    settings().setProperty ("soloedLayer", 2);
    selectLayer (2);
    EXPECT_EQ (soloed(), 2);
    selectLayer (1);
    EXPECT_EQ (soloed(), 1);
    settings().setProperty ("soloedLayer", 0);
    selectLayer (2);
    EXPECT_EQ (soloed(), 0) << "no solo, none started";
}

TEST_F (LayersTest, SoloAndCopyShowForTheActiveLayerAndCopyCopiesIt)
{
    for (const auto layer : { 1, 2 })
    {
        selectLayer (layer);
        EXPECT_EQ (panel->soloA.isVisible(), layer == 1);
        EXPECT_EQ (panel->copyAToB.isVisible(), layer == 1);
        EXPECT_EQ (panel->soloB.isVisible(), layer == 2);
        EXPECT_EQ (panel->copyBToA.isVisible(), layer == 2);
    }

    selectLayer (1);
    // Clearly different start values, so the two layers can only agree through the copy.
    setPlain ("FilterCutoff", 0.2f, 2);
    setPlain ("FilterCutoff", 0.8f, 1);
    panel->copyAToB.onClick();
    EXPECT_NEAR (plain ("FilterCutoff", 2), plain ("FilterCutoff", 1), 1.0e-4f);
}

TEST_F (LayersTest, OnlyTheLayerHeardAloneDrawsItsDisplayOpaque)
{
    // Each tuple is a mode with the opacity of displays A and B: mode 0 dims B, mode 1 dims A, and
    // modes 2 to 4 dim neither.
    for (const auto& [mode, alphaA, alphaB] : { std::tuple { 0, 1.0f, 0.5f }, std::tuple { 1, 0.5f, 1.0f }, std::tuple { 2, 1.0f, 1.0f },
                                                std::tuple { 3, 1.0f, 1.0f }, std::tuple { 4, 1.0f, 1.0f } })
    {
        setPlain ("LayerMode", (float) mode);
        // The framework keeps alpha in 8 bits.
        EXPECT_NEAR (panel->displayA.getAlpha(), alphaA, 0.01f) << mode;
        EXPECT_NEAR (panel->displayB.getAlpha(), alphaB, 0.01f) << mode;
    }
}

TEST_F (LayersTest, EditOrAltLightsBothSelectButtonsUntilBothAreOff)
{
    selectLayer (1);
    auto& offset = parameters().getOffsetEditManager();
    // Paints into a throwaway one-pixel image before reading the strip, so the answer is the frame
    // a paint would pick right now. A proportion above 0.5 counts as lit.
    const auto lit = [&] (components::ToggleButton& select) {
        juce::Image canvas (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (canvas);
        select.paint (g);
        return select.getStrip().proportion > 0.5f;
    };
    EXPECT_TRUE (lit (panel->selectA));
    EXPECT_FALSE (lit (panel->selectB));

    // Offset editing adds the inactive layer's button to the lit one.
    panel->editButton.onClick();
    EXPECT_TRUE (offset.isOffsetEditEnabled());
    EXPECT_TRUE (panel->editButton.getToggleState());
    EXPECT_TRUE (lit (panel->selectB));

    // Two independent sources light both buttons, the edit switch and the Alt key. This click
    // turns the first off while the second is still on, so B must stay lit.
    offset.setAltHeld (true);
    panel->editButton.onClick();
    EXPECT_FALSE (offset.isOffsetEditEnabled());
    EXPECT_TRUE (lit (panel->selectB)) << "Alt still held";

    // Now both sources are off and only the active layer's button remains lit.
    offset.setAltHeld (false);
    EXPECT_FALSE (lit (panel->selectB));
    EXPECT_FALSE (panel->editButton.getToggleState());
}

TEST_F (LayersTest, ALoadedLayerShowsItsNameUntilEditedAndUndoBringsBackTheOldName)
{
    const auto file = savePatch ("Glass Pad");
    auto& display = panel->displayB;
    const auto oldName = display.getNameLabel().getText();
    // Starts with layer B marked as edited, so the load has to clear the mark.
    settings().setProperty ("layerBEdited", true);

    // Takes the patch's layer 1 into layer 2, which is why plate B shows badge 1 below.
    patches().loadLayerFromFile (file.getFullPathName(), 1, 2);
    // Gives queued parameter notifications time to arrive; one that was taken for an edit would
    // set the mark again.
    test::pumpMessagesFor (30);
    EXPECT_EQ (display.getNameLabel().getText(), "Glass Pad");
    EXPECT_TRUE (display.isBadgeShown (1));
    EXPECT_FALSE (display.isBadgeShown (2));
    EXPECT_FALSE (display.isEdited()) << "the load's own values do not count as edits";
    EXPECT_FALSE (display.getNameLabel().getFont().isItalic());

    // The name is part of the undo step and follows at once, with no messages pumped in between.
    parameters().getUndoManager()->undo();
    EXPECT_EQ (display.getNameLabel().getText(), oldName);
    parameters().getUndoManager()->redo();
    EXPECT_EQ (display.getNameLabel().getText(), "Glass Pad");

    // A knob of layer B turned afterwards makes the name italic.
    parameters().getValueTreeState().getParameterAsValue ("L2FilterCutoff").setValue (0.9f);
    // The edit is noticed through the message queue, so the test waits for it instead of checking
    // at once.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return display.isEdited(); }));
    EXPECT_TRUE (display.getNameLabel().getFont().isItalic());
    EXPECT_TRUE ((bool) settings().getProperty ("layerBEdited"));
    EXPECT_FALSE (panel->displayA.isEdited()) << "layer A was not touched";
}

TEST_F (LayersTest, TheRowFitsBeforeTheLayerModeSwitches)
{
    EXPECT_EQ (panel->getBounds().getWidth(), panels::LayersPanel::panelWidth);
    // The height counts up to 114 at most: a button 100 high puts B at 152, and one of 114 or more
    // puts it at 166.
    EXPECT_EQ (panel->selectB.getY(), std::min (panel->selectA.getHeight(), 114) + 52);
    // 545 is the x of the layer mode button, checked below as 1977 - 1432.
    EXPECT_LT (panel->volumeA.getRight(), 545);
    EXPECT_LE (panel->volumeA.getRight(), panel->background.getRight()) << "the row stays on its glass";
    EXPECT_LE (panel->background.getRight(), panel->layerModeButton.getX());
    // Written as front-panel coordinates minus the section's origin at (1432, 414), which gives
    // (545, 62) here.
    EXPECT_EQ (panel->layerModeButton.getPosition(), juce::Point<int> (1977 - 1432, 476 - 414));
    EXPECT_EQ (panel->splitButton.getPosition(), juce::Point<int> (2042 - 1432, 476 - 414));
    EXPECT_EQ (panel->alternateButton.getPosition(), juce::Point<int> (2106 - 1432, 476 - 414));
    // Everything of the row stays inside the front panel's layers section (182 high).
    for (auto* child : std::initializer_list<juce::Component*> { &panel->panB, &panel->volumeB, &panel->panLabel, &panel->ampLabel, &panel->editButton })
        EXPECT_LE (child->getBottom(), 182);
}

TEST_F (LayersTest, ANamePlateOpensTheLayerBrowserAndClosesItForTheSelectedLayer)
{
    bool showing = false;
    int refreshes = 0, previous = 0, next = 0;
    // Plain callbacks take the place of a real browser: one flag for its visibility and counters
    // for the calls it receives.
    panel->layerBrowser.isShowing = [&] { return showing; };
    panel->layerBrowser.setShowing = [&] (bool show) { showing = show; };
    panel->layerBrowser.refresh = [&] { ++refreshes; };
    panel->layerBrowser.selectPrevious = [&] { ++previous; };
    panel->layerBrowser.selectNext = [&] { ++next; };

    selectLayer (1);
    // Layer A is selected, so this click both selects B and opens the browser. The next click on
    // the same plate finds B selected and closes it.
    panel->displayB.layerButton.onClick();
    EXPECT_FLOAT_EQ (plain ("SelectedLayer"), 2.0f);
    EXPECT_TRUE (showing);
    // A lower bound, because selecting and opening may each ask for a refresh.
    EXPECT_GE (refreshes, 1);
    panel->displayB.layerButton.onClick();
    EXPECT_FALSE (showing) << "the selected layer's plate closes the open browser";
    panel->displayB.layerButton.onClick();
    EXPECT_TRUE (showing);

    // The arrows select their own plate's layer too, hence SelectedLayer goes back to 1; together
    // they make one step each way.
    panel->displayA.arrowUp.onClick();
    panel->displayA.arrowDown.onClick();
    EXPECT_FLOAT_EQ (plain ("SelectedLayer"), 1.0f);
    EXPECT_EQ (previous, 1);
    EXPECT_EQ (next, 1);
}

TEST_F (LayersTest, TheNamePlateShowsAndHidesTheLayerBrowserBelowTheRow)
{
    // A local is destroyed at the end of the test body, ahead of the fixture's panel, so the panel
    // has to be reset by hand below.
    components::PatchBrowser patchBrowser (patches());
    panel->attachLayerBrowser (patchBrowser);
    ASSERT_NE (panel->layerBrowserView, nullptr);
    auto& browser = *panel->layerBrowserView;
    EXPECT_FALSE (browser.isVisible());
    // The browser starts at 184, just under the 182-high row, and ends at 184 + 498 = 682, the
    // height of the layers section on the front panel.
    EXPECT_EQ (browser.getBounds(), juce::Rectangle<int> (0, 184, 822, 498));

    selectLayer (1);
    panel->displayB.layerButton.onClick();
    EXPECT_FLOAT_EQ (plain ("SelectedLayer"), 2.0f);
    EXPECT_TRUE (browser.isVisible());
    panel->displayB.layerButton.onClick();
    EXPECT_FALSE (browser.isVisible());
    // B is still selected and the browser is hidden, so plate A selects its layer and opens the
    // browser again.
    panel->displayA.layerButton.onClick();
    EXPECT_TRUE (browser.isVisible());
    browser.bottomBar.closeButton.onClick();
    EXPECT_FALSE (browser.isVisible());

    // The browser leaves before the patch browser it listens to.
    panel.reset();
}

TEST_F (LayersTest, ALayerLoadedFromTheLayerBrowserWithLayerBActiveIsOneUndoStepThatRestoresLayerBOnly)
{
    // Works with the normalised 0 to 1 value, so the numbers below do not depend on the
    // parameter's real range.
    auto position = [this] (int layer) { return parameters().getParameter ("Osc1Freq", layer)->getValue(); };
    auto setPosition = [this] (int layer, float value) {
        // setPlain() takes real units, so the normalised value is converted first.
        setPlain ("Osc1Freq", parameters().getParameter ("Osc1Freq", layer)->convertFrom0to1 (value), layer);
    };

    // "Source" holds a layer A and a layer B of their own: its layer 1 must land in layer B.
    setPlain ("LayerMode", 2.0f);
    // The file holds 0.25 and 0.75, and the live layers get 0.4 and 0.6 later. With four different
    // values each result shows where it came from.
    setPosition (1, 0.25f);
    setPosition (2, 0.75f);
    const auto userFolder = patches().getFolders().user;
    userFolder.createDirectory();
    ASSERT_TRUE (patches().savePatch (juce::ValueTree ("metadata", { { "name", "Source" }, { "collection", "User" } }),
                                      userFolder.getFullPathName(), false));
    const auto sourcePath = userFolder.getChildFile ("Source.xml").getFullPathName();
    // The library has to know the new file before a browser is built on it, or the list would have
    // no row to select.
    patches().rescanLibrary();

    components::PatchBrowser patchBrowser (patches());
    panel->attachLayerBrowser (patchBrowser);
    ASSERT_NE (panel->layerBrowserView, nullptr);

    // The sound before the load, set as edits that can be undone too.
    setPosition (1, 0.4f);
    setPosition (2, 0.6f);
    const auto nameA = panel->displayA.getNameLabel().getText(), nameB = panel->displayB.getNameLabel().getText();
    selectLayer (2);
    panel->displayB.layerButton.onClick();
    ASSERT_TRUE (panel->layerBrowserView->isVisible());

    auto& list = panel->layerBrowserView->library.layerList;
    // indexOf() gives -1 for an item that is not in the tree, and the assertion below stops the
    // test before that is used as a row.
    const auto row = list.getListTree().indexOf (list.findLayerItem (sourcePath, 1));
    ASSERT_GE (row, 0);
    // Selecting the row is what loads the layer; the target is layer B because it is the selected
    // one.
    list.selectRow (row);
    test::pumpMessagesFor (30);
    EXPECT_NEAR (position (2), 0.25f, 0.01f) << "layer B holds the patch's layer A";
    EXPECT_NEAR (position (1), 0.4f, 0.01f) << "layer A is untouched";
    EXPECT_EQ (panel->displayB.getNameLabel().getText(), "Source");
    EXPECT_EQ (panel->displayA.getNameLabel().getText(), nameA);

    auto& undoManager = *parameters().getUndoManager();
    // Layer B goes from 0.25 back to 0.6 and not further to 0.75, so the load did not merge with
    // the edit made just before it.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_NEAR (position (2), 0.6f, 0.01f) << "one undo takes back the whole load and nothing before it";
    EXPECT_NEAR (position (1), 0.4f, 0.01f);
    EXPECT_EQ (panel->displayB.getNameLabel().getText(), nameB);
    EXPECT_EQ (panel->displayA.getNameLabel().getText(), nameA);

    ASSERT_TRUE (undoManager.redo());
    EXPECT_NEAR (position (2), 0.25f, 0.01f);
    EXPECT_NEAR (position (1), 0.4f, 0.01f);
    EXPECT_EQ (panel->displayB.getNameLabel().getText(), "Source");

    // With the panel gone (the editor closed) the step still undoes, and the history is kept.
    panel.reset();
    ASSERT_TRUE (undoManager.undo());
    EXPECT_NEAR (position (2), 0.6f, 0.01f);
    EXPECT_NEAR (position (1), 0.4f, 0.01f);
    EXPECT_TRUE (undoManager.canRedo());
    EXPECT_TRUE (undoManager.canUndo()) << "the edits before the load can still be undone";
}

TEST_F (LayersTest, TheLayerSelectorCyclesAThroughStackWithOneStripFramePerMode)
{
    setPlain ("LayerMode", 0.0f);
    // One frame for each of the modes 0 to 4.
    EXPECT_EQ (panel->layerModeButton.getStrip().getNumFrames(), 5);
    // Starting from mode 0 the clicks give 1, 2 and then 0 again, so modes 3 and 4 are not reached
    // by cycling.
    for (const auto expected : { 1, 2, 0 })
    {
        // Copies the mode into the button without a notification, so that nextValue() starts from
        // it and nothing is written back.
        panel->layerModeButton.setValue (plain ("LayerMode"), juce::dontSendNotification);
        EXPECT_EQ (panel->layerModeButton.nextValue(), expected);
        setPlain ("LayerMode", (float) expected);
    }
    // A mode outside the cycle leads back to its start.
    setPlain ("LayerMode", 4.0f);
    panel->layerModeButton.setValue (4.0, juce::dontSendNotification);
    EXPECT_EQ (panel->layerModeButton.nextValue(), 0);
}
} // namespace
} // namespace osmira::testing
