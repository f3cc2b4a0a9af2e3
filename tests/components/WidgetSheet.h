/*
 * Builds a single component that holds a row of widgets bound to the given parameters, for drawing
 * them all in one picture. The constructor places them from left to right and then sizes the sheet
 * to fit. A lock overlay covers one knob and is steered by the sheet's own lockTree, so a caller
 * shows it by setting the "lock" property to 1.
 */
#pragma once

// One widget of each kind on one sheet: the widget test checks it, the picture tool draws it.

#include "components/Button.h"
#include "components/Dropdown.h"
#include "components/IncButton.h"
#include "components/Labeled.h"
#include "components/LockOverlay.h"
#include "components/SegmentDisplay.h"
#include "components/ToggleButton.h"
#include "components/ToggleButtonWithLed.h"
#include "lookandfeel/Global.h"
#include "parameters/Parameters.h"

#include <array>

namespace osmira::testing
{
struct Sheet : juce::Component
{
    explicit Sheet (Parameters& p)
        : knobs { { { "Osc1Freq", components::Slider::KnobBlackLeft, p }, { "FilterCutoff", components::Slider::KnobBlackCentre, p },
                    { "FilterResonance", components::Slider::KnobBlackRight, p }, { "Osc1PulseWidth", components::Slider::KnobSilver, p },
                    { "LayerVolume", components::Slider::KnobWhite, p }, { "Osc2Fine", components::Slider::KnobWhiteNoMarkers, p },
                    { "Osc2Freq", components::Slider::VectorKnob, p }, { "ReverbFilter", components::Slider::VectorKnobBipolar, p } } },
          field ("ArpRate", components::Slider::ValueField, p),
          mode ("LayerMode", components::Dropdown::ModeStrip, p),
          filterMode ("FilterFxMode", components::Dropdown::FilterModeStrip, p),
          text ("ArpRate", components::Dropdown::TextNarrow, p),
          led ("Osc1Sawtooth", components::ToggleButton::OneLedBlack, p),
          sync ("Osc1Sync", components::ToggleButton::Sync, p),
          stepper ("LfoSawtooth", 1, p),
          poly ("ControlsPoly", 0, p),
          octaves ("OctaveTranspose", p),
          copy ("copy", components::Button::Copy),
          captioned ("DEPTH", 0, "ChorusDpth", components::Slider::VectorKnob, p),
          overlay (juce::Identifier ("lock"), lockTree, {}, 4.0f)
    {
        setLookAndFeel (&lookAndFeel);
        int x = 10;
        // Moves x along by the widget's width plus a gap of 12, counting widgets narrower than 20
        // as 20. A width of 66 advances by 78, a width of 8 by 32.
        const auto place = [this, &x] (juce::Component& c) {
            addAndMakeVisible (c);
            c.setTopLeftPosition (x, 20);
            x += std::max (c.getWidth(), 20) + 12;
        };
        for (auto& knob : knobs)
            place (knob);
        for (juce::Component* c : std::initializer_list<juce::Component*> { &field, &mode, &filterMode, &text, &led, &sync, &stepper, &poly, &octaves, &copy, &captioned })
            place (*c);
        // Done after placing, so that the overlays are worked out from the knobs' final positions.
        for (auto& knob : knobs)
            knob.updateModulationOverlayBounds();
        // Added last so that it is drawn above the knob it covers, with a margin of 4 pixels on
        // each side.
        addAndMakeVisible (overlay);
        overlay.setBounds (knobs[3].getBounds().expanded (4));
        setSize (x, 160);
    }

    // The look and feel is a member and is destroyed before the Component base, so the base must
    // let go of it first.
    ~Sheet() override { setLookAndFeel (nullptr); }

    // The sheet test counts pixels that differ from exactly this colour, so both places must
    // change together.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    // Declared first so that it outlives the widgets, as members are destroyed in reverse order.
    lookandfeel::Global lookAndFeel;
    // Must stay above overlay, which is given this tree while the members are being constructed.
    juce::ValueTree lockTree { "lock" };
    std::array<components::Slider, 8> knobs;
    components::Slider field;
    components::Dropdown mode, filterMode, text;
    components::ToggleButton led, sync;
    components::IncButton stepper;
    components::SegmentDisplay poly;
    components::OctaveLeds octaves;
    components::Button copy;
    components::Labeled<components::Slider> captioned;
    components::LockOverlay overlay;
};
} // namespace osmira::testing
