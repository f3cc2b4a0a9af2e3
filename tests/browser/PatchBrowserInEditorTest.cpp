// The patch browser inside the real editor in a real window, while the processor renders: browse,
// search, load a factory patch and hear it, quick-save, rename, mark a favourite, then reopen the
// editor. Every click and key press goes through the X server (the XTEST extension), as a user's
// would, on a private virtual display (run-with-display.sh).

#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"
#include "HV_Shared_Lib/gui/AlertWithTextbox.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include "XServerInput.h"

#include <cmath>

using namespace osmira::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** What a held note sounds like: its level and how often the wave crosses zero (a pitch and
    brightness measure), over one channel. */
struct HeldNote
{
    double rms = 0.0;
    double crossingsPerSecond = 0.0;

    double levelDb() const { return 20.0 * std::log10 (juce::jmax (rms, 1.0e-12)); }
};

/** Holds one note on a prepared processor for `seconds`, then lets it go and renders its tail. */
HeldNote playNote (PluginProcessor& processor, double seconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto blocks = (int) (seconds * sampleRate) / blockSize;
    double sum = 0.0;
    int crossings = 0;
    float previous = 0.0f;
    processor.getKeyboardState().noteOn (1, 48, 1.0f);
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = buffer.getSample (0, i);
            sum += (double) sample * sample;
            if ((sample >= 0.0f) != (previous >= 0.0f))
                ++crossings;
            previous = sample;
        }
    }
    processor.getKeyboardState().noteOff (1, 48, 0.0f);
    for (int block = 0; block < (int) (2.0 * sampleRate) / blockSize; ++block)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
    return { std::sqrt (sum / juce::jmax (1, blocks * blockSize)), crossings / seconds };
}

double levelOf (PluginProcessor& processor, double seconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    double sum = 0.0;
    const auto blocks = (int) (seconds * sampleRate) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    return std::sqrt (sum / juce::jmax (1, blocks * blockSize));
}

/** A stored parameter value of a patch file, NaN when the file has none. */
float storedValue (const juce::File& file, const juce::String& id)
{
    if (const auto xml = juce::parseXML (file))
        if (const auto* data = xml->getChildByName ("parameter_data"))
            if (const auto* parameter = data->getChildByAttribute ("id", id))
                return (float) parameter->getDoubleAttribute ("value");
    return std::nanf ("");
}

class PatchBrowserInEditorTest : public ::testing::Test
{
protected:
    PatchBrowserInEditorTest()
    {
        // the installed factory archive and collection, copied into this test's own factory folder
        const auto factory = osmira::getDataFolders().getFactoryFolder();
        factory.createDirectory();
        juce::File (OSMIRA_FACTORY_ARCHIVE).copyFileTo (factory.getChildFile ("data.cpt5"));
        factory.getChildFile ("Patches").createDirectory();
        juce::File (OSMIRA_FACTORY_COLLECTION).copyDirectoryTo (factory.getChildFile ("Patches/Factory"));
        GuiResources::resetSharedSources();

        processor = std::make_unique<PluginProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ~PatchBrowserInEditorTest() override
    {
        closeWindow();
        processor->releaseResources();
        processor.reset();
        GuiResources::resetSharedSources();
    }

    void openWindow()
    {
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> ("Osmira", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }));
        juce::Desktop::getInstance().addGlobalMouseListener (&taken);
        window->toFront (true);
        // The first paint decodes the pictures: done here, so no click arrives while it runs.
        window->getPeer()->performAnyPendingRepaintsNow();
        pump (100);
    }

    void closeWindow()
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::Desktop::getInstance().removeGlobalMouseListener (&taken);
        window.reset();
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    osmira::components::PluginHeader& header() { return editor->getPanel().getFrame().header; }
    osmira::components::PatchBrowser& browser() { return editor->getPanel().getPatchBrowser(); }
    halvane::gui::AlertManager& alerts() { return browser().getAlertManager(); }

    /** A click of the left button at a screen point; the press is held long enough for a menu.
        Returns once the program has handled the press and the release. */
    void clickAt (juce::Point<int> screenPoint, int holdMs = 30)
    {
        const auto downs = taken.downs, ups = taken.ups;
        input.moveTo (screenPoint);
        pump (60);
        input.leftButton (true);
        ASSERT_TRUE (pumpUntil ([&] { return taken.downs > downs; })) << "the press was not handled";
        pump (holdMs);
        input.leftButton (false);
        ASSERT_TRUE (pumpUntil ([&] { return taken.ups > ups; })) << "the release was not handled";
        pump (60);
    }

    /** A click at the centre of `component`, which must be what the pointer finds there. */
    void clickOn (juce::Component& component)
    {
        ASSERT_TRUE (component.isShowing()) << component.getName();
        const auto centre = component.getLocalBounds().getCentre();
        auto* top = component.getTopLevelComponent();
        auto* hit = top->getComponentAt (top->getLocalPoint (&component, centre));
        // the point must land on the component, inside it, or on a parent that the click passes through
        ASSERT_TRUE (hit == &component || component.isParentOf (hit) || (hit != nullptr && hit->isParentOf (&component)))
            << "covered: " << component.getName();
        ASSERT_NO_FATAL_FAILURE (clickAt (component.localPointToGlobal (centre)));
    }

    /** Types printable ASCII text on the keyboard, with Shift for capitals. */
    void typeText (const juce::String& text)
    {
        for (auto character : text)
        {
            const bool shifted = juce::CharacterFunctions::isUpperCase (character);
            if (shifted)
                input.key (XK_Shift_L, true);
            const auto symbol = character == ' ' ? (KeySym) XK_space : (KeySym) juce::CharacterFunctions::toLowerCase (character);
            ASSERT_TRUE (input.key (symbol, true)) << "no key for " << juce::String::charToString (character);
            input.key (symbol, false);
            if (shifted)
                input.key (XK_Shift_L, false);
            pump (15);
        }
    }

    /** A click into a text field, then waits until the field has the keyboard. */
    void focusByClick (juce::Component& field)
    {
        ASSERT_NO_FATAL_FAILURE (clickOn (field));
        ASSERT_TRUE (pumpUntil ([&] { return field.hasKeyboardFocus (true); })) << field.getName() << " did not take the keyboard";
    }

    /** The button of the newest alert with this text. */
    juce::TextButton* alertButton (const juce::String& text)
    {
        if (auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (findTopAlert (alerts())))
            for (int i = 0; i < alert->getNumButtons(); ++i)
                if (alert->getButton (i)->getButtonText() == text)
                    return alert->getButton (i);
        return nullptr;
    }

    void clickAlertButtonNamed (const juce::String& text)
    {
        auto* button = alertButton (text);
        ASSERT_NE (button, nullptr) << text << " in " << topAlertText (alerts());
        ASSERT_NO_FATAL_FAILURE (clickOn (*button));
    }

    /** Clicks the item of the open popup menu whose text this is. */
    void clickMenuItem (const juce::String& text)
    {
        juce::Component* item = nullptr;
        ASSERT_TRUE (pumpUntil ([&] {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && item == nullptr; ++i)
                if (auto* menu = juce::Desktop::getInstance().getComponent (i); menu != window.get() && menu->isShowing())
                    for (auto* child : menu->getChildren())
                        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                            item = child;
            return item != nullptr;
        })) << "no menu item " << text;
        // a menu takes a release as a choice only a moment after it opened
        pump (300);
        ASSERT_NO_FATAL_FAILURE (clickAt (item->localPointToGlobal (item->getLocalBounds().getCentre())));
    }

    /** The row component of a patch file in the patch column, scrolled into view. */
    halvane::ptb::PatchLibrary_Patch_ListRowComponent* rowOf (const juce::File& file)
    {
        auto& list = browser().library.patchList;
        const auto index = list.getListTree().indexOf (list.findRowByPath (file.getFullPathName()));
        if (index < 0)
            return nullptr;
        list.scrollToEnsureRowIsOnscreen (index);
        pump (50);
        return dynamic_cast<halvane::ptb::PatchLibrary_Patch_ListRowComponent*> (list.getComponentForRowNumber (index));
    }

    juce::StringArray selectedPatchRows()
    {
        juce::StringArray names;
        auto& list = browser().library.patchList;
        const auto rows = list.getSelectedRows();
        for (int i = 0; i < rows.size(); ++i)
            names.add (list.getListTree().getChild (rows[i])["ListData"].toString());
        return names;
    }

    void setMasterVolume (float plain)
    {
        auto& parameters = processor->getParameters();
        auto* parameter = parameters.getParameter ("MasterVolume");
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        parameters.getValueTreeState().getParameterAsValue ("MasterVolume").setValue (parameter->convertFrom0to1 (parameter->getValue()));
    }

    ScopedTestHome home;
    XServerInput input;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;

    /** Counts the presses and releases the program has handled, in any of its windows. */
    struct TakenClicks : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        void mouseUp (const juce::MouseEvent&) override { ++ups; }
        int downs = 0, ups = 0;
    } taken;
};

juce::File firstFactoryPatch (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.xml");
    files.sort();
    for (const auto& file : files)
        if (file.getFileNameWithoutExtension().length() >= 4 &&
            file.getFileNameWithoutExtension().containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz "))
            return file;
    return {};
}
} // namespace

TEST_F (PatchBrowserInEditorTest, SearchLoadQuickSaveRenameAndReopenKeepEverything)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr || ! input.isAvailable())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    auto& manager = processor->getPatchManager();
    ASSERT_TRUE (manager.getFolders().factory.isAChildOf (home.getFolder())) << manager.getFolders().factory.getFullPathName();
    const auto factoryPatch = firstFactoryPatch (manager.getFolders().factory.getChildFile ("Factory"));
    ASSERT_TRUE (factoryPatch.existsAsFile());
    const auto patchName = factoryPatch.getFileNameWithoutExtension();

    // Factory patches are never changed: the user's own copy of one, in a collection of their own, is saved and renamed.
    const auto patchFile = manager.getFolders().user.getChildFile (factoryPatch.getFileName());
    {
        auto copy = juce::ValueTree::fromXml (*halvane::ptb::PatchFile::readXml (factoryPatch));
        copy.getChildWithName ("metadata").setProperty ("collection", "Mine", nullptr);
        ASSERT_TRUE (manager.getFolders().user.createDirectory());
        ASSERT_TRUE (halvane::ptb::PatchFile::write (copy, patchFile));
    }
    manager.rescanLibrary();

    // The patch as it sounds when loaded on its own, and the sound before the browser loads it.
    HeldNote reference;
    {
        PluginProcessor own;
        own.setRateAndBufferSizeDetails (sampleRate, blockSize);
        own.prepareToPlay (sampleRate, blockSize);
        ASSERT_TRUE (own.getPatchManager().loadPatchFile (patchFile.getFullPathName()));
        pump (50);
        levelOf (own, 0.1); // as in the editor below: the loaded values settle before the note
        reference = playNote (own, 1.0);
        own.releaseResources();
    }
    const auto before = playNote (*processor, 1.0);
    ASSERT_GT (reference.rms, 1.0e-3) << "the patch sounds";
    ASSERT_TRUE (std::abs (before.levelDb() - reference.levelDb()) > 3.0
                 || std::abs (before.crossingsPerSecond / reference.crossingsPerSecond - 1.0) > 0.3)
        << "the test needs a patch that sounds unlike the start-up sound: " << before.levelDb() << " dB, "
        << before.crossingsPerSecond << "/s against " << reference.levelDb() << " dB, " << reference.crossingsPerSecond << "/s";

    openWindow();
    ASSERT_FALSE (browser().isVisible());

    // Browse opens the library page
    ASSERT_NO_FATAL_FAILURE (clickOn (header().browseButton));
    ASSERT_TRUE (pumpUntil ([&] { return browser().isVisible(); }));
    ASSERT_FALSE (browser().isSaveMenuVisible());

    // a search typed into the patch column's search bar narrows the rows
    auto& patchList = browser().library.patchList;
    const auto allRows = patchList.getListTree().getNumChildren();
    auto& searchBar = browser().library.patchHeader.searchBar;
    ASSERT_NO_FATAL_FAILURE (focusByClick (searchBar));
    const auto search = patchName.substring (0, 4);
    ASSERT_NO_FATAL_FAILURE (typeText (search));
    EXPECT_TRUE (pumpUntil ([&] { return searchBar.getText().trim() == search; })) << searchBar.getText();
    ASSERT_GT (allRows, 1);
    ASSERT_TRUE (pumpUntil ([&] { return patchList.getListTree().getNumChildren() < allRows; }));
    ASSERT_TRUE (patchList.findRowByPath (patchFile.getFullPathName()).isValid());
    const auto foundRows = patchList.getListTree().getNumChildren();
    for (const auto& row : patchList.getListTree())
        EXPECT_TRUE (row["ListData"].toString().containsIgnoreCase (search)) << row["ListData"].toString();

    // a click on the row loads the patch; the header names it and a held note sounds as the patch does
    auto* row = rowOf (patchFile);
    ASSERT_NE (row, nullptr);
    ASSERT_NO_FATAL_FAILURE (clickOn (*row));
    ASSERT_TRUE (pumpUntil ([&] { return manager.getCurrentPatchFile() == patchFile; }));
    pump (100);
    EXPECT_EQ (manager.getCurrentPatchName(), patchName);
    EXPECT_TRUE (header().getPresetDisplay().getNameText().contains (patchName)) << header().getPresetDisplay().getNameText();
    EXPECT_LT (levelOf (*processor, 0.1), 1.0e-6) << "the load leaves no sound behind";
    const auto after = playNote (*processor, 1.0);
    EXPECT_NEAR (after.levelDb(), reference.levelDb(), 1.5) << "before the load: " << before.levelDb() << " dB";
    EXPECT_NEAR (after.crossingsPerSecond / reference.crossingsPerSecond, 1.0, 0.1)
        << after.crossingsPerSecond << " against " << reference.crossingsPerSecond;

    // quick save: Ctrl held on the header's Save asks first; OK rewrites the loaded file with the new sound
    const auto storedVolume = storedValue (patchFile, "MasterVolume");
    ASSERT_NO_FATAL_FAILURE (setMasterVolume (0.5f));
    const auto newVolume = processor->getParameters().getParameterValue ("MasterVolume");
    ASSERT_GT (std::abs (newVolume - storedVolume), 0.05f);
    ASSERT_TRUE (input.key (XK_Control_L, true));
    pump (30);
    ASSERT_NO_FATAL_FAILURE (clickOn (header().saveButton));
    input.key (XK_Control_L, false);
    ASSERT_TRUE (pumpUntil ([&] { return alerts().getNumAlerts() > 0; })) << "Save asked nothing";
    ASSERT_EQ (topAlertText (alerts()), "WARNING: This action will overwrite the currently selected patch. Do you want to continue?\n"
                                        "Select OK & Hide to not show this message again when this plugin is reopened.");
    EXPECT_NEAR (storedValue (patchFile, "MasterVolume"), storedVolume, 1.0e-6f) << "nothing is written before the answer";
    ASSERT_NO_FATAL_FAILURE (clickAlertButtonNamed ("OK"));
    ASSERT_TRUE (pumpUntil ([&] { return alerts().getNumAlerts() == 0; }));
    EXPECT_NEAR (storedValue (patchFile, "MasterVolume"), newVolume, 1.0e-4f);
    EXPECT_EQ (patchFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.xml").size(), 1)
        << "the file is rewritten in place, no other is made";

    // rename: the selected row's menu, "Rename Patch", a name typed into the box, Confirm
    const auto newName = search + " Renamed";
    const auto renamed = patchFile.getSiblingFile (newName + ".xml");
    row = rowOf (patchFile);
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (row->menuButton.isVisible()) << "the loaded patch's row is selected";
    ASSERT_NO_FATAL_FAILURE (clickOn (row->menuButton));
    ASSERT_NO_FATAL_FAILURE (clickMenuItem ("Rename Patch"));
    // The menu hands its choice over asynchronously: a busy machine shows the prompt a little later.
    halvane::gui::AlertWithTextbox* prompt = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (prompt = dynamic_cast<halvane::gui::AlertWithTextbox*> (findTopAlert (alerts()))) != nullptr; }))
        << topAlertText (alerts());
    EXPECT_EQ (prompt->getTitle(), "RENAME PATCH");
    ASSERT_TRUE (pumpUntil ([&] { return prompt->textEditor->hasKeyboardFocus (true); })) << "the box takes the keyboard as the prompt opens";
    ASSERT_NO_FATAL_FAILURE (typeText (newName));
    EXPECT_TRUE (pumpUntil ([&] { return prompt->textEditor->getText() == newName; })) << prompt->textEditor->getText();
    ASSERT_NO_FATAL_FAILURE (clickAlertButtonNamed ("Confirm"));
    ASSERT_TRUE (pumpUntil ([&] { return renamed.existsAsFile() && manager.getCurrentPatchFile() == renamed; }));
    EXPECT_FALSE (patchFile.exists());
    EXPECT_NEAR (storedValue (renamed, "MasterVolume"), newVolume, 1.0e-4f) << "the renamed file keeps the saved sound";
    EXPECT_TRUE (header().getPresetDisplay().getNameText().contains (newName)) << header().getPresetDisplay().getNameText();

    // the header's heart marks the loaded patch a favourite, in its file and in its row
    ASSERT_NO_FATAL_FAILURE (clickOn (header().favouriteButton));
    ASSERT_TRUE (pumpUntil ([&] {
        const auto xml = juce::parseXML (renamed);
        return xml != nullptr && xml->getChildByName ("metadata") != nullptr && xml->getChildByName ("metadata")->getBoolAttribute ("favourite");
    }));
    ASSERT_NE (rowOf (renamed), nullptr);
    EXPECT_TRUE (rowOf (renamed)->favouriteButton.getToggleState());

    const auto rowsBefore = selectedPatchRows();
    EXPECT_TRUE (rowsBefore.contains (newName)) << rowsBefore.joinIntoString (", ");
    const auto searchBefore = searchBar.getText();

    // a new editor shows the same browser page, search, selection, sound and marks
    closeWindow();
    openWindow();
    ASSERT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().library.patchHeader.searchBar.getText(), searchBefore);
    EXPECT_EQ (browser().library.patchList.getListTree().getNumChildren(), foundRows);
    EXPECT_EQ (selectedPatchRows(), rowsBefore);
    EXPECT_EQ (manager.getCurrentPatchFile(), renamed);
    EXPECT_TRUE (header().getPresetDisplay().getNameText().contains (newName)) << header().getPresetDisplay().getNameText();
    EXPECT_TRUE (browser().findLibraryEntry (renamed.getFullPathName()).isValid());
    EXPECT_TRUE (header().favouriteButton.getToggleState());
    ASSERT_NE (rowOf (renamed), nullptr);
    EXPECT_TRUE (rowOf (renamed)->favouriteButton.getToggleState());
    EXPECT_FLOAT_EQ (processor->getParameters().getParameterValue ("MasterVolume"), newVolume);

    // and after the library is rescanned from the files ("Refresh Patches")
    ASSERT_NO_FATAL_FAILURE (clickOn (browser().library.refreshButton));
    ASSERT_TRUE (pumpUntil ([&] { return alerts().getNumAlerts() == 0; }, 10000)) << topAlertText (alerts());
    pump (100);
    EXPECT_TRUE (browser().findLibraryEntry (renamed.getFullPathName()).isValid());
    ASSERT_NE (rowOf (renamed), nullptr);
    EXPECT_TRUE (rowOf (renamed)->favouriteButton.getToggleState());
    EXPECT_EQ (selectedPatchRows(), (juce::StringArray { newName }));

    // Save opens the save page with the patch name's field ready for typing
    ASSERT_NO_FATAL_FAILURE (clickOn (header().saveButton));
    ASSERT_TRUE (pumpUntil ([&] { return browser().isSaveMenuVisible(); }));
    EXPECT_TRUE (pumpUntil ([&] { return browser().saveMenu.nameBar.hasKeyboardFocus (true); })) << "the name field takes the keyboard";
}
