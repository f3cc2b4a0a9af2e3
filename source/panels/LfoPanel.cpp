/*
 * Shows the LFO controls and keeps two things current: which of two sets of controls is visible,
 * and whether the rate knobs move in steps. A change to the view setting arrives through
 * settingsListener and swaps the sets. The edited layer's "LfoSync" value arrives through
 * syncListener and sets the range of both knobs. The patch-load callbacks raise and clear a flag
 * that holds back snapping in between.
 */
#include "panels/LfoPanel.h"

#include "dsp/LFO.h"
#include "parameters/Parameters.h"
#include "patches/PatchManager.h"
#include "processor/InstanceSettings.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

LfoPanel::LfoPanel (Parameters& params, InstanceSettings& instanceSettings, osmira::PatchManager& patches)
    : parameters (params), patchManager (patches), sampleAndHoldBackground ("backgrounds/sample-and-hold.png"),
      sync ("LfoSync", ToggleButton::Sync, params),
      sampleAndHoldView (InstanceSettings::lfoSampleAndHoldVisible, ToggleButton::SampleAndHold, instanceSettings.getTree()),
      initialAmount ("LfoInitialAmount", Slider::KnobBlackLeft, params), rate ("LfoFrequency", Slider::KnobBlackLeft, params),
      sawtooth ("LfoSawtooth", 1, params), triangle ("LfoTriangle", ToggleButton::OneLedBlack, params),
      square ("LfoSquare", ToggleButton::OneLedBlack, params), sampleAndHold ("LfoSh", ToggleButton::OneLedWhite, params),
      sampleAndHoldRate ("LfoShRate", Slider::KnobBlackLeft, params), settingsListener (instanceSettings.getTree())
{
    patchManager.addListener (this);
    // The button toggles a view setting, while its LED is bound to a sound parameter, "LfoSh".
    sampleAndHoldView.led.setParameterIds (parameters, {"LfoSh"});
    syncListener.attachToParameter (parameters.getParameter ("LfoSync", 0),
                                    [this] (float value) { setRateKnobsSynced (value != 0.0f); });

    addChildComponent (sampleAndHoldBackground);
    for (auto* control :
         std::initializer_list<juce::Component*>{&sync, &sampleAndHoldView, &initialAmount, &rate, &sawtooth, &triangle, &square})
        addAndMakeVisible (control);
    addChildComponent (sampleAndHold);
    addChildComponent (sampleAndHoldRate);
    sync.setAlwaysOnTop (true);

    // A layer switch rebuilds each knob's attachment, which resets its range: after each rebind follow
    // the edited layer's sync switch and give the grid back.
    const auto followEditedLayer = [this] { syncListener.setParameter (parameters.getParameter ("LfoSync", 0)); };
    rate.onActiveLayerChanged = followEditedLayer;
    sampleAndHoldRate.onActiveLayerChanged = followEditedLayer;

    settingsListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    { handleSettingChanged (tree, property); };
}

LfoPanel::~LfoPanel()
{
    syncListener.detach();
    patchManager.removeListener (this);
}

void LfoPanel::resized()
{
    sampleAndHoldBackground.setGlobalPosition (295, 259);
    sync.setGlobalPosition (203, 218);
    sampleAndHoldView.setGlobalPosition (357, 221);
    initialAmount.setGlobalPosition (35, 246);
    rate.setGlobalPosition (164, 246);
    // The sample-and-hold switch and rate knob below are placed over this row of wave switches;
    // handleSettingChanged() keeps the two sets from showing together.
    sawtooth.setGlobalPosition (302, 283);
    triangle.setGlobalPosition (367, 283);
    square.setGlobalPosition (431, 283);
    sampleAndHold.setGlobalPosition (306, 282);
    sampleAndHoldRate.setGlobalPosition (370, 246);
}

void LfoPanel::patchLoadStarted (juce::ValueTree&, const juce::String&)
{
    patchLoading = true;
}

void LfoPanel::patchLoadFinished()
{
    patchLoading = false;
}

void LfoPanel::handleSettingChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The same settings tree also holds other properties, such as the soloed layer.
    if (property != InstanceSettings::lfoSampleAndHoldVisible)
        return;

    const auto shown = (bool)tree[property];
    sampleAndHoldBackground.setVisible (shown);
    sampleAndHold.setVisible (shown);
    sampleAndHoldRate.setVisible (shown);
    sawtooth.setVisible (!shown);
    triangle.setVisible (!shown);
    square.setVisible (!shown);
}

void LfoPanel::setRateKnobsSynced (bool synced)
{
    constexpr auto steps = dsp::LFO::numSyncLengths;
    // An interval of 0 leaves the knob continuous. Synced, 18 steps need 17 intervals of 1/17, so
    // 0.3 snaps to 5/17, about 0.294.
    const juce::NormalisableRange<double> range (0.0, 1.0, synced ? 1.0 / (steps - 1) : 0.0, 1.0);

    for (auto* knob : {&rate, &sampleAndHoldRate})
    {
        // The range goes in before the value, since setValue() rounds to the interval in force.
        // With dontSendNotification the snap does not reach the knob's listeners as a change of
        // value. During a patch load the position is not snapped here.
        knob->setNormalisableRange (range);
        if (!patchLoading)
            knob->setValue (knob->snapValue (knob->getValue(), juce::Slider::notDragging), juce::dontSendNotification);
        knob->repaint();
    }
}
} // namespace osmira::panels
