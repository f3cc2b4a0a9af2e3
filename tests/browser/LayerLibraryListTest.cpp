/*
 * Exercises a list that shows library layers as rows, written here as name/layer number. The plain
 * tests feed a bare list with hand-built metadata trees and check sorting and lookup. The fixture
 * tests save patches first and then build the page, so its rows come from those patches. Selecting
 * a row loads that layer into the active layer, and the result is followed through the parameters,
 * the manager's source path and id, and the library's own selection. The last tests cover the
 * favourite button of a row and the painted pixels.
 */
#include "BrowserFixture.h"

#include "CPTArchiveBuilder.h"
#include "browser/LayerLibraryList.h"
#include "browser/LayerLibraryListRow.h"
#include "editor/GuiResources.h"
#include "utils/DataFolders.h"

namespace osmira::testing
{
namespace
{
using osmira::components::LayerLibraryList;

// The path is made from the name alone, so both layers of a patch share it and the id is what
// tells them apart. The favourite mark is stored as the text "1" or "0", while the empty flag is
// stored as a bool.
juce::ValueTree layerEntry (const juce::String& name, int id, bool favourite = false, int alpha = 0, bool isEmpty = false)
{
    juce::ValueTree entry ("layer_metadata", {{"ListData", name},
                                              {"id", id},
                                              {"path", "/patches/" + name + ".xml"},
                                              {"collection", "Factory"},
                                              {"category", "Pad"},
                                              {"favourite", favourite ? "1" : "0"},
                                              {"empty", isEmpty}});

    // An entry without an alpha gets no such property at all, rather than a zero, so sort type 4
    // also meets rows where the value is missing.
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
    // Types 1 and 2 go by name without regard to case, so alpha comes before Beta; type 2 is the
    // exact reverse, layer numbers included. Type 3 lifts the favourite Zeta/1 to the top and
    // leaves the rest in name order. Type 4 puts the lowest alpha first, Beta/1 with 1 and then
    // Zeta/2 with 2, and the rows without one follow by name. Marks count per layer, so types 3
    // and 4 can part the two layers of Zeta.
    const Case cases[] = {
        {1, {"alpha/1", "alpha/2", "Beta/1", "Zeta/1", "Zeta/2"}},
        {2, {"Zeta/2", "Zeta/1", "Beta/1", "alpha/2", "alpha/1"}},
        {3, {"Zeta/1", "alpha/1", "alpha/2", "Beta/1", "Zeta/2"}},
        {4, {"Beta/1", "Zeta/2", "alpha/1", "alpha/2", "Zeta/1"}},
    };

    for (const auto& testCase : cases)
    {
        // Each case starts from a new list, so no order is carried over from the previous sort.
        // The insertion order below matches none of the expected ones.
        LayerLibraryList list ("LayerValueTree", nullptr, nullptr);

        // Zeta's layer 1 is a favourite; Zeta's layer 2 has alpha 2 and Beta alpha 1; the empty layer is never listed.
        for (const auto& entry :
             {layerEntry ("Zeta", 2, false, 2), layerEntry ("alpha", 2), layerEntry ("Zeta", 1, true),
              layerEntry ("Beta", 1, false, 1), layerEntry ("alpha", 1), layerEntry ("Beta", 2, false, 0, true)})
            list.addLayerItem (entry);

        list.sortList (testCase.sortType);
        EXPECT_EQ (rowsOf (list), testCase.expected) << "sort type " << testCase.sortType;
        // The list keeps the type it was last sorted by, which the page tests rely on when they
        // check a restored order.
        EXPECT_EQ (list.sortType, testCase.sortType);
    }
}

TEST (LayerLibraryList, AnItemCopiesItsEntryAndIsFoundByPathAndLayerNumber)
{
    LayerLibraryList list ("LayerValueTree", nullptr, nullptr);
    auto entry = layerEntry ("Pad", 2, true);
    // The name stands for a property the list has no special use for. Finding it on the item shows
    // that the entry's properties are carried over as a whole, not picked from a fixed set.
    entry.setProperty ("extra", 7, nullptr);
    list.addLayerItem (entry);
    // A second entry with the same path makes the lookup depend on the layer number too; the path
    // alone would fit both rows.
    list.addLayerItem (layerEntry ("Pad", 1));

    const auto item = list.findLayerItem ("/patches/Pad.xml", 2);
    ASSERT_TRUE (item.isValid());
    // The row is a node of its own type, not the layer_metadata entry that was passed in.
    EXPECT_EQ (item.getType().toString(), "layer_library_list_item");
    EXPECT_EQ ((int)item["extra"], 7);
    EXPECT_EQ (item["favourite"].toString(), "1");
    // A layer number that isn't there gives an invalid tree, not the nearest layer of the same
    // patch.
    EXPECT_FALSE (list.findLayerItem ("/patches/Pad.xml", 3).isValid());
    EXPECT_FALSE (list.findLayerItem ("/patches/pad.xml", 2).isValid()) << "paths compare exactly";
}

TEST_F (LayerLibraryFixture, EveryLayerOfEveryLibraryPatchGetsARowExceptEmptyLayers)
{
    // Three patches would give six rows, but Solo is saved with its second layer empty, which
    // leaves five. The rows come out in name order, not in the order of saving.
    savePatches ({{"Warm Pad", "User", "Pad"}, {"Deep Bass", "User", "Bass"}, {"Solo", "User", "Lead", 0.2f, 0.8f, 0}});
    auto page = makeLayerLibrary();

    EXPECT_EQ (layerRows (page->layerList),
               (juce::StringArray{"Deep Bass/1", "Deep Bass/2", "Solo/1", "Warm Pad/1", "Warm Pad/2"}));
}

TEST_F (LayerLibraryFixture, ChoosingLayer1OfAPatchWithLayerBActiveLoadsItIntoLayerBOnlyAsOneUndoStep)
{
    savePatches ({{"Source", "User", "Pad", 0.3f, 0.9f}});
    auto page = makeLayerLibrary();
    // The starting values 0.5 and 0.6 differ from each other and from the 0.3 expected later, so a
    // load into the wrong layer, or no load, shows up in the checks.
    setNormalised ("L1Osc1Freq", 0.5f);
    setNormalised ("L2Osc1Freq", 0.6f);
    // The values are read back after being set, so the later comparisons use what the plug-in
    // really holds and not the numbers asked for.
    const auto layerABefore = normalised ("L1Osc1Freq");
    const auto layerBBefore = normalised ("L2Osc1Freq");
    setActiveLayer (2);
    ASSERT_NE (tree().undoManager, nullptr);
    auto& undo = *tree().undoManager;
    // Closes off the steps above. Without a new transaction, the undo below could also take back
    // the parameter changes made while setting up.
    undo.beginNewTransaction();

    // A row number is the item's index in the list tree. An item that was not found gives -1,
    // which the next check stops before it is used as a row.
    const auto row = page->layerList.getListTree().indexOf (page->layerList.findLayerItem (pathOf ("Source"), 1));
    ASSERT_GE (row, 0);
    page->layerList.selectRow (row);

    EXPECT_NEAR (normalised ("L2Osc1Freq"), 0.3f, 0.01f) << "layer B takes layer 1 of the patch";
    EXPECT_FLOAT_EQ (normalised ("L1Osc1Freq"), layerABefore) << "layer A is untouched";
    // The argument is the layer of the plug-in, here 2 for layer B, while the id on the next line
    // is the layer inside the patch. They differ on purpose: layer 1 of the file now sits in layer
    // B.
    EXPECT_EQ (manager().getLayerSourcePath (2), pathOf ("Source"));
    EXPECT_EQ (manager().getLayerSourceId (2), 1);
    EXPECT_EQ ((int)library().findEntrySelectedInLayer (2)["selected_patch_layer_id_2"], 1);
    EXPECT_TRUE (page->layerList.isRowSelected (row));

    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (normalised ("L2Osc1Freq"), layerBBefore, 0.01f) << "one undo step takes the whole load back";
    // The selection kept by the library belongs to the same undo step as the parameters, so no
    // entry is left marked for layer B.
    EXPECT_FALSE (library().findEntrySelectedInLayer (2).isValid());
}

TEST_F (LayerLibraryFixture, PreviousAndNextStepThroughTheRowsAndLoadThem)
{
    savePatches ({{"A1", "User", "Pad"}, {"B2", "User", "Pad"}, {"C3", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto& list = page->layerList;
    // An empty path clears what the library holds as selected for layer 1. The list then has no
    // current row to find and drops its highlight, which gives the stepping below a start with no
    // row.
    library().setLayerSelection (1, "", 0, false);
    list.selectCurrentPatchRow();
    ASSERT_EQ (list.getNumSelectedRows(), 0);

    // With nothing selected, Previous goes to the last row (as the patch column does) and Next to the first.
    page->selectPreviousPatch();
    // Three patches with two layers each fill rows 0 to 5, so the last row is C3/2: path C3,
    // source id 2.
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
    // Row 4 is C3/1. The path stays the same as for row 5, and just the source id goes from 2 to
    // 1.
    EXPECT_EQ (list.getLastRowSelected(), 4);
    EXPECT_EQ (manager().getLayerSourceId (1), 1);

    // Row 4 was selected last, so a plain step forward would land on row 5. Landing on row 0 shows
    // that clearing the library's selection is enough to make Next start over.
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
    // One patch gives two rows, so the second is taken straight out of the tree to leave a single
    // one. The list has to refresh afterwards to match its tree.
    list.getListTree().removeChild (1, nullptr);
    list.refreshContent();
    const auto selectedBefore = list.getSelectedRows();
    list.selectRandom();
    EXPECT_EQ (list.getSelectedRows(), selectedBefore);
    EXPECT_EQ (manager().getLayerSourcePath (1), sourceBefore);

    // Filling the list again brings back the row removed above. With two rows and row 0 selected,
    // row 1 is the one choice left, so the random pick has a certain outcome.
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
    // Solo's second layer is empty and has no row yet, so a row found further down must have been
    // added by the load.
    ASSERT_FALSE (list.findLayerItem (pathOf ("Solo"), 2).isValid());

    ASSERT_TRUE (manager().loadPatchFile (pathOf ("Solo")));
    pump();
    // The active layer is switched before the page hears that the load has finished, because the
    // list looks for the source of the layer that is active at that moment.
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
    // Looking up the current row again is also what removes the extra one, once the active layer's
    // source has a listed row.
    list.selectCurrentPatchRow();
    EXPECT_FALSE (list.findLayerItem (pathOf ("Solo"), 2).isValid());
    EXPECT_TRUE (list.isRowSelected (list.getListTree().indexOf (list.findLayerItem (pathOf ("Solo"), 1))));
}

TEST_F (LayerLibraryFixture, TheHeartOfALayerRowWritesItsMarkAsTextAndTheRowKeepsItsPlace)
{
    savePatches ({{"Alpha", "User", "Pad"}, {"Beta", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto& list = page->layerList;
    // Nothing is marked yet, so this order falls back to the names and row 3 is Beta/2. If the
    // click led to a new sort, Beta/2 would jump to row 0.
    ASSERT_TRUE (runPopupItem (page->sortPopup, "Favourites"));
    int heard = 0;
    // Adds up just the calls that report a mark being set, so the 1 expected below means one such
    // call.
    page->onFavouriteChanged = [&] (bool favourite, juce::ValueTree&) { heard += favourite ? 1 : 0; };

    // A list box has components for the rows on screen and gives null for others. The check that
    // follows catches that case as well as a row of another class.
    auto* row = dynamic_cast<osmira::components::LayerLibraryListRow*> (list.getComponentForRowNumber (3));
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->menuButton.getParentComponent(), nullptr) << "layer rows have no menu";
    // triggerClick() posts the click as a message and returns at once, so the message loop has to
    // run before the result can be checked.
    row->favouriteButton.triggerClick();
    pump();

    EXPECT_EQ (list.getListTree().getChild (3)["favourite"].toString(), "1");
    EXPECT_EQ (layerRows (list).getReference (3), "Beta/2") << "the row keeps its place until the next sort";
    EXPECT_EQ (heard, 1);
}

namespace
{
/** Puts the layer badges into the factory archive: A a full black square, B its left half. */
void writeBadgeArchive()
{
    halvane::hvl::CPTArchiveBuilder builder;
    const auto folder = builder.addDirectory ("misc");
    // The length comes from strlen, so the closing zero of the literal does not end up in the
    // archived file.
    const auto svgBytes = [] (const char* svg) { return std::vector<std::uint8_t> (svg, svg + std::strlen (svg)); };
    builder.addFile ("misc/layer-a.svg",
                     svgBytes (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#000000"/></svg>)"),
                     folder);
    // The second rectangle is fully transparent. It keeps the drawing 10 units wide, so the black
    // half stays on the left when the badge is fitted to its square.
    builder.addFile ("misc/layer-b.svg",
                     svgBytes (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="5" height="10" fill="#000000"/><rect x="5" width="5" height="10" fill="#000000" fill-opacity="0"/></svg>)"),
                     folder);
    const auto bytes = builder.build();
    const auto file = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
    // The folder may not exist yet in the test's data location, and the write needs it to be
    // there.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    // Comes after the write, so that resources asked for from here on are looked up with the new
    // archive in place.
    GuiResources::resetSharedSources();
}

// Compares red, green and blue but not alpha. The channels widen to int before the subtraction, so
// a negative difference is handled properly by abs.
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST_F (LayerLibraryFixture, RowsShowTheArchivesLayerBadgesAndLightTheSelectedRowAndTheActiveLayersSource)
{
    // The archive has to be in place before the page is made, since the rows take their badges
    // from it.
    writeBadgeArchive();
    savePatches ({{"Alpha", "User", "Pad"}, {"Beta", "User", "Pad"}});
    auto page = makeLayerLibrary();
    // As the browser gives every widget its look-and-feel: the badges take the list's text colour.
    page->setLookAndFeel (&browserLookAndFeel);
    auto& list = page->layerList;
    ASSERT_EQ (layerRows (list), (juce::StringArray { "Alpha/1", "Alpha/2", "Beta/1", "Beta/2" }));
    ASSERT_TRUE (manager().loadPatchFile (pathOf ("Alpha")));
    pump();
    setActiveLayer (1);
    page->patchLoadFinished();
    ASSERT_TRUE (list.hasCurrentLayerSource);

    constexpr int width = 400, height = 40;
    // Paints one row into an empty image of its own. The selected state is passed in as an
    // argument, so a row can be drawn lit without changing the list's real selection.
    const auto paintRow = [&list] (int row, bool selected)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        list.paintListBoxItem (row, g, width, height, selected);
        return image;
    };
    const auto textColour = list.findColour (juce::ListBox::textColourId);
    // Samples near x 360, y 20, far to the right of the badge, so the pixel shows the row's
    // ground.
    const auto groundOf = [] (const juce::Image& image) { return image.getPixelAt ((int) (0.9f * width), height / 2); };

    // Rows 0 and 2 share their ground colour; row 0 is the active layer's source and is lit even
    // when another row is selected, as the selected row is.
    const auto plain = paintRow (2, false), source = paintRow (0, false), selected = paintRow (2, true);
    EXPECT_GT (groundOf (source).getBrightness(), groundOf (plain).getBrightness() + 0.2f);
    EXPECT_TRUE (isNear (groundOf (source), groundOf (selected), 2));

    // The badges are the archive's drawings in the list's text colour (dark on a lit row): A fills
    // its square (8, 8, 26, 26), B only the left half.
    const auto badgeA = paintRow (2, false), badgeB = paintRow (3, false);
    // The square runs from 8 to 34 in both directions, so these three points lie near its two
    // corners and at its centre.
    for (const auto& point : { juce::Point<int> (12, 12), juce::Point<int> (21, 21), juce::Point<int> (30, 30) })
        EXPECT_TRUE (isNear (badgeA.getPixelAt (point.x, point.y), textColour)) << point.toString();
    // B's black half covers x 8 to 21, so 12 falls inside it and 30 in the transparent part.
    EXPECT_TRUE (isNear (badgeB.getPixelAt (12, 21), textColour));
    EXPECT_FALSE (isNear (badgeB.getPixelAt (30, 21), textColour));
    EXPECT_FALSE (isNear (source.getPixelAt (21, 21), textColour)) << "a lit row draws its badge dark";
    EXPECT_LT (source.getPixelAt (21, 21).getBrightness(), 0.2f);
    page->setLookAndFeel (nullptr);
}
} // namespace osmira::testing
