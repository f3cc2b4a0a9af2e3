#include "components/Image.h"

#include "editor/GuiResources.h"
#include "editor/LazyPngImage.h"

namespace osmira::components
{
namespace
{
// A device pixel takes its colour from the source pixels next to where it lands; at the smallest
// editor scale (a quarter) that is within four source pixels of a visible one. Six keep every pixel
// that could receive any colour inside the area drawn.
constexpr int resamplingMargin = 6;

/** Excludes what the opaque parts of `cover` hide from the clip of `self`, looking only where the clip is. */
void excludeOpaqueParts (const juce::Component& cover, const juce::Component& self, juce::Graphics& g, juce::Rectangle<int> clip)
{
    // Transformed or translucent components do not cover their bounds exactly: they and theirs are left alone.
    if (! cover.isVisible() || cover.isTransformed() || cover.getAlpha() < 1.0f)
        return;

    const auto area = self.getLocalArea (&cover, cover.getLocalBounds());

    if (! area.intersects (clip))
        return;

    if (cover.isOpaque())
    {
        g.excludeClipRegion (area);
        return;
    }

    for (auto* child : cover.getChildren())
        excludeOpaqueParts (*child, self, g, clip);
}
std::optional<juce::RectangleList<int>> scaledUp (const std::optional<juce::RectangleList<int>>& area, int factor)
{
    if (! area.has_value())
        return std::nullopt;

    juce::RectangleList<int> scaled;
    for (const auto& r : *area)
        scaled.add (r * factor);
    return scaled;
}
} // namespace

Image::Image (const juce::String& name)
{
    setImagePlacement (juce::RectanglePlacement::centred);
    setImage (name);
}

Image::Image (const juce::String& name, juce::Point<int> size) : layoutSize (size)
{
    setImagePlacement (juce::RectanglePlacement::centred);
    setImage (name);
}

void Image::setLayoutSize (juce::Point<int> size)
{
    layoutSize = size;
    setSize (size.x, size.y);
    setOpaque (false);
    visibleAreaKnown = false;
    visibleArea.reset();
}

void Image::setImage (const juce::String& name)
{
    imageName = name;
    const auto image = loadGuiImage (name);
    juce::ImageComponent::setImage (image);
    const auto size = layoutSize.value_or (juce::Point<int> (image.getWidth(), image.getHeight()));
    setSize (size.x, size.y);
    // Only a picture that fills its place exactly covers it.
    setOpaque (image.isValid() && ! image.hasAlphaChannel() && image.getBounds() == getLocalBounds());
    visibleAreaKnown = false;
    visibleArea.reset();
}

void Image::excludeCoveredAreas (const juce::Component& component, juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const auto* level = &component;

    for (auto* parent = component.getParentComponent(); parent != nullptr; level = parent, parent = parent->getParentComponent())
    {
        if (level->isTransformed())
            return;

        for (auto i = parent->getIndexOfChildComponent (level) + 1; i < parent->getNumChildComponents(); ++i)
            excludeOpaqueParts (*parent->getChildComponent (i), component, g, clip);
    }
}

void Image::paint (juce::Graphics& g)
{
    const auto& image = getImage();
    const juce::Graphics::ScopedSaveState state (g);
    excludeCoveredAreas (*this, g);

    if (g.isClipEmpty())
        return;

    const auto destination = getImagePlacement().appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat());

    if (! visibleAreaKnown && image.isValid())
    {
        visibleAreaKnown = true;

        // Found on the pixels that are drawn, so a small editor never decodes the full picture for it.
        if (image.isARGB() && LazyPngImage::drawsAtHalfSize (g, image, destination, image.getBounds()))
            visibleArea = scaledUp (findVisibleArea (LazyPngImage::halfSizeOf (image), resamplingMargin / 2 + 1), 2);
        else if (image.isARGB())
            visibleArea = findVisibleArea (image, resamplingMargin);
    }

    if (! visibleArea.has_value() || g.reduceClipRegion (*visibleArea))
    {
        g.setOpacity (1.0f);
        LazyPngImage::draw (g, image, destination, image.getBounds(), this);
    }
}

std::optional<juce::RectangleList<int>> Image::findVisibleArea (const juce::Image& image, int margin)
{
    if (! image.isARGB())
        return std::nullopt;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::RectangleList<int> area;
    juce::int64 visiblePixels = 0;

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width;)
        {
            if (reinterpret_cast<const juce::PixelARGB*> (line + x * pixels.pixelStride)->getAlpha() == 0)
            {
                ++x;
                continue;
            }

            const auto start = x;
            while (x < pixels.width && reinterpret_cast<const juce::PixelARGB*> (line + x * pixels.pixelStride)->getAlpha() != 0)
                ++x;

            area.add ({ start, y, x - start, 1 });
            visiblePixels += x - start;
        }
    }

    if (2 * visiblePixels > (juce::int64) pixels.width * pixels.height)
        return std::nullopt;

    area.consolidate();
    juce::RectangleList<int> widened;
    for (const auto& r : area)
        widened.add (r.expanded (margin));
    widened.consolidate();
    return widened;
}
} // namespace osmira::components
