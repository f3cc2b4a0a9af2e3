/*
 * Arranges the controls of the two layers and keeps them in step with the active layer, the layer
 * mode and offset editing. The constructor registers with three managers, whose reports arrive in
 * the callbacks below and relight, dim or swap controls. The layer browser comes in a separate
 * step: attachLayerBrowser() builds it and fills the hooks in layerBrowser, through which the
 * callbacks here reach it. The destructor undoes the registrations.
 */
#include "panels/LayersPanel.h"

#include "lookandfeel/Fonts.h"
#include "parameters/Parameters.h"
#include "processor/SettingsTree.h"

namespace osmira::panels
{
namespace
{
using components::ToggleButton;

const juce::Colour labelColour { 0xffefeae6 };
} // namespace

// Both displays are given layerBrowser while its hooks are still empty and hold it by reference,
// so they see the hooks once attachLayerBrowser() fills them. It is declared before the displays
// and therefore outlives them.
LayersPanel::LayersPanel (Parameters& params, InstanceSettings& settings, PatchManager& patches)
    : selectA ("SelectedLayer", ToggleButton::LayerA, params, 1),
      selectB ("SelectedLayer", ToggleButton::LayerB, params, 2),
      displayA (params, settings, patches, layerBrowser, 1),
      displayB (params, settings, patches, layerBrowser, 2),
      soloA (InstanceSettings::soloedLayer, ToggleButton::Solo, settings.getTree(), 1, 0),
      soloB (InstanceSettings::soloedLayer, ToggleButton::Solo, settings.getTree(), 2, 0),
      panA ("LayersPanA", components::Slider::KnobWhite, params),
      panB ("LayersPanB", components::Slider::KnobWhite, params),
      volumeA (params.getLayerParameterId ("LayerVolume", 1), components::Slider::KnobWhite, params),
      volumeB (params.getLayerParameterId ("LayerVolume", 2), components::Slider::KnobWhite, params),
      layerModeButton (params),
      splitButton ("LayerMode", ToggleButton::OneLedWhite, params, 3),
      alternateButton ("LayerMode", ToggleButton::OneLedWhite, params, 4),
      parameters (params),
      instanceSettings (settings),
      patchManager (patches)
{
    // Runs resized() at once, before there is a layer browser, which is why resized() checks for
    // null.
    setSize (panelWidth, panelHeight);
    editButton.setShowToggleState (true);
    editButton.setTooltip ("Enable offset editing of both layers");

    parameters.getActiveLayerManager().addLayerListener (this);
    parameters.getOffsetEditManager().addOffsetEditListener (this);
    offsetEditChanged (parameters.getOffsetEditManager().isOffsetEditEnabled(), parameters.getOffsetEditManager().isAltHeld());
    patchManager.addListener (this);

    copyAToB.onClick = [this] { patchManager.copyLayer (1, 2); };
    copyBToA.onClick = [this] { patchManager.copyLayer (2, 1); };
    editButton.onClick = [this] { parameters.getOffsetEditManager().toggleOffsetEdit(); };

    for (const auto& [label, text] : { std::pair<juce::Label*, const char*> { &editLabel, "EDIT" }, { &panLabel, "PAN" }, { &ampLabel, "AMP" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (lookandfeel::makeLegendFont());
        label->setColour (juce::Label::textColourId, labelColour);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
    }

    // MainPanel adds this panel after the keyboard, so it lies in front. Clicks that miss the
    // child controls must pass through to what is beneath.
    setInterceptsMouseClicks (false, true);
    background.setInterceptsMouseClicks (false, false);

    layerModeListener.attachToParameter (parameters.getParameter ("LayerMode", 0), [this] (float value) { onLayerModeChanged (value); });

    // Added first so that the controls, added after it, are drawn on top.
    addAndMakeVisible (background);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &selectA, &selectB, &editButton, &displayA, &displayB, &soloA, &soloB, &copyAToB, &copyBToA, &panA, &panB, &volumeA, &volumeB,
             &layerModeButton, &splitButton, &alternateButton, &editLabel, &panLabel, &ampLabel })
        addAndMakeVisible (child);

    activeLayerChanged (parameters.getActiveLayerManager().getActiveLayer());
}

LayersPanel::~LayersPanel()
{
    // The hooks capture a raw pointer to the view, so they are emptied before it is destroyed.
    layerBrowser = {};
    layerBrowserView.reset();
    layerModeListener.detach();
    patchManager.removeListener (this);
    parameters.getOffsetEditManager().removeOffsetEditListener (this);
    parameters.getActiveLayerManager().removeLayerListener (this);
}

void LayersPanel::attachLayerBrowser (components::PatchBrowser& patchBrowser)
{
    layerBrowser = {};
    layerBrowserView = std::make_unique<components::LayerBrowser> (patchManager, patchBrowser);
    addChildComponent (*layerBrowserView);

    auto* view = layerBrowserView.get();
    layerBrowser.isShowing = [view] { return view->isVisible(); };
    layerBrowser.setShowing = [view] (bool show) { view->setVisible (show); };
    layerBrowser.refresh = [view]
    {
        view->library.refreshListBoxes();
        view->library.layerList.selectCurrentPatchRow();
    };
    layerBrowser.selectCurrentRow = [view] { view->library.layerList.selectCurrentPatchRow(); };
    layerBrowser.selectPrevious = [view] { view->library.selectPreviousPatch(); };
    layerBrowser.selectNext = [view] { view->library.selectNextPatch(); };
    // MainPanel's setBounds() gives the panel the size it already has, and JUCE calls resized()
    // only when the size changes, so the new view needs this call to get its bounds.
    resized();
}

void LayersPanel::resized()
{
    selectA.setTopLeftPosition (30, 42);
    // The gap between the rows is 10 pixels: a selector 100 high puts row B at 42 + 100 + 10 =
    // 152. Heights above 114 count as 114, so yB never exceeds 166.
    const auto yB = std::min (selectA.getHeight(), 114) + 52;
    selectB.setTopLeftPosition (30, yB);

    displayA.setTopLeftPosition (selectA.getRight() + 10, 42);
    displayB.setTopLeftPosition (selectB.getRight() + 10, yB);

    // A solo and a copy button share one spot in each row; activeLayerChanged() never shows both.
    soloA.setTopLeftPosition (displayA.getRight() + 10, 42);
    copyBToA.setTopLeftPosition (displayA.getRight() + 10, 42);
    soloB.setTopLeftPosition (displayB.getRight() + 10, yB);
    copyAToB.setTopLeftPosition (displayB.getRight() + 10, yB);

    panA.setTopLeftPosition (soloA.getRight() + 14, 37);
    panB.setTopLeftPosition (panA.getX(), panA.getBottom());
    volumeA.setTopLeftPosition (panA.getRight() + 10, panA.getY());
    volumeB.setTopLeftPosition (volumeA.getX(), volumeA.getBottom());
    for (auto* knob : { &panA, &panB, &volumeA, &volumeB })
        knob->updateModulationOverlayBounds();

    // 22 high around the same centres as 16-pixel rows: room for capitals read at half size
    editLabel.setBounds (selectB.getBounds().getCentreX() - 33, selectB.getBottom() + 9, 66, 22);
    panLabel.setBounds (panB.getBounds().getCentreX() - 33, panB.getBottom() - 3, 66, 22);
    ampLabel.setBounds (volumeB.getBounds().getCentreX() - 33, volumeB.getBottom() - 3, 66, 22);
    editButton.setTopLeftPosition (editLabel.getRight() - 2, editLabel.getY() - 1);

    // The panel's origin is subtracted, so (1977, 476) becomes (545, 62) here.
    placeInPanelSpace (layerModeButton, 1977, 476);
    layerModeButton.updateModulationOverlayBounds();
    placeInPanelSpace (splitButton, 2042, 476);
    placeInPanelSpace (alternateButton, 2106, 476);
    placeInPanelSpace (background, 1448, 444);
    // The browser fills the section from front-panel row 598 down to the section's bottom edge.
    if (layerBrowserView != nullptr)
        layerBrowserView->setBounds (0, layerBrowserY - panelY, panelWidth, panelHeight - (layerBrowserY - panelY));
}

void LayersPanel::activeLayerChanged (int layer)
{
    // With layer 1 active, row A offers solo and row B the copy from A onto B; layer 2 mirrors
    // this.
    soloA.setVisible (layer == 1);
    copyAToB.setVisible (layer == 1);
    soloB.setVisible (layer == 2);
    copyBToA.setVisible (layer == 2);

    auto& tree = instanceSettings.getTree();
    const auto soloed = (int) tree.getProperty (InstanceSettings::soloedLayer, 0);
    // A solo follows the active layer: with layer 1 soloed, switching to layer 2 moves the solo to
    // 2. Zero means no solo and stays so.
    if (soloed != 0 && (layer == 1 || layer == 2) && layer != soloed)
        setSoloedLayer (tree, layer);

    if (layerBrowser.showing())
        layerBrowser.bringUpToDate();
}

void LayersPanel::offsetEditChanged (bool offsetEditOn, bool altHeld)
{
    const auto lit = offsetEditOn || altHeld;
    editButton.setToggleState (lit, juce::dontSendNotification);
    // Forces both selectors to the lit display; the empty optional withdraws that when neither the
    // mode nor Alt is on.
    const auto override = lit ? std::optional<bool> (true) : std::nullopt;
    selectA.setDisplayOverride (override);
    selectB.setDisplayOverride (override);
}

void LayersPanel::patchLoadFinished()
{
    if (layerBrowser.showing())
        layerBrowser.bringUpToDate();
}

void LayersPanel::layerPatchChanged (int)
{
    // The manager is only asked to toggle, so the check keeps a patch change from switching offset
    // editing on.
    if (parameters.getOffsetEditManager().isOffsetEditEnabled())
        parameters.getOffsetEditManager().toggleOffsetEdit();
    if (layerBrowser.showing())
        layerBrowser.bringUpToDate();
}

void LayersPanel::onLayerModeChanged (float value)
{
    const auto mode = juce::roundToInt (value);
    // Mode 0 dims B and mode 1 dims A; from 2 up both plates stay at full strength.
    displayA.setAlpha (mode == 1 ? 0.5f : 1.0f);
    displayB.setAlpha (mode == 0 ? 0.5f : 1.0f);
}
} // namespace osmira::panels
