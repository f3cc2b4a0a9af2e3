// The patch browser inside the real editor in a real window, while the processor renders: browse,
// search, load a factory patch, quick-save, rename, then reopen the editor. Runs on a private virtual
// display (run-with-display.sh).

#include "BrowserFixture.h"

#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <cmath>

using namespace osmira::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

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
        pump (100);
    }

    void closeWindow()
    {
        juce::ModifierKeys::currentModifiers = {};
        window.reset();
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    osmira::components::PluginHeader& header() { return editor->getPanel().getFrame().header; }
    osmira::components::PatchBrowser& browser() { return editor->getPanel().getPatchBrowser(); }

    /** A press and release at the centre of `component`, delivered to the window's peer. */
    void clickOn (juce::Component& component)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = peer->globalToLocal (component.localPointToGlobal (component.getLocalBounds().getCentre()).toFloat());
        for (const auto down : {true, false})
        {
            const auto buttons = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
            pump (20);
        }
    }

    void type (const juce::String& text)
    {
        for (auto character : text)
        {
            window->getPeer()->handleKeyPress (juce::KeyPress ((int)character, {}, character));
            pump (10);
        }
    }

    double renderedLevel (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        double sum = 0.0;
        const auto blocks = (int)(seconds * sampleRate) / blockSize;
        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                sum += (double)buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return std::sqrt (sum / juce::jmax (1, blocks * blockSize));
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

    ScopedTestHome home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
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
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    auto& manager = processor->getPatchManager();
    ASSERT_TRUE (manager.getFolders().factory.isAChildOf (home.getFolder())) << manager.getFolders().factory.getFullPathName();
    const auto patchFile = firstFactoryPatch (manager.getFolders().factory.getChildFile ("Factory"));
    ASSERT_TRUE (patchFile.existsAsFile());
    const auto patchName = patchFile.getFileNameWithoutExtension();
    manager.rescanLibrary();

    openWindow();
    ASSERT_FALSE (browser().isVisible());

    // Browse opens the library page
    {
        // nothing (such as a notice) covers the button
        auto& browse = header().browseButton;
        EXPECT_EQ (window->getComponentAt (window->getLocalPoint (&browse, browse.getLocalBounds().getCentre())), &browse);
    }
    clickOn (header().browseButton);
    ASSERT_TRUE (browser().isVisible());
    ASSERT_FALSE (browser().isSaveMenuVisible());

    // a search typed into the patch column's search bar narrows the rows
    auto& patchList = browser().library.patchList;
    const auto allRows = patchList.getListTree().getNumChildren();
    auto& searchBar = browser().library.patchHeader.searchBar;
    ASSERT_TRUE (searchBar.isShowing());
    window->toFront (true);
    clickOn (searchBar);
    // without a window manager the window may still be gaining the input focus
    ASSERT_TRUE (pumpUntil ([&] { return searchBar.hasKeyboardFocus (true) || (searchBar.grabKeyboardFocus(), false); }));
    const auto search = patchName.substring (0, 4);
    type (search);
    EXPECT_EQ (searchBar.getText().trim(), search);
    ASSERT_GT (allRows, 1);
    ASSERT_TRUE (pumpUntil ([&] { return patchList.getListTree().getNumChildren() < allRows; }));
    ASSERT_TRUE (patchList.findRowByPath (patchFile.getFullPathName()).isValid());
    const auto foundRows = patchList.getListTree().getNumChildren();
    for (const auto& row : patchList.getListTree())
        EXPECT_TRUE (row["ListData"].toString().containsIgnoreCase (search)) << row["ListData"].toString();

    // a click on the row loads the patch; the header names it and a held note sounds
    const auto rowIndex = patchList.getListTree().indexOf (patchList.findRowByPath (patchFile.getFullPathName()));
    patchList.scrollToEnsureRowIsOnscreen (rowIndex);
    pump (50);
    auto* row = patchList.getComponentForRowNumber (rowIndex);
    ASSERT_NE (row, nullptr);
    clickOn (*row);
    ASSERT_TRUE (pumpUntil ([&] { return manager.getCurrentPatchFile() == patchFile; }));
    pump (100);
    EXPECT_EQ (manager.getCurrentPatchName(), patchName);
    EXPECT_TRUE (header().getPresetDisplay().getNameText().contains (patchName)) << header().getPresetDisplay().getNameText();
    const auto silence = renderedLevel (0.1);
    processor->getKeyboardState().noteOn (1, 60, 1.0f);
    const auto held = renderedLevel (1.0);
    EXPECT_LT (silence, 1.0e-6);
    EXPECT_GT (held, 1.0e-2);
    processor->getKeyboardState().noteOff (1, 60, 0.0f);

    // quick save through the header: asked first, OK rewrites the file
    const auto before = patchFile.getLastModificationTime();
    juce::Thread::sleep (1100);
    header().forceQuickSave = true;
    clickOn (header().saveButton);
    header().forceQuickSave = false;
    ASSERT_TRUE (topAlertText (browser().getAlertManager()).contains ("overwrite")) << topAlertText (browser().getAlertManager());
    ASSERT_TRUE (clickAlertButton (browser().getAlertManager(), "OK"));
    EXPECT_GT (patchFile.getLastModificationTime(), before);

    // the patch list's rename dialog moves the file and keeps the patch loaded
    const auto newName = search + " Renamed";
    const auto renamed = patchFile.getSiblingFile (newName + ".xml");
    patchList.initListPopup();
    ASSERT_TRUE (runPopupItem (patchList.getPopup(), "Rename Patch"));
    ASSERT_TRUE (typeIntoAlert (browser().getAlertManager(), newName)) << topAlertText (browser().getAlertManager());
    ASSERT_TRUE (clickAlertButton (browser().getAlertManager(), "Confirm"));
    ASSERT_TRUE (pumpUntil ([&] { return renamed.existsAsFile() && manager.getCurrentPatchFile() == renamed; }));
    EXPECT_FALSE (patchFile.exists());

    const auto rowsBefore = selectedPatchRows();
    EXPECT_TRUE (rowsBefore.contains (newName)) << rowsBefore.joinIntoString (", ");
    const auto searchBefore = searchBar.getText();

    // a new editor shows the same browser page, search and selection
    closeWindow();
    openWindow();
    ASSERT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().library.patchHeader.searchBar.getText(), searchBefore);
    EXPECT_EQ (browser().library.patchList.getListTree().getNumChildren(), foundRows);
    EXPECT_EQ (selectedPatchRows(), rowsBefore);
    EXPECT_EQ (manager.getCurrentPatchFile(), renamed);
    EXPECT_TRUE (header().getPresetDisplay().getNameText().contains (newName)) << header().getPresetDisplay().getNameText();
    EXPECT_TRUE (browser().findLibraryEntry (renamed.getFullPathName()).isValid());
}
