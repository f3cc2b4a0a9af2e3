#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/gui/DrawableButton.h"

namespace halvane::ptb
{
/** A browser button drawn from SVG text with black fills, recoloured to the browser's accent colour
    once it has a look-and-feel. Message thread. */
class IconButton : public GUI_Base, public halvane::gui::DrawableButton
{
public:
    IconButton (const char* svgData, size_t svgSize, const juce::String& tooltip);

    /** Idle icon in the accent colour, 0xffcccccc under the mouse, white while pressed. */
    void updateLookAndFeel() override;
};
} // namespace halvane::ptb
