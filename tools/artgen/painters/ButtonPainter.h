#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Push buttons, toggles and stepping LED buttons: a rounded cap with a fine bevel, lit from the
    top left, carrying a label or an icon and up to a few LED windows.

    The strip's steps and variants say what a frame shows. "mode": "momentary" (step 1 is the
    pressed cap), "toggle" (step 1 is on: lit label or LED, cap pushed in) or "stepper" (one step
    per value, its LEDs from "pattern"); with interleave 2 the second variant is the pressed cap.

    Options: "finish" ("black", "white" or "glass"), "label" (text), "icon" ("arrow-left",
    "arrow-right", "arrow-up", "arrow-down", "menu", "lock", "link", "loop", "copy-a-to-b",
    "copy-b-to-a"), "leds" (LED windows in a row above the label), "pattern" (per step a string
    of '0'/'1', one character per LED; a toggle lights all its LEDs when on), "accent" (colour of
    the lit LEDs and labels, "layerA" by default), "accents" (one colour per LED instead), "fontSize", "labelAlign" ("centre",
   "left"), "labelEnd" (the x where the label ends, left of lamps the panel places on the cap). */
class ButtonPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;

    /** A small LED window: dark in the accent's hue when off, a bright core and a glow when lit. */
    static void drawLedWindow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent, bool lit);
};
} // namespace osmira::artgen
