/*
 * Builds the voicing controls and greys out the voice count when the edited layer's mode makes it
 * irrelevant. A layer change attaches the mode and unison listeners to that layer's parameters.
 * Their callbacks cache the values in polyMode and unisonOn, and updateControlStates works out the
 * display from both.
 */
#include "panels/VoicingPanel.h"

#include "parameters/Parameters.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

// The poly, mono and legato buttons share one parameter and stand for its values 0, 1 and 2.
VoicingPanel::VoicingPanel (Parameters& params)
    : parameters (params), glide ("ControlsGlide", Slider::KnobBlackLeft, params), glideMode ("ControlsPortaGliss", 3, params),
      voiceCount ("ControlsPoly", 0, params), poly ("ControlsPolyMode", ToggleButton::OneLedWhite, params, 0),
      mono ("ControlsPolyMode", ToggleButton::OneLedWhite, params, 1),
      legato ("ControlsPolyMode", ToggleButton::OneLedWhite, params, 2),
      unison ("ControlsUnison", ToggleButton::OneLedWhite, params), detune ("ControlsDetune", Slider::KnobSilver, params)
{
    for (auto* control :
         std::initializer_list<juce::Component*>{&glide, &glideMode, &voiceCount, &poly, &mono, &legato, &unison, &detune})
        addAndMakeVisible (control);

    parameters.getActiveLayerManager().addLayerListener (this);
}

VoicingPanel::~VoicingPanel()
{
    // Layer changes are cut off first, so none can attach the parameter listeners again after they
    // are detached.
    parameters.getActiveLayerManager().removeLayerListener (this);
    polyModeListener.detach();
    unisonListener.detach();
}

void VoicingPanel::activeLayerChanged (int)
{
    attachParameterListeners();
}

void VoicingPanel::attachParameterListeners()
{
    // The parameter is looked up again on each call, because layer 0 means whichever layer is
    // being edited.
    polyModeListener.attachToParameter (parameters.getParameter ("ControlsPolyMode", 0),
                                        [this] (float v) { onPolyModeChanged (v); });
    unisonListener.attachToParameter (parameters.getParameter ("ControlsUnison", 0), [this] (float v) { onUnisonChanged (v); });
}

void VoicingPanel::onPolyModeChanged (float value)
{
    polyMode = (int)value;
    updateControlStates();
}

void VoicingPanel::onUnisonChanged (float value)
{
    unisonOn = value != 0.0f;
    updateControlStates();
}

void VoicingPanel::updateControlStates()
{
    // Mode 1 or 2 dims the voice count while unison is off. With unison on, or in mode 0, it stays
    // enabled.
    const auto dimmed = !unisonOn && polyMode != 0;
    voiceCount.setEnabled (!dimmed);

    auto& strip = voiceCount.getStrip();
    strip.useFixedProportion = dimmed;
    strip.repaint();
    if (dimmed)
    {
        // A dimmed strip is drawn at a fixed proportion of 0 in place of its value; the parameter
        // itself isn't changed.
        strip.proportion = 0.0f;
        strip.repaint();
    }
    voiceCount.repaint();
}

void VoicingPanel::resized()
{
    glide.setGlobalPosition (540, 440);
    glideMode.setGlobalPosition (677, 476);
    voiceCount.setGlobalPosition (823, 483);
    // Follows the move, as the overlay has to match the new position.
    voiceCount.updateModulationOverlayBounds();
    poly.setGlobalPosition (936, 476);
    mono.setGlobalPosition (1010, 476);
    legato.setGlobalPosition (1084, 476);
    unison.setGlobalPosition (1193, 476);
    detune.setGlobalPosition (1249, 440);
}
} // namespace osmira::panels
