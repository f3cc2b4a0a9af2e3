#include "panels/XadsrPanel.h"

#include "browser/BrowserIdentifiers.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "parameters/Parameters.h"
#include "parameters/SyncableTimeRanges.h"
#include "patches/PatchManager.h"

namespace osmira::panels
{
using components::Dropdown;
using components::Slider;
using components::ToggleButton;

XadsrPanel::XadsrPanel (Parameters& params, dsp::DawSyncHandler& dawSync, PatchManager& patches)
    : XmodEditorPanel (params), patchManager (patches),
      loop (ids::XADSR_emptyParameterId, ToggleButton::Loop, params), sync (ids::XADSR_emptyParameterId, ToggleButton::SyncSquare, params),
      amount ("AMOUNT", 0, ids::XADSR_emptyParameterId, Slider::VectorKnobBipolar, params), velocity ("VELOCITY", 0, ids::XADSR_emptyParameterId, Slider::VectorKnobBipolar, params),
      delay ("DELAY", 1, ids::XADSR_emptyParameterId, Dropdown::TextWide, params), attack ("ATTACK", 1, ids::XADSR_emptyParameterId, Dropdown::TextWide, params),
      attackCurve ("CURVE", 1, ids::XADSR_emptyParameterId, Slider::ValueField, params), decay ("DECAY", 1, ids::XADSR_emptyParameterId, Dropdown::TextWide, params),
      decayCurve ("CURVE", 1, ids::XADSR_emptyParameterId, Slider::ValueField, params), sustain ("SUSTAIN", 1, ids::XADSR_emptyParameterId, Slider::ValueField, params),
      release ("RELEASE", 1, ids::XADSR_emptyParameterId, Dropdown::TextWide, params), releaseCurve ("CURVE", 1, ids::XADSR_emptyParameterId, Slider::ValueField, params),
      editor (params, dawSync)
{
    patchManager.removeListener (this);
    patchManager.addListener (this);

    title.setName (ids::XADSR);
    title.setText (ids::XADSR, juce::dontSendNotification);
    title.setFont (lookandfeel::makeHeadingFont());
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, colours::foreground);

    // One menu item per synced note length.
    for (auto* time : getTimeControls())
    {
        time->itemCount = xmod::XadsrTimeRange::getSyncTable().size();
        time->useItemCount = true;
    }

    // Wider than built, so the two captions sit clear of the envelope editor's edge.
    for (auto* knob : { &amount, &velocity })
        knob->setSize (knob->getWidth() + 8, knob->getHeight());

    for (auto* child : std::initializer_list<juce::Component*> { &title, &loop, &sync, &amount, &velocity, &delay, &attack, &attackCurve,
                                                                &decay, &decayCurve, &sustain, &release, &releaseCurve, &editor })
        addAndMakeVisible (child);
}

XadsrPanel::~XadsrPanel()
{
    patchManager.removeListener (this);
    syncListener.detach();
}

std::array<Dropdown*, 4> XadsrPanel::getTimeControls()
{
    return { &delay.getControl(), &attack.getControl(), &decay.getControl(), &release.getControl() };
}

void XadsrPanel::setTargetParameter (juce::String id)
{
    loop.setParameterID (id + "XadsrLoop");
    sync.setParameterID (id + "XadsrSync");
    amount.getControl().setParameterID (id + "XadsrAmnt");
    velocity.getControl().setParameterID (id + "XadsrVel");
    delay.getControl().setParameterID (id + "XadsrDel");
    attack.getControl().setParameterID (id + "XadsrAtt");
    attackCurve.getControl().setParameterID (id + "XadsrAttCrv");
    decay.getControl().setParameterID (id + "XadsrDec");
    decayCurve.getControl().setParameterID (id + "XadsrDecCrv");
    sustain.getControl().setParameterID (id + "XadsrSus");
    release.getControl().setParameterID (id + "XadsrRel");
    releaseCurve.getControl().setParameterID (id + "XadsrRelCrv");
    editor.setParameterID (id);

    // The first delivery for a new target only shows its state; it must not rewrite its times.
    if (auto* syncParameter = parameters.getParameter (id + "XadsrSync", 0))
    {
        lastSyncState = juce::roundToInt (syncParameter->getValue()) != 0;
        syncListener.attachToParameter (syncParameter, [this] (float value) { syncChanged (value); });
    }
    else
    {
        lastSyncState.reset();
    }

    followAmount (id + "XadsrAmnt");
}

void XadsrPanel::syncChanged (float value)
{
    const auto synced = ! juce::approximatelyEqual (value, 0.0f);
    const auto snap = ! (lastSyncState.has_value() && *lastSyncState == synced) && ! loading;

    for (auto* time : getTimeControls())
    {
        time->updateText();
        time->popupEnabled = synced;
    }
    for (auto* time : getTimeControls())
        editor.updateTimeSlider (*time, synced, snap);

    lastSyncState = synced;
}

void XadsrPanel::patchLoadStarted (juce::ValueTree&, const juce::String&)
{
    loading = true;
}

void XadsrPanel::patchLoadFinished()
{
    loading = false;
}

void XadsrPanel::setControlsAlpha (float alpha)
{
    for (auto* control : std::initializer_list<juce::Component*> { &loop, &sync, &velocity, &delay, &attack, &attackCurve, &decay,
                                                                  &decayCurve, &sustain, &release, &releaseCurve, &editor })
        control->setAlpha (alpha);
}

void XadsrPanel::resized()
{
    const auto w = getWidth();
    title.setBounds (w - 126, 16, 110, 30);
    loop.setTopLeftPosition (22, 56);
    sync.setTopLeftPosition (64, 56);
    amount.setGlobalPosition (24, 90);
    velocity.setGlobalPosition (24, 168);
    editor.setBounds (118, 56, std::max (0, w - delay.getWidth() - 158), 192);

    const auto c = editor.getRight() + 20;
    delay.setGlobalPosition (c, 56);
    attack.setGlobalPosition (c, 84);
    attackCurve.setGlobalPosition (c, 104);
    decay.setGlobalPosition (c, 132);
    decayCurve.setGlobalPosition (c, 152);
    sustain.setGlobalPosition (c, 180);
    release.setGlobalPosition (c, 208);
    releaseCurve.setGlobalPosition (c, 228);
}
} // namespace osmira::panels
