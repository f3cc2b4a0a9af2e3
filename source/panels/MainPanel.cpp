/*
 * Builds the sections of the instrument and puts them at fixed coordinates. The constructor hands
 * each section the shared parameters and adds the children from back to front; resized() then
 * places them without looking at the panel's own size. A new section needs a member, an entry in
 * the child list and a line in resized().
 */
#include "panels/MainPanel.h"

#include "parameters/Parameters.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

// splitThumb is constructed from keyboard, so keyboard must stay declared before it in the class.
MainPanel::MainPanel (Parameters& parameters, UserSettings&, InstanceSettings& instanceSettings, halvane::MidiKeyboardState& keyboardState,
                      osmira::PatchManager& patchManager, components::PatchBrowser& patchBrowser)
    : vintage ("ControlsVintage", Slider::KnobBlackCentre, parameters),
      release ("GlobalRel", ToggleButton::OneLedWhite, parameters), hold ("GlobalHold", ToggleButton::OneLedWhite, parameters),
      masterVolume ("MasterVolume", Slider::KnobSilver, parameters), keyboard (keyboardState),
      splitThumb ("KeyboardSplitNote", parameters, keyboard), polyMod (parameters),
      lfo (parameters, instanceSettings, patchManager), wheelMod (parameters), osc1 (parameters), osc2 (parameters),
      mixer (parameters), filter (parameters), modulation (parameters, instanceSettings), amplifier (parameters),
      voicing (parameters), layers (parameters, instanceSettings, patchManager), keyboardSide (parameters, instanceSettings)
{
    setName ("mainPanel");
    // The layer browser is built here because the constructor of LayersPanel is not given the
    // patch browser.
    layers.attachLayerBrowser (patchBrowser);
    polyMod.setName ("polyModPanel");
    lfo.setName ("lfoPanel");
    wheelMod.setName ("wheelModPanel");
    osc1.setName ("osc1Panel");
    osc2.setName ("osc2Panel");
    mixer.setName ("mixerPanel");
    filter.setName ("filterPanel");
    modulation.setName ("modulationPanel");
    amplifier.setName ("amplifierPanel");
    voicing.setName ("voicingPanel");
    keyboardSide.setName ("keyboardSidePanel");

    addAndMakeVisible (vintage);
    // Added before the thumb, which has to be drawn over the keys.
    addAndMakeVisible (keyboard);
    // The thumb shows or hides its marker itself, following the layer mode.
    addAndMakeVisible (splitThumb);
    for (auto* child :
         std::initializer_list<juce::Component*>{&keyboardSide, &polyMod, &lfo, &wheelMod, &osc1, &osc2, &mixer, &filter,
                                                 &modulation, &amplifier, &voicing, &layers, &release, &hold, &masterVolume})
        addAndMakeVisible (child);
}

MainPanel::~MainPanel() = default;

// Order matters for the keyboard and the thumb: the thumb's resized() is called by hand once the
// keyboard has its position.
void MainPanel::resized()
{
    vintage.setGlobalPosition (1282, 246);
    release.setGlobalPosition (2258, 476);
    hold.setGlobalPosition (2348, 476);
    masterVolume.setGlobalPosition (2430, 440);
    keyboard.setGlobalPosition (352, 698);
    // The split thumb places itself over the keyboard.
    splitThumb.resized();

    keyboardSide.setBounds (28, 702, 332, 416);
    polyMod.setBounds (28, 34, 474, 182);
    lfo.setBounds (28, 218, 474, 182);
    wheelMod.setBounds (28, 414, 474, 182);
    osc1.setBounds (530, 34, 474, 182);
    osc2.setBounds (530, 218, 734, 182);
    mixer.setBounds (1018, 34, 404, 182);
    filter.setBounds (1432, 34, 598, 378);
    modulation.setBounds (2044, 34, 534, 182);
    amplifier.setBounds (2044, 218, 534, 182);
    voicing.setBounds (530, 414, 890, 182);
    // These numbers must equal panelX, panelY, panelWidth and panelHeight of LayersPanel. It
    // places the layer-mode switches by subtracting that origin, so changing the position only
    // here would shift them away from their front-panel coordinates.
    layers.setBounds (1432, 414, 822, 682);
}
} // namespace osmira::panels
