#pragma once

#include "HV_Shared_Lib/gui/Slider.h"
#include "HV_Shared_Lib/gui/TooltipClient.h"
#include "components/FilmStrip.h"
#include "components/ModulationOverlay.h"
#include "helpers/GlobalPosition.h"
#include "helpers/OffsetEditable.h"

#include <memory>

namespace osmira::components
{
/** The instrument's parameter control: a knob drawn from a 127-frame strip or with vector arcs, or a
    small value field. Always edits the active layer's parameter, moves the other layer too while offset
    editing is on, takes part in MIDI learn, shows a value tip, and carries the cross-modulation ring.
    Alt belongs to offset editing, so Alt-click does not reset. Message thread. */
class Slider : public halvane::gui::Slider,
               public halvane::gui::TooltipClient,
               public helpers::OffsetEditable,
               public helpers::GlobalPosition<Slider>
{
public:
    enum Type
    {
        KnobBlackLeft = 0,
        KnobBlackCentre,
        KnobBlackRight,
        KnobSilver,
        KnobWhite,
        KnobWhiteNoMarkers,
        ValueField,
        VectorKnob,
        VectorKnobBipolar
    };

    static constexpr int knobFrames = 127;

    Slider (const juce::String& parameterID, Type type, Parameters& parameters);
    ~Slider() override;

    void updateAttachment() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void valueChanged() override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight) override;
    void midiLearnModeChanged (bool learning) override;
    void setGlobalPosition (int x, int y) override;

    /** Places the modulation ring over the knob; panels call it again after laying out. */
    void updateModulationOverlayBounds();

    /** A click step (dropdowns, steppers): sets the value, moving the other layer while offset editing. */
    void setValueFromClick (double value);

    /** The value arc and pointer angles of the vector knobs, radians clockwise from twelve o'clock. */
    juce::Range<float> getVectorArc();

    Type getType() const noexcept { return type; }
    FilmStrip& getStrip() noexcept { return strip; }
    ModulationOverlay& getModulationOverlay() noexcept { return modulationOverlay; }
    bool isBound() const noexcept { return attachment != nullptr; }

    /** The image strip of a knob type, empty for the drawn types. */
    static juce::String getStripName (Type type);

protected:
    void applyTextEditable();
    /** The vector knob: track and value arcs inside a square inset by `inset`, and the pointer if asked. */
    void paintVectorKnob (juce::Graphics& g, float inset, bool withPointer);

    Type type;
    FilmStrip strip;
    ModulationOverlay modulationOverlay;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool textEditable = false;
    juce::Point<int> overlayArea;
};
} // namespace osmira::components
