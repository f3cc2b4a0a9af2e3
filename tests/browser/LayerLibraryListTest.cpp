#include "BrowserFixture.h"

#include "browser/LayerLibraryList.h"
#include "browser/LayerLibraryListRow.h"

namespace osmira::testing
{
namespace
{
using osmira::components::LayerLibraryList;

juce::ValueTree layerEntry (const juce::String& name, int id, bool favourite = false, int alpha = 0, bool isEmpty = false)
{
    juce::ValueTree entry ("layer_metadata", {{"ListData", name},
                                              {"id", id},
                                              {"path", "/patches/" + name + ".xml"},
                                              {"collection", "Factory"},
                                              {"category", "Pad"},
                                              {"favourite", favourite ? "1" : "0"},
                                              {"empty", isEmpty}});

    if (alpha > 0)
        entry.setProperty ("alpha", alpha, nullptr);

    return entry;
}

juce::StringArray rowsOf (LayerLibraryList& list)
{
    return LayerLibraryFixture::layerRows (list);
}
} // namespace

TEST (LayerLibraryList, EachSortOrderKeepsBothLayersOfAPatchTogetherAndBreaksTiesOnTheLayerNumber)
{
    struct Case
    {
        int sortType;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {1, {"alpha/1", "alpha/2", "Beta/1", "Zeta/1", "Zeta/2"}},
        {2, {"Zeta/2", "Zeta/1", "Beta/1", "alpha/2", "alpha/1"}},
        {3, {"Zeta/1", "alpha/1", "alpha/2", "Beta/1", "Zeta/2"}},
        {4, {"Beta/1", "Zeta/2", "alpha/1", "alpha/2", "Zeta/1"}},
    };

    for (const auto& testCase : cases)
    {
        LayerLibraryList list ("LayerValueTree", nullptr, nullptr);

        // Zeta's layer 1 is a favourite; Zeta's layer 2 has alpha 2 and Beta alpha 1; the empty layer is never listed.
        for (const auto& entry :
             {layerEntry ("Zeta", 2, false, 2), layerEntry ("alpha", 2), layerEntry ("Zeta", 1, true),
              layerEntry ("Beta", 1, false, 1), layerEntry ("alpha", 1), layerEntry ("Beta", 2, false, 0, true)})
            list.addLayerItem (entry);

        list.sortList (testCase.sortType);
        EXPECT_EQ (rowsOf (list), testCase.expected) << "sort type " << testCase.sortType;
        EXPECT_EQ (list.sortType, testCase.sortType);
    }
}

TEST (LayerLibraryList, AnItemCopiesItsEntryAndIsFoundByPathAndLayerNumber)
{
    LayerLibraryList list ("LayerValueTree", nullptr, nullptr);
    auto entry = layerEntry ("Pad", 2, true);
    entry.setProperty ("extra", 7, nullptr);
    list.addLayerItem (entry);
    list.addLayerItem (layerEntry ("Pad", 1));

    const auto item = list.findLayerItem ("/patches/Pad.xml", 2);
    ASSERT_TRUE (item.isValid());
    EXPECT_EQ (item.getType().toString(), "layer_library_list_item");
    EXPECT_EQ ((int)item["extra"], 7);
    EXPECT_EQ (item["favourite"].toString(), "1");
    EXPECT_FALSE (list.findLayerItem ("/patches/Pad.xml", 3).isValid());
    EXPECT_FALSE (list.findLayerItem ("/patches/pad.xml", 2).isValid()) << "paths compare exactly";
}

TEST_F (LayerLibraryFixture, EveryLayerOfEveryLibraryPatchGetsARowExceptEmptyLayers)
{
    savePatches ({{"Warm Pad", "User", "Pad"}, {"Deep Bass", "User", "Bass"}, {"Solo", "User", "Lead", 0.2f, 0.8f, 0}});
    auto page = makeLayerLibrary();

    EXPECT_EQ (layerRows (page->layerList),
               (juce::StringArray{"Deep Bass/1", "Deep Bass/2", "Solo/1", "Warm Pad/1", "Warm Pad/2"}));
}

TEST_F (LayerLibraryFixture, ChoosingLayer1OfAPatchWithLayerBActiveLoadsItIntoLayerBOnlyAsOneUndoStep)
{
    savePatches ({{"Source", "User", "Pad", 0.3f, 0.9f}});
    auto page = makeLayerLibrary();
    setNormalised ("L1Osc1Freq", 0.5f);
    setNormalised ("L2Osc1Freq", 0.6f);
    const auto layerABefore = normalised ("L1Osc1Freq");
    const auto layerBBefore = normalised ("L2Osc1Freq");
    setActiveLayer (2);
    ASSERT_NE (tree().undoManager, nullptr);
    auto& undo = *tree().undoManager;
    undo.beginNewTransaction();

    const auto row = page->layerList.getListTree().indexOf (page->layerList.findLayerItem (pathOf ("Source"), 1));
    ASSERT_GE (row, 0);
    page->layerList.selectRow (row);

    EXPECT_NEAR (normalised ("L2Osc1Freq"), 0.3f, 0.01f) << "layer B takes layer 1 of the patch";
    EXPECT_FLOAT_EQ (normalised ("L1Osc1Freq"), layerABefore) << "layer A is untouched";
    EXPECT_EQ (manager().getLayerSourcePath (2), pathOf ("Source"));
    EXPECT_EQ (manager().getLayerSourceId (2), 1);
    EXPECT_EQ ((int)library().findEntrySelectedInLayer (2)["selected_patch_layer_id_2"], 1);
    EXPECT_TRUE (page->layerList.isRowSelected (row));

    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (normalised ("L2Osc1Freq"), layerBBefore, 0.01f) << "one undo step takes the whole load back";
    EXPECT_FALSE (library().findEntrySelectedInLayer (2).isValid());
}

TEST_F (LayerLibraryFixture, PreviousAndNextStepThroughTheRowsAndLoadThem)
{
    savePatches ({{"A1", "User", "Pad"}, {"B2", "User", "Pad"}, {"C3", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto& list = page->layerList;
    library().setLayerSelection (1, "", 0, false);
    list.selectCurrentPatchRow();
    ASSERT_EQ (list.getNumSelectedRows(), 0);

    // With nothing selected, Previous goes to the last row (as the patch column does) and Next to the first.
    page->selectPreviousPatch();
    EXPECT_EQ (list.getLastRowSelected(), 5);
    EXPECT_EQ (manager().getLayerSourcePath (1), pathOf ("C3"));
    EXPECT_EQ (manager().getLayerSourceId (1), 2);

    page->selectNextPatch();
    EXPECT_EQ (list.getLastRowSelected(), 0) << "Next wraps from the last row to the first";
    EXPECT_EQ (manager().getLayerSourcePath (1), pathOf ("A1"));
    EXPECT_EQ (manager().getLayerSourceId (1), 1);

    page->selectPreviousPatch();
    EXPECT_EQ (list.getLastRowSelected(), 5) << "Previous wraps from the first row to the last";
    page->selectPreviousPatch();
    EXPECT_EQ (list.getLastRowSelected(), 4);
    EXPECT_EQ (manager().getLayerSourceId (1), 1);

    library().setLayerSelection (1, "", 0, false);
    page->selectNextPatch();
    EXPECT_EQ (list.getLastRowSelected(), 0);
}

TEST_F (LayerLibraryFixture, RandomWithOneRowDoesNothingAndWithTwoPicksTheOther)
{
    savePatches ({{"Only", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto& list = page->layerList;
    const auto sourceBefore = manager().getLayerSourcePath (1);
    list.getListTree().removeChild (1, nullptr);
    list.refreshContent();
    const auto selectedBefore = list.getSelectedRows();
    list.selectRandom();
    EXPECT_EQ (list.getSelectedRows(), selectedBefore);
    EXPECT_EQ (manager().getLayerSourcePath (1), sourceBefore);

    page->populatePatchList (true);
    list.selectRow (0);
    list.selectRandom();
    EXPECT_EQ (list.getLastRowSelected(), 1);
    EXPECT_EQ (manager().getLayerSourceId (1), 2);
}
} // namespace osmira::testing

namespace osmira::testing
{
TEST_F (LayerLibraryFixture, AnEmptyLayerOfTheLoadedPatchGetsARowOfItsOwnWhileItIsTheActiveLayersSource)
{
    savePatches ({{"Solo", "User", "Lead", 0.2f, 0.8f, 0}, {"Duo", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto& list = page->layerList;
    ASSERT_FALSE (list.findLayerItem (pathOf ("Solo"), 2).isValid());

    ASSERT_TRUE (manager().loadPatchFile (pathOf ("Solo")));
    pump();
    setActiveLayer (2);
    page->patchLoadFinished();

    const auto item = list.findLayerItem (pathOf ("Solo"), 2);
    ASSERT_TRUE (item.isValid()) << layerRows (list).joinIntoString (", ");
    EXPECT_EQ (item["ListData"].toString(), "Solo");
    EXPECT_EQ (item["source_path"].toString(), pathOf ("Solo"));
    EXPECT_TRUE (list.isRowSelected (list.getListTree().indexOf (item)));
    EXPECT_TRUE (list.hasCurrentLayerSource);

    // Layer A is taken from a listed layer: the extra row goes, the listed row is selected.
    setActiveLayer (1);
    list.selectCurrentPatchRow();
    EXPECT_FALSE (list.findLayerItem (pathOf ("Solo"), 2).isValid());
    EXPECT_TRUE (list.isRowSelected (list.getListTree().indexOf (list.findLayerItem (pathOf ("Solo"), 1))));
}

TEST_F (LayerLibraryFixture, TheHeartOfALayerRowWritesItsMarkAsTextAndTheRowKeepsItsPlace)
{
    savePatches ({{"Alpha", "User", "Pad"}, {"Beta", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto& list = page->layerList;
    ASSERT_TRUE (runPopupItem (page->sortPopup, "Favourites"));
    int heard = 0;
    page->onFavouriteChanged = [&] (bool favourite, juce::ValueTree&) { heard += favourite ? 1 : 0; };

    auto* row = dynamic_cast<osmira::components::LayerLibraryListRow*> (list.getComponentForRowNumber (3));
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->menuButton.getParentComponent(), nullptr) << "layer rows have no menu";
    row->favouriteButton.triggerClick();
    pump();

    EXPECT_EQ (list.getListTree().getChild (3)["favourite"].toString(), "1");
    EXPECT_EQ (layerRows (list).getReference (3), "Beta/2") << "the row keeps its place until the next sort";
    EXPECT_EQ (heard, 1);
}
} // namespace osmira::testing
