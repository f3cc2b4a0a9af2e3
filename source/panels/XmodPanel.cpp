#include "panels/XmodPanel.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "parameters/Parameters.h"
#include "patches/PatchManager.h"
#include "processor/InstanceSettings.h"

namespace osmira::panels
{
XmodPanel::XmodPanel (Parameters& params, InstanceSettings& settings, PatchManager& patches, halvane::gui::AlertManager& alertManager,
                      dsp::DawSyncHandler& dawSync)
    : parameters (params), instanceSettings (settings), patchManager (patches), xlfoPanel (params), xadsrPanel (params, dawSync, patches),
      copyButton ("copy", components::Button::Copy), pasteButton ("paste", components::Button::Paste),
      clearButton ("clear", components::Button::Clear), background ("backgrounds/xmod-panel.png", layoutSize), clipboard (params, alertManager)
{
    copyButton.setName ("copy");
    pasteButton.setName ("paste");
    clearButton.setName ("clear");
    title.setName ("XmodTitle");
    title.setText ("XMOD", juce::dontSendNotification);
    targetName.setName ("XmoddedParameter");
    setSize (layoutSize.x, layoutSize.y);

    parameters.getActiveLayerManager().addLayerListener (this);
    instanceSettings.getTree().addListener (this);
    patchManager.removeListener (this);
    patchManager.addListener (this);

    updateTitleColour();
    title.setFont (lookandfeel::makeHeadingFont());
    title.setJustificationType (juce::Justification::centred);
    targetName.setFont (lookandfeel::makeHeadingFont());
    targetName.setJustificationType (juce::Justification::centredLeft);
    targetName.setColour (juce::Label::textColourId, colours::foreground);

    for (auto* child : std::initializer_list<juce::Component*> { &background, &xlfoPanel, &xadsrPanel, &copyButton, &pasteButton,
                                                                &clearButton, &title, &targetName })
        addAndMakeVisible (child);

    // The scope stands on the background's dark well: it draws that part itself and hides what is beneath.
    xlfoPanel.scope.setBackdrop (&background);

    copyButton.onClick = [this] { clipboard.copy(); };
    pasteButton.onClick = [this] { clipboard.paste(); };
    clearButton.onClick = [this] { clipboard.clear(); };

    updateTitleColour();
    setTargetParameter();
}

XmodPanel::~XmodPanel()
{
    parameters.getActiveLayerManager().removeLayerListener (this);
    instanceSettings.getTree().removeListener (this);
    patchManager.removeListener (this);
}

void XmodPanel::updateTitleColour()
{
    const auto c = parameters.getParameterColour (targetId);
    if (c == titleColour && title.findColour (juce::Label::textColourId) == c)
        return;
    titleColour = c;
    title.setColour (juce::Label::textColourId, c);
    repaint();
}

void XmodPanel::setTargetParameter()
{
    const auto split = Parameters::splitLayerParameterId (targetId);
    auto* parameter = parameters.getParameter (targetId, 0);
    if (! parameters.isXmoddedParameter (split.baseId) || parameter == nullptr)
        return;

    targetName.setText (parameter->getName (200).toUpperCase(), juce::dontSendNotification);
    xlfoPanel.setTargetParameter (targetId);
    xadsrPanel.setTargetParameter (targetId);
    clipboard.targetId = targetId;
    updateTitleColour();
}

void XmodPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != InstanceSettings::selectedXmodParamId)
        return;
    targetId = instanceSettings.getProperty (InstanceSettings::selectedXmodParamId).toString();
    setTargetParameter();
}

void XmodPanel::activeLayerChanged (int)
{
    updateTitleColour();
    setTargetParameter();
}

void XmodPanel::patchLoadFinished()
{
    setTargetParameter();
}

void XmodPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto lfoWidth = std::min (w, lfoPanelWidth);
    xlfoPanel.setBounds (0, 0, lfoWidth, h);
    xadsrPanel.setBounds (lfoWidth, 0, w - lfoWidth, h);
    background.setTopLeftPosition (0, 0);
    copyButton.setTopLeftPosition (752, 12);
    pasteButton.setTopLeftPosition (864, 12);
    clearButton.setTopLeftPosition (976, 12);
    title.setBounds (130, 12, 80, 36);
    targetName.setBounds (210, 12, std::max (0, copyButton.getX() - 210), 36);
}
} // namespace osmira::panels
