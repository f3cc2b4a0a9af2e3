#include "EditorTestFixture.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "../ptb/PatchFixtures.h"

using osmira::testing::click;
using osmira::testing::EditorFixture;

namespace
{
struct HeaderTest : EditorFixture
{
    HeaderTest()
    {
        userSettings().setProperty ("extendedMode", false, nullptr);
        editor = openEditor();
    }

    osmira::panels::PluginPanel& panel() { return editor->getPanel(); }
    osmira::components::PluginHeader& header() { return panel().getFrame().header; }
    osmira::components::PatchBrowser& browser() { return panel().getPatchBrowser(); }
    bool browseOn() { return header().browseButton.getToggleState(); }
    bool saveOn() { return header().saveButton.getToggleState(); }

    /** Three patches in the factory folder, found by a rescan and listed by the browser. */
    void addLibraryPatches()
    {
        auto& manager = processor->getPatchManager();
        manager.getFolders().factory.createDirectory();

        for (auto name : { "Alpha", "Beta", "Gamma" })
            osmira::testing::writePatch (manager.getFolders().factory, name, "Factory");

        manager.rescanLibrary();
        browser().library.reloadLibraryAndSelectAll();
    }

    juce::String currentPatchName() { return processor->getPatchManager().getCurrentPatchFile().getFileNameWithoutExtension(); }

    std::unique_ptr<PluginEditor> editor;
};
} // namespace

TEST_F (HeaderTest, LayoutAtTheDesignSize)
{
    auto& h = header();
    ASSERT_EQ (h.getBounds(), juce::Rectangle<int> (0, 0, 2600, 73));

    const struct
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { h.getPresetDisplay(), { 976, 15, 650, 44 } }, { h.logo, { 24, 16, 180, 41 } },
        { h.favouriteButton, { 930, 11, 34, 51 } },     { h.browseButton, { 862, 18, 34, 37 } },
        { h.previousButton, { 1626, 11, 30, 51 } },     { h.nextButton, { 1666, 11, 30, 51 } },
        { h.saveButton, { 1730, 11, 34, 51 } },         { h.settingsButton, { 2542, 11, 34, 51 } },
        { h.layoutButton, { 2484, 11, 34, 51 } },       { h.previousPresetButton, { 1626, 11, 30, 51 } },
        { h.nextPresetButton, { 1666, 11, 30, 51 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.component.getName();
}

TEST_F (HeaderTest, SaveOpensTheSavePageBrowseSwitchesToTheListThenCloses)
{
    ASSERT_FALSE (browser().isVisible());

    click (header().saveButton);
    EXPECT_TRUE (browser().isVisible());
    EXPECT_TRUE (browser().isSaveMenuVisible());
    EXPECT_TRUE ((bool) instanceSettings()["isBrowserVisible"]);
    EXPECT_TRUE (saveOn());
    EXPECT_FALSE (browseOn());

    click (header().browseButton);
    EXPECT_TRUE (browser().isVisible()) << "Browse leaves the save page without closing";
    EXPECT_FALSE (browser().isSaveMenuVisible());
    EXPECT_TRUE (browseOn());
    EXPECT_FALSE (saveOn());

    click (header().browseButton);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE ((bool) instanceSettings()["isBrowserVisible"]);
    EXPECT_FALSE (browseOn());
    EXPECT_FALSE (saveOn());

    // Save twice: open on the save page, then close.
    click (header().saveButton);
    click (header().saveButton);
    EXPECT_FALSE (browser().isVisible());
}

TEST_F (HeaderTest, CtrlSaveOnlyQuickSaves)
{
    // Without a loaded patch file the quick save becomes a save-as, which asks for a file.
    int chooserRequests = 0;
    browser().saveMenu.setSaveDirectory (processor->getPatchManager().getFolders().user.getFullPathName());
    processor->getPatchManager().getFolders().user.createDirectory();
    browser().saveMenu.metadataTree.setProperty ("name", "Fresh", nullptr);
    browser().chooserOverride = [&]
    {
        ++chooserRequests;
        return juce::File();
    };
    header().forceQuickSave = true;
    click (header().saveButton);
    EXPECT_EQ (chooserRequests, 1);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (browser().isSaveMenuVisible());
}

TEST_F (HeaderTest, CtrlSaveOfAFactoryPatchLeavesItAndOpensTheSavePageForACopy)
{
    addLibraryPatches();
    auto& manager = processor->getPatchManager();
    const auto file = manager.getFolders().factory.getChildFile ("Alpha.xml");
    ASSERT_TRUE (manager.isFactoryFile (file)) << "the factory folder is factory data, though writable here";
    manager.getLibrary()->setSelected (file.getFullPathName(), true);
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return currentPatchName() == "Alpha"; }));
    const auto before = file.loadFileAsString();
    ASSERT_FALSE (browser().isVisible());

    header().forceQuickSave = true;
    click (header().saveButton);

    EXPECT_TRUE (browser().isVisible());
    EXPECT_TRUE (browser().isSaveMenuVisible());
    EXPECT_TRUE (saveOn());
    auto& alerts = browser().getAlertManager();
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_EQ (alerts.getAlert (0)->getTitle(), "WARNING");
    EXPECT_EQ (alerts.getAlert (0)->getMessage(), halvane::ptb::PatchBrowserTexts::factoryQuickSave ("Alpha"));

    // The header's heart cannot mark it either, and shows what the file says.
    const bool favouriteBefore = header().favouriteButton.getToggleState();
    click (header().favouriteButton);
    EXPECT_EQ (header().favouriteButton.getToggleState(), favouriteBefore);
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (HeaderTest, LayoutToggleFlipsExtendedModeUndoablyAndNamesTheNextStep)
{
    auto& h = header();
    EXPECT_EQ (h.layoutButton.getTooltip(), "Extend");
    EXPECT_FALSE (h.layoutButton.getToggleState());

    click (h.layoutButton);
    EXPECT_TRUE ((bool) userSettings()["extendedMode"]);
    EXPECT_TRUE (h.layoutButton.getToggleState());
    EXPECT_EQ (h.layoutButton.getTooltip(), "Collapse");

    processor->getParameters().getUndoManager()->undo();
    EXPECT_FALSE ((bool) userSettings()["extendedMode"]);
    EXPECT_EQ (h.layoutButton.getTooltip(), "Extend");
}

TEST_F (HeaderTest, PreviousAndNextStepOncePerRisingEdgeOfTheirParameters)
{
    auto* next = processor->getParameters().getParameter ("NextPreset");
    ASSERT_NE (next, nullptr);

    // The arrows' clicks arrive through the message loop.
    auto waitFor = [] (auto condition)
    {
        for (int i = 0; i < 300 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    };

    addLibraryPatches();
    processor->getPatchManager().getLibrary()->setSelected (processor->getPatchManager().getFolders().factory.getChildFile ("Alpha.xml").getFullPathName(), true);
    ASSERT_TRUE (waitFor ([&] { return currentPatchName() == "Alpha"; }));

    // A momentary controller: 127 then 0 steps once.
    next->setValueNotifyingHost (1.0f);
    next->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (waitFor ([&] { return currentPatchName() != "Alpha"; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (currentPatchName(), "Beta");

    click (header().previousPresetButton);
    EXPECT_TRUE (waitFor ([&] { return currentPatchName() == "Alpha"; }));
}

TEST_F (HeaderTest, BrowserScaleFollowsTheFontSetting)
{
    userSettings().setProperty ("ptbFontSize", 3, nullptr);
    EXPECT_FLOAT_EQ (browser().getBrowserScale(), 1.3f);
}

TEST_F (HeaderTest, APressedKnobOnThePanelsShowsInTheDisplay)
{
    // A parameter slider anywhere on the main panel reaches the header's display.
    auto& parameters = processor->getParameters().getValueTreeState();
    auto* parameter = parameters.getParameter ("MasterVolume");
    ASSERT_NE (parameter, nullptr);
    juce::Slider knob;
    knob.setName ("MasterVolume");
    knob.setRange (0.0, 1.0);
    panel().getMainPanel().addAndMakeVisible (knob);
    knob.setBounds (10, 10, 50, 50);

    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now,
                                  { 5.0f, 5.0f }, now, 1, false);
    header().mouseDown (press);
    EXPECT_TRUE (header().getPresetDisplay().isValueShown());
    EXPECT_TRUE (header().getPresetDisplay().getNameText().isNotEmpty());
    panel().getMainPanel().removeChildComponent (&knob);
}
