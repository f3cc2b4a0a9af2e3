#pragma once

#include "helpers/GlobalPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace osmira::components
{
/** A static picture from the resource archive, sized to its image (captions); 0 x 0 and drawing
    nothing while the image is missing. A picture with a fixed place in a layout (a panel's
    background) is given its layout size instead: it keeps that size whether its picture decodes or
    not, drawing nothing when it does not, so nothing around it moves.

    Drawing a big picture scaled is the editor's costliest paint, so three things keep it to what shows:
    a picture without alpha makes the component opaque; a picture is not drawn where an opaque component
    anywhere above it covers it (the framework itself only skips what opaque siblings and children
    hide); and a picture that is mostly transparent (a frame, a separator line) is drawn only over its
    visible parts, found when it is first drawn. All three leave every pixel as the plain drawing would.
    Message thread. */
class Image : public juce::ImageComponent, public helpers::GlobalPosition<Image>
{
public:
    explicit Image (const juce::String& imageName = {});

    /** A picture that always takes `layoutSize`, whatever its image turns out to be. */
    Image (const juce::String& imageName, juce::Point<int> layoutSize);

    /** Loads the picture by its archive name and takes its size (or the layout size, when it has
        one), keeping the position. */
    void setImage (const juce::String& imageName);

    /** Gives the picture a fixed size from now on, whatever its image; a picture drawn at another
        size is fitted into it. */
    void setLayoutSize (juce::Point<int> size);

    const juce::String& getImageName() const noexcept { return imageName; }

    void paint (juce::Graphics& g) override;

    /** The parts of a picture with any visible pixel, widened by `margin` pixels, or nothing when they
        cover more than half of it (then the whole picture is drawn). */
    static std::optional<juce::RectangleList<int>> findVisibleArea (const juce::Image& image, int margin);

    /** Takes out of the clip every area that an opaque component painted later (a later sibling of
        this component or of one of its parents, or a child of those) covers completely. */
    static void excludeCoveredAreas (const juce::Component& component, juce::Graphics& g);

private:
    juce::String imageName;
    std::optional<juce::Point<int>> layoutSize;
    bool visibleAreaKnown = false;
    std::optional<juce::RectangleList<int>> visibleArea;
};
} // namespace osmira::components
