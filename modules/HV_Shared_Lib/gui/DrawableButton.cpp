/*
 * Makes an icon button from black SVG drawings by recolouring one copy for each state and handing
 * the copies to the framework button. Every image is kept with the colour it was last given,
 * because a later change of colours works by searching the drawing for that colour.
 */
#include "HV_Shared_Lib/gui/DrawableButton.h"

#include "HV_Shared_Lib/gui/Palette.h"
#include "HV_Shared_Lib/gui/SvgDrawable.h"

namespace halvane::gui
{
std::unique_ptr<juce::Drawable> DrawableButton::recoloured (const juce::Drawable* icon, juce::Colour colour)
{
    // A drawing that could not be made stays null here, and the state that uses it has no icon.
    if (icon == nullptr)
        return nullptr;

    auto copy = icon->createCopy();
    copy->replaceColour (Palette::black, colour);
    return copy;
}

std::unique_ptr<juce::Drawable> DrawableButton::createIcon (const void* data, size_t size, juce::Colour colour)
{
    return recoloured (SvgDrawable::create (data, size).get(), colour);
}

DrawableButton::DrawableButton (const void* svgData, size_t svgSize, juce::Colour on, juce::Colour over, juce::Colour normal)
    : DrawableButton (SvgDrawable::create (svgData, svgSize), on, over, normal)
{
}

DrawableButton::DrawableButton (std::unique_ptr<juce::Drawable> icon, juce::Colour on, juce::Colour over, juce::Colour normal)
    : juce::DrawableButton ("button", ImageOnButtonBackground), onImage (recoloured (icon.get(), on)), onColour (on),
      overImage (recoloured (icon.get(), over)), overColour (over), normalImage (recoloured (icon.get(), normal)), normalColour (normal)
{
    // A virtual call in a constructor runs this class's version, so a derived class that overrides
    // updateImages must call its own.
    updateImages();
}

DrawableButton::DrawableButton (const void* onSvgData, size_t onSvgSize, juce::Colour on, const void* normalSvgData,
                                size_t normalSvgSize, juce::Colour normal)
    : juce::DrawableButton ("button", ImageOnButtonBackground), onImage (createIcon (onSvgData, onSvgSize, on)), onColour (on),
      overColour (Palette::black), normalImage (createIcon (normalSvgData, normalSvgSize, normal)), normalColour (normal)
{
    updateImages();
}

DrawableButton::~DrawableButton() = default;

void DrawableButton::setColours (juce::Colour on, juce::Colour over, juce::Colour normal)
{
    // The stored colours must still be the old ones during the replacements, or nothing in the
    // drawings would match; they are updated only afterwards.
    if (onImage != nullptr)
        onImage->replaceColour (onColour, on);
    if (normalImage != nullptr)
        normalImage->replaceColour (normalColour, normal);
    if (overImage != nullptr)
        overImage->replaceColour (overColour, over);

    onColour = on;
    overColour = over;
    normalColour = normal;
    updateImages();
}

juce::Rectangle<float> DrawableButton::getImageBounds() const
{
    if (iconMargin < 0.0f)
        return juce::DrawableButton::getImageBounds();

    const auto bounds = getLocalBounds().toFloat();
    // A margin of 0.1 on a button of 40 by 20 takes 4 pixels from the left and right and 2 from
    // the top and bottom, leaving 32 by 16.
    return bounds.reduced (bounds.getWidth() * iconMargin, bounds.getHeight() * iconMargin);
}

void DrawableButton::updateImages()
{
    // The framework button copies the drawables, so recoloured images show only after another
    // call. The toggling mode is read here too; call this again after changing it.
    if (getClickingTogglesState())
        setImages (normalImage.get(), nullptr, nullptr, nullptr, onImage.get());
    else
        setImages (normalImage.get(), overImage.get(), onImage.get(), nullptr, onImage.get());
}
} // namespace halvane::gui
