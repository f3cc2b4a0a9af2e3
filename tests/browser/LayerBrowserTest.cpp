/*
 * Tests loading, favouriting and refreshing single layers of saved patches, using real patch
 * files. A stored layer is addressed by its patch's path and its layer number, and is loaded into
 * whichever layer is active in the synth, so source and target numbers may differ. A favourite is
 * kept in the layer's own element of the patch file and in the layer library, and the list row has
 * to agree with them. Most tests save their patches first, then build the browser and act on its
 * list; the last one checks the layout in pixels.
 */
#include "BrowserFixture.h"
#include "IndependentXmlParser.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "browser/LayerBrowser.h"

namespace osmira::testing
{
class LayerBrowserFixture : public LayerLibraryFixture
{
public:
    // Builds the patch browser first, because the layer browser's constructor takes a reference to
    // it. The fixture keeps the patch browser while the caller owns the returned one, which
    // therefore goes first at the end of the test body. Call it once per test: a second call would
    // replace the patch browser that the first layer browser was given.
    std::unique_ptr<components::LayerBrowser> makeBrowser()
    {
        patchBrowser = std::make_unique<components::PatchBrowser> (manager());
        auto browser = std::make_unique<components::LayerBrowser> (manager(), *patchBrowser);
        browser->setBounds (0, 0, 822, 500);
        parent.addAndMakeVisible (*browser);
        return browser;
    }

    // Reads the patch file from disk on every call, so the result shows what was saved and not
    // what is in memory. An unreadable file or an unknown layer gives an invalid tree, whose
    // properties read as empty and so never equal "1".
    juce::ValueTree layerElement (const juce::String& path, int layer)
    {
        const auto xml = halvane::ptb::PatchFile::readXml (juce::File (path));
        if (xml == nullptr)
            return {};
        for (auto child : juce::ValueTree::fromXml (*xml).getChildWithName ("parameter_data"))
            if (child.hasType ("parameter_layer") && (int)child["id"] == layer)
                return child;
        return {};
    }

    std::unique_ptr<components::PatchBrowser> patchBrowser;
};

TEST_F (LayerBrowserFixture, ChoosingLayer1WithLayerBActiveLoadsLayerBOnlyAsOneUndoStep)
{
    savePatches ({{"Source", "User", "Pad", 0.3f, 0.9f}});
    auto browser = makeBrowser();
    setNormalised ("L1Osc1Freq", 0.5f);
    setNormalised ("L2Osc1Freq", 0.6f);
    // Read back instead of reusing 0.5, so that the exact comparison below holds even if the
    // parameter stores a slightly different value.
    const auto layerABefore = normalised ("L1Osc1Freq");
    const auto layerBBefore = normalised ("L2Osc1Freq");
    setActiveLayer (2);
    auto& undo = *tree().undoManager;
    // Separates the set-up above from the load. Without it the undo below could take back the
    // parameter changes made here as well.
    undo.beginNewTransaction();
    const auto stepsBefore = undo.getNumberOfUnitsTakenUpByStoredCommands();

    auto& list = browser->library.layerList;
    const auto row = list.getListTree().indexOf (list.findLayerItem (pathOf ("Source"), 1));
    ASSERT_GE (row, 0);
    list.selectRow (row);

    // The source was saved with 0.3 and 0.9, and layer B held 0.6. Ending near 0.3 shows that the
    // source's layer 1 went into layer B.
    EXPECT_NEAR (normalised ("L2Osc1Freq"), 0.3f, 0.01f);
    EXPECT_FLOAT_EQ (normalised ("L1Osc1Freq"), layerABefore);
    EXPECT_GT (undo.getNumberOfUnitsTakenUpByStoredCommands(), stepsBefore);
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (normalised ("L2Osc1Freq"), layerBBefore, 0.01f) << "one undo step takes the whole load back";
    EXPECT_FLOAT_EQ (normalised ("L1Osc1Freq"), layerABefore);
}

TEST_F (LayerBrowserFixture, InitLayerLoadsTheInitPatchsLayerIntoTheActiveLayerAndWarnsWhenItIsMissing)
{
    auto browser = makeBrowser();
    EXPECT_EQ (browser->bottomBar.initPatchButton.getButtonText(), "Init Layer");
    EXPECT_FALSE (browser->loadInitLayer()) << "no Init patch yet";
    EXPECT_EQ (topAlertText (browser->getAlertManager()),
               "WARNING: Could not find Init patch in the factory directory. Please make sure your chosen factory directory "
               "includes the Init patch. If you are unsure, please contact support.");
    ASSERT_TRUE (clickAlertButton (browser->getAlertManager(), "Close"));

    // These two values are saved in the Init patch. Both parameters then move to 0.5, so a reading
    // near 0.8 can only come from the loaded file.
    setNormalised ("L1Osc1Freq", 0.2f);
    setNormalised ("L2Osc1Freq", 0.8f);
    const juce::ValueTree metadata ("metadata", {{"name", "Init"}, {"collection", "Factory"}, {"category", ""}});
    ASSERT_TRUE (saveIntoFactoryFolder (manager(), metadata, false, manager().getFolders().factory).existsAsFile());
    // Lets the library take in the file just written before the Init patch is looked up.
    manager().rescanLibrary();
    ASSERT_TRUE (manager().getInitPatchFile().existsAsFile());

    setNormalised ("L1Osc1Freq", 0.5f);
    setNormalised ("L2Osc1Freq", 0.5f);
    setActiveLayer (2);
    EXPECT_TRUE (browser->loadInitLayer());
    EXPECT_NEAR (normalised ("L2Osc1Freq"), 0.8f, 0.01f) << "layer B takes the Init patch's layer 2";
    EXPECT_NEAR (normalised ("L1Osc1Freq"), 0.5f, 0.01f) << "layer A is untouched";
}

TEST_F (LayerBrowserFixture, ALayerFavouriteIsWrittenIntoThatLayersElementOfThePatchFileOnly)
{
    savePatches ({{"Keys", "User", "Pad"}});
    auto browser = makeBrowser();
    const auto path = pathOf ("Keys");
    const auto metadataBefore = juce::ValueTree::fromXml (*halvane::ptb::PatchFile::readXml (juce::File (path))).getChildWithName ("metadata").createCopy();
    const auto layer1Before = layerElement (path, 1).createCopy();

    auto entry = components::LayerBrowser::findLayerEntry (library().getLayerLibrary(), path, 2);
    ASSERT_TRUE (entry.isValid());
    browser->setPatchFavState (true, entry);

    EXPECT_EQ (layerElement (path, 2)["favourite"].toString(), "1");
    EXPECT_TRUE (layerElement (path, 1).isEquivalentTo (layer1Before));
    const auto metadataAfter = juce::ValueTree::fromXml (*halvane::ptb::PatchFile::readXml (juce::File (path))).getChildWithName ("metadata");
    EXPECT_TRUE (metadataAfter.isEquivalentTo (metadataBefore));
    // The entry is a handle to shared tree data, so the mark set through the browser can be read
    // here without looking the layer up again.
    EXPECT_EQ (entry["favourite"].toString(), "1");
    EXPECT_NE (components::LayerBrowser::findLayerEntry (library().getLayerLibrary(), path, 1)["favourite"].toString(), "1");
}

TEST_F (LayerBrowserFixture, ALayerFavouriteRewritesAPatchWhoseTextsHoldCharactersXmlForbidsAsAFileOtherReadersAccept)
{
    savePatches ({{"Keys", "User", "Pad"}});
    const juce::File file (pathOf ("Keys"));
    const auto text = file.loadFileAsString();
    // Guards the replacement below: if this text were absent, nothing would be replaced and the
    // test would run on an ordinary file.
    ASSERT_TRUE (text.contains ("notes=\"\""));
    // Puts in three character references that XML 1.0 does not allow: a number beyond the Unicode
    // range, a control character and a lone surrogate.
    ASSERT_TRUE (file.replaceWithText (text.replace ("notes=\"\"", "notes=\"a&#xFFFFFFFF;b&#1;c&#xD800;\"")));
    // An empty result means that the parser has no complaint, so here it must object, and after
    // the rewrite it must not.
    ASSERT_NE (IndependentXmlParser::checkFile (file), "");

    auto browser = makeBrowser();
    auto entry = components::LayerBrowser::findLayerEntry (library().getLayerLibrary(), file.getFullPathName(), 2);
    ASSERT_TRUE (entry.isValid());
    browser->setPatchFavState (true, entry);

    EXPECT_EQ (layerElement (file.getFullPathName(), 2)["favourite"].toString(), "1");
    EXPECT_EQ (IndependentXmlParser::checkFile (file), "");
    const auto replacement = juce::String::charToString (0xfffd);
    const auto metadata = juce::ValueTree::fromXml (*halvane::ptb::PatchFile::readXml (file)).getChildWithName ("metadata");
    // Each forbidden character becomes one U+FFFD, so the letters around them keep their places.
    EXPECT_EQ (metadata["notes"].toString(), "a" + replacement + "b" + replacement + "c" + replacement);
}

TEST_F (LayerBrowserFixture, ALayerFavouriteReachesTheLayerLibraryFileAndSortsFirstUnderFavourites)
{
    savePatches ({{"Alpha", "User", "Pad"}, {"Zeta", "User", "Pad"}});
    auto browser = makeBrowser();
    auto& list = browser->library.layerList;
    auto row = list.findLayerItem (pathOf ("Zeta"), 2);
    ASSERT_TRUE (row.isValid());

    row.setProperty ("favourite", "1", nullptr); // as the row's heart does

    // Loaded from disk, so it proves that the mark was saved and not just set in the library in
    // memory.
    const auto stored = halvane::loadCompressedValueTree (library().getLayerLibraryFile());
    EXPECT_EQ (components::LayerBrowser::findLayerEntry (stored, pathOf ("Zeta"), 2)["favourite"].toString(), "1");
    EXPECT_NE (components::LayerBrowser::findLayerEntry (stored, pathOf ("Zeta"), 1)["favourite"].toString(), "1");
    ASSERT_TRUE (runPopupItem (browser->library.sortPopup, "Favourites"));
    // Only layer 2 of Zeta is marked and moves to the front. The others follow by name and then by
    // layer number.
    EXPECT_EQ (LayerLibraryFixture::layerRows (list), (juce::StringArray{"Zeta/2", "Alpha/1", "Alpha/2", "Zeta/1"}));
}

TEST_F (LayerBrowserFixture, ARowsFavouriteButtonWritesTheMarkIntoItsLayer)
{
    savePatches ({{"Keys", "User", "Pad"}});
    auto browser = makeBrowser();
    const auto path = pathOf ("Keys");
    auto row = browser->library.layerList.findLayerItem (path, 1);
    ASSERT_TRUE (row.isValid());

    // No method of the browser is called: the change of the row's property alone has to lead to
    // the write into the patch file.
    row.setProperty ("favourite", "1", nullptr);

    EXPECT_EQ (layerElement (path, 1)["favourite"].toString(), "1");
    EXPECT_NE (layerElement (path, 2)["favourite"].toString(), "1");
}

TEST_F (LayerBrowserFixture, ALayerHeartWhoseFileCannotBeWrittenShowsAnErrorAndTheRowKeepsItsMark)
{
    savePatches ({{"Keys", "User", "Pad"}});
    auto browser = makeBrowser();
    const auto path = pathOf ("Keys");
    juce::MemoryBlock original;
    // Keeps the raw bytes, so that the comparison at the end would also notice a file that was cut
    // short or rewritten with equal content.
    ASSERT_TRUE (juce::File (path).loadFileAsData (original));
    auto row = browser->library.layerList.findLayerItem (path, 2);
    ASSERT_TRUE (row.isValid());
    const auto entry = components::LayerBrowser::findLayerEntry (library().getLayerLibrary(), path, 2);
    ASSERT_NE (entry["favourite"].toString(), "1");
    {
        // Writing fails only inside this block; the checks after it run under normal conditions.
        // If the failure could not be set up, the assertion stops the test, as a successful write
        // would say nothing about errors.
        ScopedFailingWrites failing;
        ASSERT_TRUE (failing.isActive());
        row.setProperty ("favourite", "1", nullptr); // as the row's heart does
    }

    EXPECT_EQ (topAlertText (browser->getAlertManager()), "ERROR: Could not write the patch file. The change was not saved:\n" + path);
    EXPECT_NE (row["favourite"].toString(), "1") << "the row goes back to what the file holds";
    EXPECT_NE (entry["favourite"].toString(), "1");
    juce::MemoryBlock after;
    ASSERT_TRUE (juce::File (path).loadFileAsData (after));
    EXPECT_EQ (after, original);
    EXPECT_EQ (juce::File (path).getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
}

TEST_F (LayerBrowserFixture, APatchLibraryRefreshPutsEachLayersMarkBackWithoutLoading)
{
    savePatches ({{"Source", "User", "Pad", 0.3f, 0.9f}, {"Other", "User", "Pad"}});
    auto browser = makeBrowser();
    setActiveLayer (2);
    auto& list = browser->library.layerList;
    list.selectRow (list.getListTree().indexOf (list.findLayerItem (pathOf ("Source"), 1)));
    ASSERT_EQ (manager().getLayerSourcePath (2), pathOf ("Source"));
    // Clears the mark in the library after the assertion above has shown that the manager knows
    // layer 2's source path. The refresh then has to find the entry again without a new selection.
    library().setLayerSelection (2, "", 0, false);
    ASSERT_FALSE (library().findEntrySelectedInLayer (2).isValid());
    // Moves layer B away from the 0.3 it was loaded with, so that an unwanted reload would show in
    // the last comparison.
    setNormalised ("L2Osc1Freq", 0.6f);
    const auto layerBBefore = normalised ("L2Osc1Freq");

    patchBrowser->library.refreshAllLists();

    const auto marked = library().findEntrySelectedInLayer (2);
    EXPECT_EQ (marked["path"].toString(), pathOf ("Source"));
    // The property belongs to layer 2 of the synth, while its value is the number of the source
    // layer, here 1.
    EXPECT_EQ ((int)marked["selected_patch_layer_id_2"], 1);
    EXPECT_FLOAT_EQ (normalised ("L2Osc1Freq"), layerBBefore) << "nothing is loaded";
}

TEST_F (LayerBrowserFixture, TheCompactLayoutShowsTheLibraryOverTheBottomBar)
{
    auto browser = makeBrowser();
    browser->setSize (300, 100);
    // A margin of 10 leaves 280 by 80 of the 300 by 100. The bottom bar takes the lower 60,
    // starting at y 30, and the library gets the remaining 20.
    EXPECT_EQ (browser->library.getBounds(), juce::Rectangle<int> (10, 10, 280, 20));
    EXPECT_EQ (browser->bottomBar.getBounds(), juce::Rectangle<int> (10, 30, 280, 60));
    EXPECT_FALSE (browser->bottomBar.progChangeButton.isVisible());

    auto& bar = browser->bottomBar;
    bar.setSize (1000, 60);
    // With a height of 60, a margin of 6 above and below leaves 48 for the buttons. The outer two
    // keep 25 from the edges, the right one starting at 1000 - 25 - 150 = 825, and Close, 200 wide
    // from 400, sits in the middle.
    EXPECT_EQ (bar.initPatchButton.getBounds(), juce::Rectangle<int> (25, 6, 150, 48));
    EXPECT_EQ (bar.prevButton.getBounds(), juce::Rectangle<int> (200, 6, 90, 48));
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (290, 6, 90, 48));
    EXPECT_EQ (bar.closeButton.getBounds(), juce::Rectangle<int> (400, 6, 200, 48));
    EXPECT_EQ (bar.randomButton.getBounds(), juce::Rectangle<int> (825, 6, 150, 48));
}
} // namespace osmira::testing
