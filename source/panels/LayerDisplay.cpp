/*
 * Shows one layer's patch name with a source badge and an edited mark, and steers the layer
 * browser. A patch change arrives in layerPatchChanged, which wraps the old and new look in an
 * undo step and ends in show. A parameter change arrives in valueTreePropertyChanged, which only
 * posts a note; handleAsyncUpdate later sets the mark, unless editGeneration shows that a patch
 * change has come in between.
 */
#include "panels/LayerDisplay.h"

#include "editor/GuiResources.h"
#include "helpers/LambdaUndoableAction.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "parameters/Parameters.h"
#include "patches/ParameterDataIds.h"

namespace osmira::panels
{
LayerDisplay::LayerDisplay (Parameters& params, InstanceSettings& settings, PatchManager& patches, const LayerBrowserAccess& access, int layerNumber)
    : parameters (params), instanceSettings (settings), patchManager (patches), browser (access), undoManager (params.getUndoManager()),
      layer (layerNumber == 2 ? 2 : 1)
{
    parameters.getActiveLayerManager().addLayerListener (this);
    patchManager.addListener (this);
    parameters.getValueTreeState().state.addListener (this);

    layerButton.onClick = [this] {
        // Read before the selection below changes it. A click on a layer that was not selected
        // selects it and keeps the browser open, while a click on the selected one toggles the
        // browser.
        const auto wasSelected = parameters.getActiveLayerManager().getActiveLayer() == layer;
        selectThisLayer();
        if (! wasSelected || ! browser.showing())
            browser.bringUpToDate();
        else
            browser.show (false);
    };
    arrowUp.onClick = [this] {
        // The browser loads into the selected layer, so this layer has to be selected first.
        selectThisLayer();
        if (browser.selectPrevious != nullptr)
            browser.selectPrevious();
    };
    arrowDown.onClick = [this] {
        selectThisLayer();
        if (browser.selectNext != nullptr)
            browser.selectNext();
    };

    // The label lies over the button and must let clicks through to it.
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setColour (juce::Label::textColourId, colours::foreground);
    // The panel's condensed legend face: a name of the factory's length shows whole on one line
    // with capitals 7 pixels tall at half size; a longer one ends in an ellipsis, and the plate's
    // tooltip holds it whole.
    nameLabel.setFont (lookandfeel::makeLegendFont());
    nameLabel.setBorderSize ({ 1, 2, 1, 2 });
    nameLabel.setMinimumHorizontalScale (minimumNameScale);
    badgeA = makeBadge ("misc/layer-a.svg");
    badgeB = makeBadge ("misc/layer-b.svg");

    addAndMakeVisible (layerButton);
    addAndMakeVisible (arrowUp);
    addAndMakeVisible (arrowDown);
    addAndMakeVisible (nameLabel);
    for (auto* badge : { badgeA.get(), badgeB.get() })
        if (badge != nullptr)
        {
            badge->setInterceptsMouseClicks (false, false);
            addChildComponent (*badge);
        }

    setSize (layerButton.getWidth(), layerButton.getHeight());
    // Bound without an undo manager: the undo action in layerPatchChanged puts the mark back, so
    // writing it must not become a step of its own.
    edited.referTo (instanceSettings.getTree(), layer == 1 ? InstanceSettings::layerAEdited : InstanceSettings::layerBEdited, nullptr, false);
    // With trackEdits still false, this first fill runs directly and leaves the undo history
    // alone.
    layerPatchChanged (layer);
    trackEdits = true;
}

LayerDisplay::~LayerDisplay()
{
    cancelPendingUpdate();
    parameters.getValueTreeState().state.removeListener (this);
    patchManager.removeListener (this);
    parameters.getActiveLayerManager().removeLayerListener (this);
}

std::unique_ptr<juce::Drawable> LayerDisplay::makeBadge (const juce::String& name)
{
    auto drawable = loadGuiDrawable (name);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, getLookAndFeel().findColour (juce::ListBox::textColourId));
    return drawable;
}

// Falls back in steps: blank for an empty layer, then the source's name, then the name in the Init
// patch file, then the word Init. Only an empty layer gives blank text, and show relies on that to
// hide the badges.
juce::String LayerDisplay::plateText() const
{
    if (patchManager.isLayerEmpty (layer))
        return {};

    if (const auto name = patchManager.getLayerSourceName (layer); name.isNotEmpty())
        return name;

    // A layer without a source holds the Init sound: the factory Init patch's layer, or the
    // defaults an instrument starts with before any patch is loaded.
    const auto initName = PatchManager::readPatchNameFromFile (patchManager.getInitPatchFile().getFullPathName());
    return initName.isNotEmpty() ? initName : juce::String ("Init");
}

void LayerDisplay::selectThisLayer()
{
    parameters.setParameterValue ("SelectedLayer", (float) layer);
}

void LayerDisplay::activeLayerChanged (int newLayer)
{
    selectedLayer = newLayer;
    if (newLayer == layer && browser.showing())
        browser.bringUpToDate();
}

void LayerDisplay::layerPatchChanged (int changedLayer)
{
    if (changedLayer != layer)
        return;

    const auto previous = patchManager.getPreviousLayerSourceId (layer);
    // With a previous id of 2 and a current id of 1, undo brings back badge B and redo badge A.
    // With no previous id above 0, both use the current one.
    const auto oldSourceId = previous > 0 ? previous : patchManager.getLayerSourceId (layer);
    const auto newSourceId = patchManager.getLayerSourceId (layer);
    const auto oldText = nameLabel.getText();
    const auto newText = plateText();
    // Taken before the mark is cleared below, or undo could not restore it.
    const auto oldEdited = edited.get();

    if (trackEdits)
    {
        edited = false;
        // Makes edits already posted stale: one noted at generation 4 finds 5 in handleAsyncUpdate
        // and is dropped, so a change from before the new patch does not mark it as edited.
        ++editGeneration;
    }

    // A display closed with its editor has nothing left to show, which is no failure: the undo
    // manager drops the whole history when one action of a step reports one.
    juce::Component::SafePointer<LayerDisplay> self (this);
    // The id and text are captured by value, so a redo shows what was current at this change, not
    // what the patch manager holds later.
    auto perform = [self, newSourceId, newText] {
        if (self != nullptr)
            self->show (newSourceId, newText, false);
        return true;
    };
    auto undo = [self, oldSourceId, oldText, oldEdited] {
        if (self != nullptr)
            self->show (oldSourceId, oldText, oldEdited);
        return true;
    };

    // A layer change that is itself part of an undo or redo is not a step of its own.
    if (trackEdits && undoManager != nullptr && ! undoManager->isPerformingUndoRedo())
        undoManager->perform (new helpers::LambdaUndoableAction (std::move (perform), std::move (undo)));
    else
        perform();
}

void LayerDisplay::layerEditedChanged (int changedLayer)
{
    if (changedLayer != layer)
        return;
    edited.forceUpdateOfCachedValue();
    updateLabelFont();
}

// Leaves at once when the layer is already marked, and takes only values whose parameter ID has
// this layer's prefix. A burst of changes ends in one handleAsyncUpdate, since pending updates are
// merged.
void LayerDisplay::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != parameterdata::valueKey || edited.get()
        || ! tree.getProperty (parameterdata::idKey).toString().startsWith (Parameters::getLayerPrefix (layer)))
        return;
    pendingGeneration = editGeneration;
    editPending = true;
    triggerAsyncUpdate();
}

void LayerDisplay::handleAsyncUpdate()
{
    if (editPending.exchange (false) && pendingGeneration == editGeneration)
    {
        edited = true;
        updateLabelFont();
    }
    if (browser.selectCurrentRow != nullptr)
        browser.selectCurrentRow();
}

bool LayerDisplay::isBadgeShown (int sourceLayer) const
{
    const auto* badge = sourceLayer == 1 ? badgeA.get() : badgeB.get();
    return badge != nullptr && badge->isVisible();
}

void LayerDisplay::show (int sourceId, const juce::String& text, bool isEdited)
{
    edited = isEdited;
    nameLabel.setText (text, juce::dontSendNotification);
    layerButton.setTooltip (text);
    updateLabelFont();
    if (badgeA != nullptr)
        badgeA->setVisible (text.isNotEmpty() && sourceId == 1);
    if (badgeB != nullptr)
        badgeB->setVisible (text.isNotEmpty() && sourceId == 2);
    // updateLabelFont has already laid out once, but before the badges changed, and the name's
    // left edge depends on them.
    resized();
}

void LayerDisplay::updateLabelFont()
{
    auto font = nameLabel.getFont();
    if (font.isItalic() != edited.get())
    {
        font.setItalic (edited.get());
        nameLabel.setFont (font);
        nameLabel.repaint();
    }
    resized();
}

void LayerDisplay::resized()
{
    const auto h = getHeight(), w = getWidth();
    layerButton.setBounds (0, 0, layerButton.getWidth(), layerButton.getHeight());

    const auto inner = juce::Rectangle<float> (8.0f, 8.0f, (float) std::max (0, h - 16), (float) std::max (0, h - 16));
    for (auto* badge : { badgeA.get(), badgeB.get() })
        if (badge != nullptr)
        {
            badge->setBounds (0, 0, h, h);
            badge->setTransformToFit (inner, juce::RectanglePlacement::centred);
        }

    // Centres the arrow vertically and leaves the same gap at the right: a height of 40 and an
    // arrow of 20 give 10. arrowUp is then set against arrowDown's left edge, so arrowDown goes
    // first.
    const auto margin = (h - arrowDown.getHeight()) / 2;
    arrowDown.setBounds (w - arrowDown.getWidth() - margin, margin, arrowDown.getWidth(), arrowDown.getHeight());
    arrowUp.setBounds (arrowDown.getX() - arrowUp.getWidth(), (h - arrowUp.getHeight()) / 2, arrowUp.getWidth(), arrowUp.getHeight());

    const auto badgeShown = isBadgeShown (1) || isBadgeShown (2);
    // At height 40 the name starts at 40 beside a badge and at 4 without one, or at 37 and 1 when
    // edited.
    const auto x = (badgeShown ? h : 4) - (edited.get() ? 3 : 0);
    nameLabel.setBounds (x, 0, std::max (0, arrowUp.getX() - x), h);
}
} // namespace osmira::panels
