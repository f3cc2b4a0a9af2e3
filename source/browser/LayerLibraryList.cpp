/*
 * Shows layers as rows and keeps the highlighted row in step with the source of the active layer.
 * A user's pick goes from selectedRowsChanged to the library manager, whose change notice comes
 * back through libraryEntryChanged to selectCurrentPatchRow; that method mutes selection changes
 * so the answer does not trigger another load. When the loaded patch is absent from the library, a
 * temporary row is added for the active layer's source. Rows are copies of library entries, found
 * by path and layer number. Sorting, stepping and refilling all resynchronise the selection
 * through the same method.
 */
#include "LayerLibraryList.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchSortComparators.h"
#include "browser/BrowserIdentifiers.h"
#include "browser/LayerLibraryListRow.h"
#include "browser/PatchBrowserLookAndFeel.h"
#include "editor/GuiResources.h"
#include "parameters/Parameters.h"
#include "patches/LibraryManager.h"
#include "patches/PatchManager.h"

#include <algorithm>
#include <vector>

namespace osmira::components
{
namespace
{
using Comparators = halvane::ptb::PatchSortComparators;
using List = halvane::ptb::PatchLibrary_List;

// The archive's badges are drawn in black: lookAndFeelChanged gives them the list's text colour.
const juce::String layerAIconName{"misc/layer-a.svg"};
const juce::String layerBIconName{"misc/layer-b.svg"};

// Returns null if the drawable cannot be loaded, and the row is then painted without a badge.
std::unique_ptr<juce::Drawable> makeIcon (const juce::String& name, juce::Colour colour)
{
    auto icon = loadGuiDrawable (name);
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}

int layerNumberOf (const juce::ValueTree& item)
{
    return (int)item[ids::id];
}
} // namespace

// Ties are settled by layer number, in the direction of the sort: layers 1 and 2 of "Pad" come as
// 1, 2 from A to Z and as 2, 1 from Z to A. An unknown sort type treats all items as equal, which
// is still a valid ordering for std::sort.
bool LayerLibraryList::LayerSortOrder::operator() (const juce::ValueTree& a, const juce::ValueTree& b) const
{
    int result = 0;

    switch (sortType)
    {
        case Comparators::aToZ:
            result = Comparators::compareAToZ (a, b);
            break;
        case Comparators::zToA:
            result = Comparators::compareZToA (a, b);
            break;
        case Comparators::favourites:
            result = Comparators::compareFavourites (a, b);
            break;
        case Comparators::alphaPatches:
            result = Comparators::compareAlpha (a, b);
            break;
        default:
            return false;
    }

    if (result != 0)
        return result < 0;

    return sortType == Comparators::zToA ? layerNumberOf (a) > layerNumberOf (b) : layerNumberOf (a) < layerNumberOf (b);
}

// Each badge is loaded twice because recolouring alters the drawable itself; lit and unlit rows
// need different colours at the same time.
LayerLibraryList::LayerLibraryList (const juce::String& name, osmira::PatchManager* patches, osmira::LibraryManager* library)
    : PatchLibrary_PatchList (name), layerPatchManager (patches), layerLibraryManager (library),
      layerAIcon (loadGuiDrawable (layerAIconName)), layerBIcon (loadGuiDrawable (layerBIconName)),
      layerAIconOnLight (makeIcon (layerAIconName, juce::Colour (litRowTextColour))),
      layerBIconOnLight (makeIcon (layerBIconName, juce::Colour (litRowTextColour)))
{

    setMultipleSelectionEnabled (false);

    if (layerLibraryManager != nullptr)
        layerLibraryManager->addListener (this);
}

LayerLibraryList::~LayerLibraryList()
{
    if (layerLibraryManager != nullptr)
        layerLibraryManager->removeListener (this);

    // The model is detached while this class's members still exist, so the list box does not ask
    // for rows during the rest of the destruction.
    setModel (nullptr);
}

int LayerLibraryList::getActiveLayer() const
{
    // Without a patch manager, layer 1 stands in as the active one.
    return layerPatchManager != nullptr ? layerPatchManager->getParameters().getActiveLayerManager().getActiveLayer() : 1;
}

void LayerLibraryList::addLayerItem (juce::ValueTree entry)
{
    // Entries flagged as empty get no row; isInLayerLibrary ignores them too.
    if ((bool)entry[ids::empty])
        return;

    juce::ValueTree item (itemType);
    // Copying gives the row its own node, so later edits must be made to the row as well as to the
    // library entry.
    item.copyPropertiesFrom (entry, nullptr);
    listTree.appendChild (item, nullptr);
}

juce::ValueTree LayerLibraryList::findLayerItem (const juce::String& path, int id) const
{
    for (const auto& child : listTree)
        if (getPath (child) == path && layerNumberOf (child) == id)
            return child;

    return {};
}

void LayerLibraryList::sortList (int newSortType)
{
    // The type is stored even when it is out of range, in which case the rows keep their present
    // order.
    sortType = newSortType;

    if (listTree.isValid() && newSortType >= Comparators::aToZ && newSortType <= Comparators::alphaPatches)
    {
        std::vector<juce::ValueTree> items (listTree.begin(), listTree.end());

        if (items.size() >= 2)
        {
            std::sort (items.begin(), items.end(), LayerSortOrder{newSortType});

            // Existing nodes are moved, not recreated, so the references in currentLayerItems stay
            // good. Positions before i are already final: C, A, B becomes A, C, B after the first
            // move and A, B, C after the second.
            for (int i = 0; i < (int)items.size(); ++i)
                listTree.moveChild (listTree.indexOf (items[(size_t)i]), i, nullptr);
        }
    }

    selectCurrentPatchRow();
}

void LayerLibraryList::selectCurrentPatchRow()
{
    // Selecting a row calls selectedRowsChanged, which would load the layer again. The setter
    // restores the previous value, so nested calls through sortList stay muted until the outermost
    // one returns.
    const juce::ScopedValueSetter<bool> mute (muteSelectionChanges, true);
    // This runs before the row lookup because it can add or remove the very row to be selected.
    updateCurrentLayerItems();

    const auto layer = getActiveLayer();
    const auto entry = layerLibraryManager != nullptr ? layerLibraryManager->findEntrySelectedInLayer (layer) : juce::ValueTree();

    if (!entry.isValid())
    {
        deselectAllRows();
        hasCurrentLayerSource = false;
        return;
    }

    // The mark's value is the layer number inside the source patch, which can differ from the
    // active layer. If layer 1 was filled from a patch's layer 2, the mark reads 2 and the row
    // with that path and id 2 is wanted.
    const auto source = entry[LibraryManager::getLayerMark (layer)].toString().getIntValue();
    const auto row = listTree.indexOf (findLayerItem (getPath (entry), source));

    // The source may be filtered out of the list. Nothing is selected then, but the flag below
    // still records that a source exists.
    if (row < 0)
    {
        deselectAllRows();
    }
    else
    {
        if (!isRowSelected (row))
            selectRow (row, false, true);

        scrollToEnsureRowIsOnscreen (row);
    }

    hasCurrentLayerSource = true;
}

void LayerLibraryList::updateCurrentLayerItems()
{
    if (layerPatchManager == nullptr || layerLibraryManager == nullptr)
        return;

    const auto currentPath = layerPatchManager->getLoadedPatchPath();
    const auto active = getActiveLayer();
    bool changed = false;

    for (int layer = 1; layer <= 2; ++layer)
    {
        const auto entry = layerLibraryManager->findEntrySelectedInLayer (layer);

        // Only the active layer may own a temporary row. The calls stand to the left of "||
        // changed" so that they run even when an earlier layer has already reported a change.
        if (layer == active && entry.isValid() && currentPath.isNotEmpty())
            changed = updateCurrentLayerItem (entry, layer, currentPath) || changed;
        else
            changed = removeCurrentLayerItem (layer) || changed;
    }

    if (changed)
    {
        updateContent();
        repaint();
    }
}

// Returns true when the list was altered. The caller has already checked both managers for null,
// which this method and isInLayerLibrary rely on.
bool LayerLibraryList::updateCurrentLayerItem (juce::ValueTree entry, int layer, const juce::String& currentPatchPath)
{
    const auto path = getPath (entry);
    const auto source = (int)entry[LibraryManager::getLayerMark (layer)];

    if (path.isEmpty() || source <= 0)
        return removeCurrentLayerItem (layer);

    auto& current = currentLayerItems[(size_t)(layer - 1)];
    const auto found = findLayerItem (path, source);

    // A temporary row is dropped when the source is not the loaded patch, when a different row
    // already shows that layer, when the library contains it, or when the entry has no collection.
    // Node identity tells the temporary row apart from an ordinary one with the same path and id.
    if (path != currentPatchPath || (found.isValid() && found != current) || isInLayerLibrary (path, source) ||
        entry["collection"].toString().isEmpty())
        return removeCurrentLayerItem (layer);

    // The row is already listed. This also ends the recursion started by sortList below, which
    // comes back here through selectCurrentPatchRow.
    if (current.isValid() && found.isValid())
        return false;

    auto name = List::getListData (entry);

    if (name.isEmpty())
        name = PatchManager::readPatchNameFromFile (path);

    current = juce::ValueTree (itemType, {{ids::path, path},
                                          {ids::id, source},
                                          {List::listDataId, name},
                                          {ids::category, layerPatchManager->getLayerCategory (layer)},
                                          {"collection", entry["collection"]},
                                          {ids::favourite, 0},
                                          {ids::source_path, path},
                                          {ids::source_id, source}});
    listTree.appendChild (current, nullptr);
    sortList (sortType);
    return true;
}

bool LayerLibraryList::removeCurrentLayerItem (int layer)
{
    // Layers are numbered from 1 and the array from 0, so the range is checked before subtracting.
    // False means that there was nothing to remove.
    if (layer < 1 || layer > 2 || !currentLayerItems[(size_t)(layer - 1)].isValid())
        return false;

    auto& current = currentLayerItems[(size_t)(layer - 1)];
    listTree.removeChild (current, nullptr);
    current = {};
    return true;
}

void LayerLibraryList::clearCurrentLayerItems()
{
    removeCurrentLayerItem (1);
    removeCurrentLayerItem (2);
}

bool LayerLibraryList::isInLayerLibrary (const juce::String& path, int id) const
{
    for (const auto& entry : layerLibraryManager->getLayerLibrary())
        if (getPath (entry) == path && layerNumberOf (entry) == id && !(bool)entry[ids::empty])
            return true;

    return false;
}

void LayerLibraryList::selectedRowsChanged (int lastRowSelected)
{
    // Only picks that do not come from selectCurrentPatchRow go further and load something.
    if (muteSelectionChanges)
        return;

    hasCurrentLayerSource = false;
    storeSelectionState();

    if (lastRowSelected >= 0 && layerLibraryManager != nullptr)
    {
        const auto item = listTree.getChild (lastRowSelected);
        // The row's layer goes into the active layer whatever its own number: picking a layer 2
        // row while layer 1 is active loads that patch's layer 2 into layer 1.
        layerLibraryManager->setLayerSelection (getActiveLayer(), getPath (item), layerNumberOf (item), true);
    }
}

void LayerLibraryList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void LayerLibraryList::libraryEntryChanged (juce::ValueTree&)
{
    // Any pick (a patch or a layer) may move the active layer's source.
    selectCurrentPatchRow();
}

void LayerLibraryList::stepSelection (int step)
{
    // Stepping starts from the active layer's real source, not from a stale selection. The rows
    // are counted afterwards, as this call can change their number.
    selectCurrentPatchRow();
    const auto n = getNumRows();

    if (n <= 0)
        return;

    const auto last = getLastRowSelected();

    // With nothing selected, stepping back starts from the last row, as in the patch column.
    if (last < 0 || !isRowSelected (last))
        selectRow (step < 0 ? n - 1 : 0);
    else
        selectRow ((n + step + last) % n);
}

void LayerLibraryList::selectPrevious (bool)
{
    stepSelection (-1);
}

void LayerLibraryList::selectNext (bool)
{
    stepSelection (1);
}

void LayerLibraryList::selectRandom()
{
    // With two or more rows and single selection, at least one row is unselected, so the loop
    // below can finish. A lone row is left as it is.
    if (getNumRows() < 2)
        return;

    for (;;)
    {
        const auto row = random.nextInt (getNumRows());

        if (!isRowSelected (row))
        {
            selectRow (row);
            return;
        }
    }
}

// The list box hands over ownership of the existing component, so it must be either returned or
// deleted here. A row component of the right type is reused for its new row number.
juce::Component* LayerLibraryList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    if (auto* layerRow = dynamic_cast<LayerLibraryListRow*> (existing))
    {
        layerRow->updateRow (row);
        return layerRow;
    }

    delete existing;
    return new LayerLibraryListRow (*this, row);
}

void LayerLibraryList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    // The list box can ask for rows past the last item while it fills its visible area.
    if (!juce::isPositiveAndBelow (row, listTree.getNumChildren()))
        return;

    const auto item = listTree.getChild (row);
    const auto id = layerNumberOf (item);
    const auto path = getPath (item);
    const auto layer = getActiveLayer();
    // The comparison uses the patch manager's source for the active layer rather than the
    // selection, so a row can be current without being selected.
    const auto isCurrent = hasCurrentLayerSource && layerPatchManager != nullptr &&
                           path == layerPatchManager->getLayerSourcePath (layer) &&
                           id == layerPatchManager->getLayerSourceId (layer);

    paintLayerRow (row, id, g, width, height, List::getListData (item), isSelected, isCurrent);
}

void LayerLibraryList::paintLayerRow (int row, int id, juce::Graphics& g, int width, int height, const juce::String& text,
                                      bool isSelected, bool isCurrent)
{
    auto* browserLookAndFeel = GUI_Base::lookAndFeel;
    // The area reaches one pixel beyond the row on each side. A row of 400 by 40 gives w2 = 402
    // and h2 = 42, hence a strip 10 wide at x = 391, a badge of 26, and text from x = 48 with a
    // width of 306.
    const juce::Rectangle<int> area (-1, -1, juce::jmax (0, width + 2), juce::jmax (0, height + 2));
    const auto w2 = area.getWidth();
    const auto h2 = area.getHeight();

    auto background = browserLookAndFeel == nullptr ? juce::Colours::darkgrey
                      : (row % 2 != 0)              ? browserLookAndFeel->getBackgroundColour()
                                                    : browserLookAndFeel->getPanelColour();

    // The selected row and the row of the active layer's source are both lit.
    const auto isLit = isSelected || isCurrent;
    if (isLit)
    {
        // Each channel keeps about four sevenths of its distance from white: 55 is 200 away, which
        // shrinks to 114 and gives 141. A channel at 255 stays there.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (int)((float)(255 - c) * 0.5714286f)); };
        background = juce::Colour (lighten (background.getRed()), lighten (background.getGreen()), lighten (background.getBlue()),
                                   background.getAlpha());
    }

    g.setColour (background);
    g.fillRect (area);

    const auto strip = juce::jmin (w2, (int)((float)w2 * 0.025f));
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (w2 - strip - 1, -1, strip, h2);

    // The accent frame distinguishes the active source from a selected row, as both have the
    // lightened background. It ends where the strip at the right begins.
    if (isCurrent && !isSelected && browserLookAndFeel != nullptr)
    {
        g.setColour (browserLookAndFeel->getAccentColour().withAlpha ((juce::uint8)102));
        g.drawRect (-1, -1, w2 - strip, h2, 2);
    }

    // Light text would not read on a lit row: its badge and text are dark there.
    const auto& icons = isLit ? (id == 1 ? layerAIconOnLight : layerBIconOnLight) : (id == 1 ? layerAIcon : layerBIcon);
    // Id 1 takes the first badge and any other id the second.
    if (auto* icon = icons.get())
    {
        const auto q = juce::jmax (0, h2 - 16);
        icon->drawWithin (g, juce::Rectangle<float> (8.0f, 8.0f, (float)q, (float)q), juce::RectanglePlacement::fillDestination,
                          1.0f);
    }

    g.setColour (isLit ? juce::Colour (litRowTextColour) : findColour (juce::ListBox::textColourId));

    const auto font = browserLookAndFeel != nullptr ? browserLookAndFeel->getTextFont() : g.getCurrentFont();
    lookandfeel::PatchBrowser::drawRowText (g, font, text,
                                            { (float)(h2 + juce::roundToInt ((float)width * 0.015f)), 0.0f,
                                              (float)juce::jmax (0, juce::roundToInt ((float)width * 0.87f) - h2), (float)height });
}

void LayerLibraryList::lookAndFeelChanged()
{
    PatchLibrary_PatchList::lookAndFeelChanged();
    const auto textColour = findColour (juce::ListBox::textColourId);

    // Only the badges for unlit rows follow the list's text colour; those for lit rows keep the
    // dark colour set in the constructor.
    for (auto* icon : {layerAIcon.get(), layerBIcon.get()})
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, textColour);
}
} // namespace osmira::components
