/*
 * Drives the header of an open editor: the save, browse and layout buttons, the previous and next
 * steps, and the display. Clicks are followed into the patch browser, the settings trees and the
 * patch manager, whose current patch file tells which patch is loaded. Choosing a patch selects it
 * in the library, and the load arrives through the message loop, so the tests pump messages until
 * the name changes. A parameterised group loads patches and host states with raised trigger values
 * and checks that just one load happens. A benchmark at the end is disabled by default.
 */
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
        // Set before opening, so the tests start from the collapsed layout, whatever the default
        // is.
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

        // The manager has to find the new files first; the browser then reloads its list from what
        // the rescan found.
        manager.rescanLibrary();
        browser().library.reloadLibraryAndSelectAll();
    }

    juce::String currentPatchName() { return processor->getPatchManager().getCurrentPatchFile().getFileNameWithoutExtension(); }

    std::unique_ptr<PluginEditor> editor;
};
} // namespace

// The previous and next buttons exist in pairs with equal bounds, one for each direction lying
// over the other. The display ends at 976 + 650 = 1626, where the previous buttons begin.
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

// The two buttons share one browser with two pages. A click on the button of the page not shown
// switches pages, and a click on that of the page shown closes the browser. The toggle states have
// to follow, so at most one of them is on.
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
    // Counts the requests and answers with an empty file, as if the user had cancelled. No dialog
    // opens and nothing is written, yet the count shows that the save got as far as asking.
    browser().chooserOverride = [&]
    {
        ++chooserRequests;
        return juce::File();
    };
    // Makes the click act as a quick save without a key being held down.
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
    // Selecting does not load at once, so the test waits until the manager reports the patch.
    // Without the wait the quick save could run with no patch loaded.
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return currentPatchName() == "Alpha"; }));
    // Taken before the quick save and compared at the end, so one comparison covers both the save
    // and the click on the favourite button.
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

    // The undo changes the tree without touching the button, so the tooltip has to come from the
    // setting and not from the click.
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
        // Waits up to 300 rounds of 10 ms, about three seconds, and then returns the condition's
        // last result, so a timeout shows as a failed check.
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
    // The wait above ends at the first change of name. These further 30 ms give a second step time
    // to happen: if the fall back to 0 also counted, the patch would be Gamma instead of Beta.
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
    // The knob has no attachment to a parameter; its name, equal to the parameter's ID, is what
    // ties the two together here.
    knob.setName ("MasterVolume");
    knob.setRange (0.0, 1.0);
    panel().getMainPanel().addAndMakeVisible (knob);
    knob.setBounds (10, 10, 50, 50);

    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now,
                                  { 5.0f, 5.0f }, now, 1, false);
    // The event is handed to the header directly, with the knob as its source, as if the header
    // were listening to the mouse on the panel's children. No real pointer is moved.
    header().mouseDown (press);
    EXPECT_TRUE (header().getPresetDisplay().isValueShown());
    EXPECT_TRUE (header().getPresetDisplay().getNameText().isNotEmpty());
    // The panel does not own the knob, which lives on this test's stack, so it is taken out again
    // before the test ends.
    panel().getMainPanel().removeChildComponent (&knob);
}

namespace
{
/** A patch or a host state that would press the header's arrows if a load took its values. */
struct PressingFile
{
    // Also becomes the test's name once its spaces are removed, so names have to stay distinct and
    // use letters and digits only.
    const char* name;
    // Chooses the way in: setStateInformation() when true, a patch file on disk when false.
    bool asHostState;
    bool everyValueHuge; // every stored value 1e30; otherwise only the two triggers at 1.0
};

const PressingFile pressingFiles[] {
    { "patch with the triggers high", false, false },
    { "patch with every value 1e30", false, true },
    { "host state with the triggers high", true, false },
    { "host state with every value 1e30", true, true },
};

/** Sets the stored values of every PARAM below `tree`: all of them, or only the two triggers. */
void pressEverything (juce::XmlElement& tree, bool everyValueHuge)
{
    // This loop sees the direct children alone; the recursion below reaches PARAM elements at
    // greater depth. The ID is compared in full, so other parameters keep their values when
    // everyValueHuge is false.
    for (auto* param : tree.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");

        if (everyValueHuge)
            param->setAttribute ("value", "1e30");
        else if (id == "NextPreset" || id == "PreviousPreset")
            param->setAttribute ("value", "1.0");
    }

    for (auto* child : tree.getChildIterator())
        pressEverything (*child, everyValueHuge);
}

struct HeaderPressingFileTest : HeaderTest, ::testing::WithParamInterface<PressingFile>
{
    // Counts loads as they start, so one that is begun and then replaced by another still shows.
    struct LoadCounter : osmira::PatchManager::Listener
    {
        void patchLoadStarted (juce::ValueTree&, const juce::String&) override { ++loads; }
        int loads = 0;
    };

    /** Runs the message loop until everything posted so far has run, twice over, so a click a load
        posted, and a load that click started, have had their turn. */
    static void runPostedMessages()
    {
        // Messages run in the order they were posted, so once the marker has run, what was queued
        // before it has run too. The first round covers a click posted by the load, the second
        // what that click posted in turn.
        for (int round = 0; round < 2; ++round)
        {
            // Shared with the posted callback, so the flag still exists if the wait gives up and
            // this function returns first.
            auto ran = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([ran] { *ran = true; });
            ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return ran->load(); }));
        }
    }
};
} // namespace

// Loading never presses a button: a file holding the hidden previous/next triggers high (or every
// value huge) loads once and stays loaded, and the triggers stay at rest.
TEST_P (HeaderPressingFileTest, LoadsOnceAndStartsNoOtherLoad)
{
    const auto& c = GetParam();
    auto& manager = processor->getPatchManager();
    addLibraryPatches();
    manager.getLibrary()->setSelected (manager.getFolders().factory.getChildFile ("Alpha.xml").getFullPathName(), true);
    ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return currentPatchName() == "Alpha"; }));

    juce::ValueTree patch ("patch");
    patch.appendChild (juce::ValueTree ("metadata", { { "name", "Pressing" }, { "instrument", "Osmira" } }), nullptr);
    // The manager's own state supplies the parameters, so the patch has the structure a load
    // expects and differs just in the values raised below.
    patch.appendChild (manager.getState(), nullptr);
    auto xml = patch.createXml();
    pressEverything (*xml, c.everyValueHuge);

    LoadCounter counter;
    // Added after Alpha has loaded, so the count starts at zero for the load under test.
    manager.addListener (&counter);

    if (c.asHostState)
    {
        juce::MemoryBlock block;
        // The state is taken while Alpha is loaded, turned into XML, altered and packed into the
        // same block again. It therefore still refers to Alpha, which is why that name is expected
        // after the restore.
        processor->getStateInformation (block);
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (state, nullptr);
        pressEverything (*state, c.everyValueHuge);
        juce::AudioProcessor::copyXmlToBinary (*state, block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }
    else
    {
        const auto file = osmira::testing::writePatch (manager.getFolders().factory, "Pressing", juce::ValueTree::fromXml (*xml));
        ASSERT_TRUE (manager.loadPatchFile (file.getFullPathName()));
    }

    runPostedMessages();
    manager.removeListener (&counter);

    EXPECT_EQ (counter.loads, 1) << c.name << ": no load follows the one asked for";
    EXPECT_EQ (currentPatchName(), c.asHostState ? juce::String ("Alpha") : juce::String ("Pressing")) << c.name;

    // The files hold 1.0 or 1e30 for these two, so a value of 0 shows that the load did not take
    // them over.
    for (const auto* id : { "NextPreset", "PreviousPreset" })
        EXPECT_EQ (processor->getParameters().getParameter (id)->getValue(), 0.0f) << c.name << ": " << id << " stays at rest";
}

INSTANTIATE_TEST_SUITE_P (Cases, HeaderPressingFileTest, ::testing::ValuesIn (pressingFiles),
                          [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*LongTextsBenchmark*'. Prints how long choosing a
    patch in the browser takes (its load and the save page's filling) for a patch whose notes, and
    one whose name, are 100,000 characters without a space, and how long saving the state takes after
    loading a patch whose metadata carries 100,000 attributes. */
TEST_F (HeaderTest, DISABLED_LongTextsBenchmark)
{
    auto& manager = processor->getPatchManager();
    const auto folder = manager.getFolders().factory;
    folder.createDirectory();
    const auto longWord = juce::String::repeatedString ("x", 100000);

    const auto write = [&] (const juce::String& fileName, const juce::String& attributes)
    {
        auto text = osmira::testing::makePatch (fileName, "Factory").createXml()->toString();
        // Puts the extra attributes at the front of the metadata element by editing the text, so
        // the file holds them exactly as given.
        text = text.replaceFirstOccurrenceOf ("<metadata ", "<metadata " + attributes + " ");
        const auto file = folder.getChildFile (fileName + ".xml");
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    std::string many; // one buffer: appending to a juce::String copies it every time
    for (int i = 0; i < 100000; ++i)
        many += "extra" + std::to_string (i) + "=\"x\" ";

    const auto notes = write ("Long Notes", "notes=\"" + longWord + "\"");
    const auto name = write ("Long Name", "author=\"" + longWord + "\"").getSiblingFile ("Long Name.xml");
    {
        auto text = name.loadFileAsString().replaceFirstOccurrenceOf ("name=\"Long Name\"", "name=\"" + longWord + "\"");
        ASSERT_TRUE (name.replaceWithText (text));
    }
    const auto attributes = write ("Many Attributes", juce::String (many));

    // Called after the long files are written, so that its rescan finds them as well as the three
    // short patches.
    addLibraryPatches();
    // With the save page open, choosing a patch also fills that page, and the time measured below
    // includes it.
    click (header().saveButton);
    ASSERT_TRUE (browser().isSaveMenuVisible());

    const auto seconds = [] (juce::int64 start) { return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start); };

    // The order matters: the patch with many attributes comes last, so it is the one loaded when
    // saving the state is timed afterwards.
    for (const auto& file : { notes, name, attributes })
    {
        const auto start = juce::Time::getHighResolutionTicks();
        manager.getLibrary()->setSelected (file.getFullPathName(), true);
        ASSERT_TRUE (osmira::testing::pumpMessagesUntil ([&] { return manager.getCurrentPatchFile() == file; }));
        std::cout << "choosing " << file.getFileName() << " in the browser (load and save page): " << seconds (start) * 1000.0 << " ms" << std::endl;
    }

    const auto start = juce::Time::getHighResolutionTicks();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    std::cout << "saving the state after Many Attributes.xml: " << seconds (start) * 1000.0 << " ms (" << state.getSize() << " bytes)" << std::endl;
}
