#include "panels/XlfoPanel.h"

#include "browser/BrowserIdentifiers.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "parameters/Parameters.h"
#include "parameters/SyncableTimeRanges.h"

namespace osmira::panels
{
using components::Dropdown;
using components::Slider;
using components::ToggleButton;

XlfoPanel::XlfoPanel (Parameters& params)
    : XmodEditorPanel (params), retrigger (ids::XLFO_emptyParameterId, ToggleButton::Retrigger, params),
      sync (ids::XLFO_emptyParameterId, ToggleButton::SyncSquare, params), amount ("AMOUNT", 0, ids::XLFO_emptyParameterId, Slider::VectorKnobBipolar, params),
      rate ("RATE", 0, ids::XLFO_emptyParameterId, Slider::VectorKnob, params), fadeIn ("FADE IN", 1, ids::XLFO_emptyParameterId, Dropdown::TextWide, params),
      sampleAndHold ("S&H", 1, ids::XLFO_emptyParameterId, Slider::ValueField, params), noise ("NOISE", 1, ids::XLFO_emptyParameterId, Slider::ValueField, params),
      phase ("PHASE", 1, ids::XLFO_emptyParameterId, Slider::ValueField, params), lock ("LOCK", 1, ids::XLFO_emptyParameterId, Dropdown::TextWide, params), scope (params)
{
    title.setName (ids::XLFO);
    title.setText (ids::XLFO, juce::dontSendNotification);
    title.setFont (lookandfeel::makeHeadingFont());
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, colours::foreground);

    // One menu item per synced fade-in length.
    fadeIn.getControl().itemCount = xmod::XlfoIntroRange::getSyncTable().size();
    fadeIn.getControl().useItemCount = true;
    lock.getControl().setTextBoxIsEditable (false);

    for (auto* child : std::initializer_list<juce::Component*> { &title, &retrigger, &sync, &amount, &rate, &fadeIn, &sampleAndHold,
                                                                &noise, &phase, &lock, &scope })
        addAndMakeVisible (child);
}

XlfoPanel::~XlfoPanel()
{
    syncListener.detach();
}

void XlfoPanel::setTargetParameter (juce::String id)
{
    retrigger.setParameterID (id + "XlfoRtrg");
    sync.setParameterID (id + "XlfoSync");
    amount.getControl().setParameterID (id + "XlfoAmnt");
    rate.getControl().setParameterID (id + "XlfoRate");
    fadeIn.getControl().setParameterID (id + "XlfoInt");
    sampleAndHold.getControl().setParameterID (id + "XlfoSh");
    noise.getControl().setParameterID (id + "XlfoNoi");
    phase.getControl().setParameterID (id + "XlfoPhs");
    lock.getControl().setParameterID (id + "XlfoPhsLck");
    scope.setAttachment (id);

    syncListener.attachToParameter (parameters.getParameter (id + "XlfoSync", 0), [this] (float value) {
        const auto synced = ! juce::approximatelyEqual (value, 0.0f);
        fadeIn.getControl().updateText();
        fadeIn.getControl().popupEnabled = synced;
    });

    followAmount (id + "XlfoAmnt");
}

void XlfoPanel::setControlsAlpha (float alpha)
{
    for (auto* control : std::initializer_list<juce::Component*> { &retrigger, &sync, &rate, &fadeIn, &sampleAndHold, &noise, &phase,
                                                                  &lock, &scope })
        control->setAlpha (alpha);
}

void XlfoPanel::resized()
{
    title.setBounds (16, 16, 110, 30);
    retrigger.setTopLeftPosition (30, 56);
    sync.setTopLeftPosition (70, 56);
    amount.setGlobalPosition (35, 90);
    rate.setGlobalPosition (35, 168);
    fadeIn.setGlobalPosition (328, 56);
    sampleAndHold.setGlobalPosition (328, 104);
    noise.setGlobalPosition (328, 152);
    phase.setGlobalPosition (328, 200);
    lock.setGlobalPosition (328, 228);
    scope.setBounds (120, 56, 192, 192);
}
} // namespace osmira::panels
