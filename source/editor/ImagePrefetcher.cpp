#include "editor/ImagePrefetcher.h"

#include "components/Button.h"
#include "components/DropButton.h"
#include "components/FilmStrip.h"
#include "components/Image.h"
#include "components/KeyboardKey.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "editor/LazyPngImage.h"

#include <algorithm>
#include <vector>

namespace
{
struct Picture
{
    juce::Image image;
    bool halfSize = false;
};

/** Strips, images and keys draw their pictures at their own size, so the scale from the component's
    pixels to the device's is also device pixels per picture pixel. */
bool drawnAtHalfSize (const juce::Component& component)
{
    return LazyPngImage::showsAtHalfSize (juce::Component::getApproximateScaleFactorForComponent (&component));
}

void addIfUndecoded (std::vector<Picture>& pictures, const juce::Image& image, bool halfSize)
{
    const auto decoded = halfSize ? LazyPngImage::isDecodedAtHalfSize (image) : LazyPngImage::isDecoded (image);

    if (! image.isValid() || decoded || ! LazyPngImage::isLazy (image))
        return;

    const auto same = [&] (const Picture& p) { return p.image == image && p.halfSize == halfSize; };

    if (std::none_of (pictures.begin(), pictures.end(), same))
        pictures.push_back ({ image, halfSize });
}

/** The strip a control paints itself (knobs, wheels, buttons), or the strip that is a component. */
osmira::components::FilmStrip* stripOf (juce::Component& component)
{
    using namespace osmira::components;

    if (auto* strip = dynamic_cast<FilmStrip*> (&component))
        return strip;
    if (auto* slider = dynamic_cast<Slider*> (&component))
        return &slider->getStrip();
    if (auto* button = dynamic_cast<Button*> (&component))
        return &button->getStrip();
    if (auto* toggle = dynamic_cast<ToggleButton*> (&component))
        return &toggle->getStrip();
    if (auto* drop = dynamic_cast<DropButton*> (&component))
        return &drop->getStrip();
    return nullptr;
}

void collectVisible (juce::Component& component, std::vector<Picture>& pictures)
{
    if (! component.isVisible())
        return;

    if (auto* strip = stripOf (component))
        addIfUndecoded (pictures, strip->getImage(), drawnAtHalfSize (component));
    else if (auto* image = dynamic_cast<osmira::components::Image*> (&component))
        addIfUndecoded (pictures, image->getImage(), drawnAtHalfSize (*image));
    else if (auto* key = dynamic_cast<osmira::components::KeyboardKey*> (&component))
        addIfUndecoded (pictures, key->getCurrentImage(), drawnAtHalfSize (*key));

    for (auto* child : component.getChildren())
        collectVisible (*child, pictures);
}
} // namespace

ImagePrefetcher::~ImagePrefetcher()
{
    if (pool != nullptr)
        pool->removeAllJobs (true, -1);

    cancelPendingUpdate();
}

void ImagePrefetcher::start (juce::Component& root)
{
    std::vector<Picture> pictures;
    collectVisible (root, pictures);

    if (pictures.empty())
        return;

    // Biggest first: the slowest decodes start at once, the small ones fill the gaps.
    std::sort (pictures.begin(), pictures.end(), [] (const Picture& a, const Picture& b)
               { return (juce::int64) a.image.getWidth() * a.image.getHeight() > (juce::int64) b.image.getWidth() * b.image.getHeight(); });

    if (pool == nullptr)
    {
        // The message thread decodes too (whatever it draws before a thread got to it).
        const auto threads = juce::jlimit (1, 4, juce::SystemStats::getNumCpus() - 1);
        pool = std::make_unique<juce::ThreadPool> (threads);
    }

    jobsLeft += (int) pictures.size();

    for (const auto& picture : pictures)
        pool->addJob ([this, picture]
                      {
                          LazyPngImage::decodeNow (picture.image, picture.halfSize);

                          if (--jobsLeft == 0)
                              triggerAsyncUpdate();
                      });
}

void ImagePrefetcher::handleAsyncUpdate()
{
    // Pictures asked for since the last job ended keep the threads.
    if (jobsLeft.load() == 0)
        pool.reset();
}
