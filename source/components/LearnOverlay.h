#pragma once

#include "HV_Shared_Lib/gui/MidiMappable_GUI_Base.h"

namespace osmira::components
{
/** The product's MIDI-learn mix-in: the learn box of every product control in the product's colours,
    "#555555" at the control's overlay alpha with the controller number in white, or in layer A's
    red while the control is the learn target. Controls whose toolkit base already carries the
    toolkit's mix-in (the sliders) draw through `paintLearnOverlay`. Message thread. */
class MidiMappableGuiBase : public halvane::gui::MidiMappable_GUI_Base
{
public:
    using MidiMappable_GUI_Base::MidiMappable_GUI_Base;

    void paintOverlay (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight) override;
};

/** Draws `mappable`'s learn box in the product's colours over `area`. */
void paintLearnOverlay (juce::Graphics& g, const halvane::gui::MidiMappable_GUI_Base& mappable, juce::Rectangle<float> area,
                        float fontHeight);
} // namespace osmira::components
