#include "components/Image.h"

#include "editor/GuiResources.h"

namespace osmira::components
{
Image::Image (const juce::String& name)
{
    setImagePlacement (juce::RectanglePlacement::centred);
    setImage (name);
}

void Image::setImage (const juce::String& name)
{
    imageName = name;
    const auto image = loadGuiImage (name);
    juce::ImageComponent::setImage (image);
    setSize (image.getWidth(), image.getHeight());
}
} // namespace osmira::components
