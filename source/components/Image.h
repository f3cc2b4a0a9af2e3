#pragma once

#include "helpers/GlobalPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::components
{
/** A static picture from the resource archive, sized to its image (panel backgrounds, captions);
    0 x 0 and drawing nothing while the image is missing. Message thread. */
class Image : public juce::ImageComponent, public helpers::GlobalPosition<Image>
{
public:
    explicit Image (const juce::String& imageName = {});

    /** Loads the picture by its archive name and takes its size, keeping the position. */
    void setImage (const juce::String& imageName);

    const juce::String& getImageName() const noexcept { return imageName; }

private:
    juce::String imageName;
};
} // namespace osmira::components
