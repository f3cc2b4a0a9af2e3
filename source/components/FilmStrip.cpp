/*
 * Cuts a strip image into frames and paints the one that matches the owner's state. A change of
 * image or direction goes through updateFrames, which splits a two-state source into a normal and
 * a pressed strip, works out the size of one frame and resizes the component to it. On painting,
 * isShowingPressedFrames picks the strip, getCurrentFrame picks the index, and the index times the
 * frame size gives the part to draw.
 */
#include "components/FilmStrip.h"

#include "editor/GuiResources.h"
#include "editor/LazyPngImage.h"

namespace osmira::components
{
FilmStrip::FilmStrip (juce::Component* ownerComponent, const juce::String& name, int frames, bool isTwoState)
    : owner (ownerComponent), imageName (name), image (loadGuiImage (name)), numFrames (std::max (frames, 1)), twoState (isTwoState)
{
    updateFrames();
}

// With no owner, getCurrentFrame falls back to proportion, so that field chooses the frame.
FilmStrip::FilmStrip (const juce::String& imageName) : FilmStrip (nullptr, imageName, 2, false) {}

void FilmStrip::setImage (juce::Image newImage, int frames, bool isTwoState)
{
    imageName.clear();
    // At least one frame, since the image size is divided by this count.
    numFrames = std::max (frames, 1);
    horizontal = false;
    if (newImage != image)
        image = newImage;
    twoState = isTwoState;
    updateFrames();
    repaint();
}

void FilmStrip::loadGuiImageIntoStrip (const juce::String& name, int frames, bool isTwoState)
{
    setImage (loadGuiImage (name), frames, isTwoState);
    // Must follow setImage, which clears the name.
    imageName = name;
}

void FilmStrip::setHorizontal (bool shouldBeHorizontal)
{
    horizontal = shouldBeHorizontal;
    updateFrames();
}

juce::Image FilmStrip::extractFrames (const juce::Image& source, bool isHorizontal, int parity, int frames)
{
    if (! source.isValid() || frames < 1)
        return {};
    const auto length = isHorizontal ? source.getWidth() : source.getHeight();
    const auto frameLength = length / frames;
    // Rounds so that an odd count works: 5 frames give 3 at parity 0 (0, 2, 4) and 2 at parity 1
    // (1, 3).
    const auto resultFrames = (frames - parity + 1) / 2;
    const auto width = isHorizontal ? frameLength * resultFrames : source.getWidth();
    const auto height = isHorizontal ? source.getHeight() : frameLength * resultFrames;
    if (width <= 0 || height <= 0)
        return {};

    juce::Image result (source.getFormat(), width, height, true);
    juce::Graphics g (result);
    for (int i = 0; i < resultFrames; ++i)
    {
        const auto from = (2 * i + parity) * frameLength;
        const auto to = i * frameLength;
        if (isHorizontal)
            g.drawImageAt (source.getClippedImage ({ from, 0, frameLength, source.getHeight() }), to, 0);
        else
            g.drawImageAt (source.getClippedImage ({ 0, from, source.getWidth(), frameLength }), 0, to);
    }
    return result;
}

void FilmStrip::updateFrames()
{
    if (twoState && image.isValid())
    {
        // numFrames counts the frames of one state: 3 means 6 in the source. The pressed frames
        // are taken first because the normal ones then overwrite image.
        const auto sourceFrames = numFrames * 2;
        pressedImage = extractFrames (image, horizontal, 1, sourceFrames);
        image = extractFrames (image, horizontal, 0, sourceFrames);
    }
    else if (! twoState)
    {
        pressedImage = {};
    }

    if (! image.isValid())
        frameWidth = frameHeight = 0;
    else if (horizontal)
    {
        frameWidth = image.getWidth() / numFrames;
        frameHeight = image.getHeight();
    }
    else
    {
        frameWidth = image.getWidth();
        frameHeight = image.getHeight() / numFrames;
    }
    setBounds (getX(), getY(), frameWidth, frameHeight);
}

bool FilmStrip::isShowingPressedFrames() const
{
    return twoState && owner != nullptr && pressedImage.isValid() && owner->isMouseButtonDown (false);
}

int FilmStrip::getCurrentFrame() const
{
    auto p = proportion;
    if (! useFixedProportion)
    {
        // ToggleButton is tested before Button because it derives from it and would otherwise show
        // its pressed state instead of its toggle state.
        if (auto* slider = dynamic_cast<juce::Slider*> (owner))
            p = (float) slider->valueToProportionOfLength (slider->getValue());
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (owner))
            p = toggle->getToggleState() ? 1.0f : 0.0f;
        else if (auto* button = dynamic_cast<juce::Button*> (owner))
            p = button->getState() == juce::Button::buttonDown ? 1.0f : 0.0f;
    }
    // With 5 frames a proportion of 0.8 gives 3.2, rounded to 3, or 1 when reversed. The limit
    // keeps a proportion outside 0 to 1 on the strip.
    auto frame = juce::jlimit (0, numFrames - 1, juce::roundToInt (p * (float) (numFrames - 1)));
    if (reversed)
        frame = numFrames - frame - 1;
    return frame;
}

void FilmStrip::paint (juce::Graphics& g)
{
    const auto& source = isShowingPressedFrames() ? pressedImage : image;
    if (! source.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;
    const auto frame = getCurrentFrame();
    const auto sx = horizontal ? frame * frameWidth : 0;
    const auto sy = horizontal ? 0 : frame * frameHeight;
    // A control paints its strip itself, in its own coordinates.
    const auto* drawnBy = getParentComponent() != nullptr || owner == nullptr ? static_cast<const juce::Component*> (this) : owner;
    LazyPngImage::draw (g, source, getLocalBounds().toFloat(), { sx, sy, frameWidth, frameHeight }, drawnBy);
}
} // namespace osmira::components
