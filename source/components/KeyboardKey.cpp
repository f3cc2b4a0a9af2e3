/*
 * Chooses, places and hit-tests the pictures of a single key. The constructor works out the
 * neighbouring notes and reads the pictures with their places from the layout; painting then
 * computes an index from the notes that are down and draws that picture at its own size. Black
 * keys use an index pushed in by the keyboard, whereas white keys query the keyboard at the time
 * of painting. The mouse mask comes from picture 0 and is built on the first query.
 */
#include "components/KeyboardKey.h"

#include "browser/BrowserIdentifiers.h"
#include "components/Keyboard.h"
#include "editor/GuiResources.h"
#include "editor/LazyPngImage.h"

namespace osmira::components
{
namespace
{
/** The opaque area of a key's picture: found once per picture and kept with its pixels (in the
    image's properties), so every editor of the process and every later opening reuse it. */
juce::RectangleList<int> keyPictureSolidArea (const juce::Image& image)
{
    // Reference counted so that a juce::var can own it inside the image's properties.
    struct SolidArea : juce::ReferenceCountedObject
    {
        juce::RectangleList<int> area;
    };
    static const juce::Identifier property ("osmiraKeySolidArea");
    auto* properties = image.getProperties();

    if (auto* stored = dynamic_cast<SolidArea*> (properties->getWithDefault (property, {}).getObject()))
        return stored->area;

    auto* found = new SolidArea();
    image.createSolidAreaMask (found->area, 0.01f);
    // The var takes ownership here; the caller receives a copy of the list.
    properties->set (property, juce::var (found));
    return found->area;
}
} // namespace

KeyboardKey::KeyboardKey (Keyboard& owner, int noteNumber, int number, const juce::ValueTree& config)
    : keyboard (owner), note (noteNumber), keyNumber (number)
{
    setImagePlacement (juce::RectanglePlacement::centred);
    setInterceptsMouseClicks (false, false);

    // A white key's neighbours are the adjacent white keys, a black key's the white keys either side.
    switch (note % 12)
    {
        case 0:
        case 5:
            leftNeighbour = note - 1;
            rightNeighbour = note + 2;
            break;
        case 2:
        case 7:
        case 9:
            leftNeighbour = note - 2;
            rightNeighbour = note + 2;
            break;
        case 4:
        case 11:
            leftNeighbour = note - 2;
            rightNeighbour = note + 1;
            break;
        default:
            isBlack = true;
            leftNeighbour = note - 1;
            rightNeighbour = note + 1;
            break;
    }

    const auto keyElement = config.getChildWithName (ids::keyElement (keyNumber));
    for (int asset = 0; asset < maxAssets; ++asset)
    {
        const auto assetElement = keyElement.getChildWithName (ids::assetElement (asset));
        // Pictures must be numbered without gaps, as reading stops at the first missing element. A
        // key absent from the layout ends up with no pictures, draws nothing and takes no mouse.
        if (!assetElement.isValid())
            break;
        images[(size_t)asset] = loadGuiImage ("keyboard/" + juce::String (keyNumber) + "_" + juce::String (asset) + ".png");
        assetBounds[(size_t)asset] = {(int)assetElement.getProperty (ids::x, 0), (int)assetElement.getProperty (ids::y, 0),
                                      (int)assetElement.getProperty (ids::width, 0), (int)assetElement.getProperty (ids::height, 0)};
        numAssets = asset + 1;
    }

    setImage (images[0]);
}

bool KeyboardKey::hitMaskContains (juce::Point<int> keyboardPosition) const
{
    if (! hitMask.has_value())
    {
        // Filled in before the picture is checked, so a key without one keeps an empty mask that
        // contains no point.
        hitMask.emplace();

        if (images[0].isValid())
        {
            *hitMask = keyPictureSolidArea (images[0]);
            // Shifts this key's copy from picture to keyboard coordinates, leaving the list stored
            // with the image as it was.
            hitMask->offsetAll (assetBounds[0].getX(), 0);
        }
    }

    return hitMask->containsPoint (keyboardPosition);
}

// With 60 and 62 held, key 60 shows 2 + 1 = 3, key 62 shows 4 + 2 = 6 and key 64 shows 4. The
// largest sum is 7, the last of the eight slots.
int KeyboardKey::getCurrentAsset() const
{
    if (isBlack)
        return blackKeyAsset;

    const auto down = [this] (int n) { return keyboard.isNoteDown (n) ? 1 : 0; };
    if (note == Keyboard::lowestNote)
        return 2 * down (note) + down (rightNeighbour);
    if (note == Keyboard::highestNote)
        return 2 * down (leftNeighbour) + down (note);
    return 4 * down (leftNeighbour) + 2 * down (note) + down (rightNeighbour);
}

// Sizes come from the pictures, as in paint(), so a repaint of this area covers whatever the key
// may draw. The empty starting rectangle adds nothing to the union.
juce::Rectangle<int> KeyboardKey::getDrawnArea() const
{
    juce::Rectangle<int> area;
    for (int asset = 0; asset < numAssets; ++asset)
        area = area.getUnion (
            assetBounds[(size_t)asset].withSize (images[(size_t)asset].getWidth(), images[(size_t)asset].getHeight()));
    return area;
}

juce::Image KeyboardKey::getCurrentImage() const
{
    const auto asset = getCurrentAsset();
    // setBlackKeyAsset() stores its index unchecked, so the range is tested here and in paint().
    return juce::isPositiveAndBelow (asset, maxAssets) ? images[(size_t)asset] : juce::Image();
}

void KeyboardKey::paint (juce::Graphics& g)
{
    const auto asset = getCurrentAsset();
    if (!juce::isPositiveAndBelow (asset, maxAssets))
        return;

    const auto& image = images[(size_t)asset];
    if (!image.isValid() || g.getClipBounds().isEmpty())
        return;

    const auto area = assetBounds[(size_t)asset].withSize (image.getWidth(), image.getHeight());
    LazyPngImage::draw (g, image, area.toFloat(), image.getBounds(), this);
}
} // namespace osmira::components
