#pragma once

#include "helpers/GlobalPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::components
{
/** A pre-rendered image strip holding every state of a control, frame after frame (stacked, or side by
    side when horizontal). Paints the frame that matches its owner's state: a slider's value, a toggle's
    state, a button's pressed state, or a proportion the owner sets. A two-state strip interleaves normal
    and pressed frames and shows the pressed ones while the owner is held down. Message thread. */
class FilmStrip : public juce::Component, public helpers::GlobalPosition<FilmStrip>
{
public:
    FilmStrip (juce::Component* owner, const juce::String& imageName, int numFrames, bool twoState);
    explicit FilmStrip (const juce::String& imageName);

    void setImage (juce::Image newImage, int numFrames, bool twoState);
    void loadGuiImageIntoStrip (const juce::String& imageName, int numFrames, bool twoState);

    void paint (juce::Graphics& g) override;

    /** The frame the strip shows now (after reversal). */
    int getCurrentFrame() const;
    /** True when the pressed frames are shown now. */
    bool isShowingPressedFrames() const;

    bool hasImage() const noexcept { return image.isValid(); }
    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    const juce::Image& getImage() const noexcept { return image; }
    const juce::Image& getPressedImage() const noexcept { return pressedImage; }
    /** The archive entry the strip was loaded from; empty for an image given directly. */
    const juce::String& getImageName() const noexcept { return imageName; }

    void setHorizontal (bool shouldBeHorizontal);
    void setReversed (bool shouldBeReversed) { reversed = shouldBeReversed; }

    /** Every second frame of a strip of `numFrames` frames, starting at frame `parity`. */
    static juce::Image extractFrames (const juce::Image& source, bool horizontal, int parity, int numFrames);

    bool useFixedProportion = false;
    float proportion = 0.0f;

private:
    void updateFrames();

    juce::Component* owner = nullptr;
    juce::String imageName;
    juce::Image image;
    juce::Image pressedImage;
    int numFrames = 1;
    int frameWidth = 0;
    int frameHeight = 0;
    bool twoState = false;
    bool horizontal = false;
    bool reversed = false;
};
} // namespace osmira::components
