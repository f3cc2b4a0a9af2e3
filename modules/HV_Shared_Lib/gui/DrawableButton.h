#pragma once

#include "HV_Shared_Lib/gui/SvgIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvane::gui
{
/** An icon button made from SVG text drawn in black, whose icon colours can be changed at run time
    (header, footer and browser buttons). Message thread. */
class DrawableButton : public juce::DrawableButton
{
public:
    /** One icon in three colours: pressed or on, hovered, normal. */
    DrawableButton (const void* svgData, size_t svgSize, juce::Colour onColour, juce::Colour overColour,
                    juce::Colour normalColour);

    /** Two icons: the first when pressed or on, the second otherwise; no hover icon. */
    DrawableButton (const void* onSvgData, size_t onSvgSize, juce::Colour onColour, const void* normalSvgData,
                    size_t normalSvgSize, juce::Colour normalColour);

    DrawableButton (SvgIcon icon, juce::Colour on, juce::Colour over, juce::Colour normal)
        : DrawableButton (icon.data, icon.size, on, over, normal)
    {
    }

    DrawableButton (SvgIcon onIcon, juce::Colour on, SvgIcon normalIcon, juce::Colour normal)
        : DrawableButton (onIcon.data, onIcon.size, on, normalIcon.data, normalIcon.size, normal)
    {
    }

    ~DrawableButton() override;

    /** Replaces each icon's current colour by the new one. */
    void setColours (juce::Colour on, juce::Colour over, juce::Colour normal);

    /** Hands the icons to the framework button for the states it shows. */
    virtual void updateImages();

    /** Lets the icon fill the button but for this share of its width and height on every side; a
        negative share keeps the framework's margin (a quarter on a drawn background). */
    void setIconMargin (float proportion) { iconMargin = proportion; }
    juce::Rectangle<float> getImageBounds() const override;

private:
    /** One parsed icon in three colours: the drawing is read once and copied. */
    DrawableButton (std::unique_ptr<juce::Drawable> icon, juce::Colour onColour, juce::Colour overColour, juce::Colour normalColour);

    static std::unique_ptr<juce::Drawable> createIcon (const void* data, size_t size, juce::Colour colour);
    static std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable* icon, juce::Colour colour);

    std::unique_ptr<juce::Drawable> onImage;
    juce::Colour onColour;
    std::unique_ptr<juce::Drawable> overImage;
    juce::Colour overColour;
    std::unique_ptr<juce::Drawable> normalImage;
    juce::Colour normalColour;
    float iconMargin = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableButton)
};
} // namespace halvane::gui
