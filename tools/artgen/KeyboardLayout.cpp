/*
 * Computes pixel rectangles for a range of piano keys, then derives image entries and a layout
 * file from them. The constructor does all the geometry in two passes: the first places the keys
 * in note order, the second cuts the notches, which needs every key's final position. The two
 * output methods only read the finished list and use the same key and asset numbers, so an image
 * and its layout element match.
 */
#include "KeyboardLayout.h"

#include <cmath>
#include <stdexcept>

namespace osmira::artgen
{
namespace
{
// Zero is refused along with negative numbers and other types, so the lowest note is at least 1.
double readNumber (const juce::var& settings, const char* key)
{
    const auto& value = settings[key];
    if (!(value.isInt() || value.isInt64() || value.isDouble()) || static_cast<double> (value) <= 0.0)
        throw std::runtime_error (
            juce::String ("keyboard: \"" + juce::String (key) + "\" must be a positive number").toStdString());
    return static_cast<double> (value);
}

/** Start of a key in white-key widths from the C of its octave, as the framework places keys. */
double getKeyStart (int note, double blackWidth)
{
    // With a black width of 0.7, note 61 is in octave 5 at position 1 and starts at 35 + 1 - 0.42
    // = 35.58 white-key widths.
    const double positions[12] = {0.0, 1.0 - blackWidth * 0.6, 1.0, 2.0 - blackWidth * 0.4, 2.0, 3.0, 4.0 - blackWidth * 0.7,
                                  4.0, 5.0 - blackWidth * 0.5, 5.0, 6.0 - blackWidth * 0.3, 6.0};
    return (note / 12) * 7.0 + positions[note % 12];
}
} // namespace

bool KeyboardLayout::isBlackNote (int note) noexcept
{
    const auto n = note % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

KeyboardLayout::KeyboardLayout (const juce::var& settings)
{
    const auto lowest = static_cast<int> (readNumber (settings, "lowest"));
    const auto highest = static_cast<int> (readNumber (settings, "highest"));
    const auto height = static_cast<int> (readNumber (settings, "height"));
    const auto keyWidth = readNumber (settings, "keyWidth");
    const auto blackWidth = readNumber (settings, "blackWidth");
    const auto blackLength = static_cast<int> (std::lround (readNumber (settings, "blackLength") * height));
    // White end keys mean that every black key has a white key on both sides.
    if (highest < lowest || isBlackNote (lowest) || isBlackNote (highest))
        throw std::runtime_error ("keyboard: the range must start and end on white keys");

    // whole pixels: each edge rounded once, so neighbouring keys share it without gap or overlap
    const auto origin = getKeyStart (lowest, blackWidth) * keyWidth;
    // With a key width of 16.5 from note 60, the white edges 0, 16.5, 33 and 49.5 round to 0, 17,
    // 33 and 50, giving widths of 17, 16 and 17.
    auto edge = [&] (double position) { return static_cast<int> (std::lround (position * keyWidth - origin)); };

    for (int note = lowest; note <= highest; ++note)
    {
        Key key;
        key.note = note;
        key.number = note - lowest + 1;
        key.black = isBlackNote (note);
        const auto start = getKeyStart (note, blackWidth);
        key.x = edge (start);
        // The width is the difference of two rounded edges, not a rounded width, which would let
        // errors add up along the keyboard.
        key.width = edge (start + (key.black ? blackWidth : 1.0)) - key.x;
        key.height = key.black ? blackLength : height;
        key.blackLength = blackLength;
        key.hasLeftNeighbour = note != lowest;
        key.hasRightNeighbour = note != highest;
        keys.push_back (key);
    }

    // notch every white key where a black key overlaps it
    for (auto& white : keys)
    {
        if (white.black)
            continue;
        for (const auto& black : keys)
        {
            if (!black.black)
                continue;
            const auto overlap = juce::Range<int> (white.x, white.x + white.width)
                                     .getIntersectionWith (juce::Range<int> (black.x, black.x + black.width));
            // Stored relative to the key's left edge. With key width 20 and black width 0.6 from
            // note 60, note 61 covers 13 to 25, so note 60 gets the notch 13 to 20 and note 62
            // gets 0 to 5.
            if (!overlap.isEmpty())
                white.notches.push_back (overlap - white.x);
        }
    }
}

std::vector<ArtEntry> KeyboardLayout::makeEntries() const
{
    std::vector<ArtEntry> entries;
    for (const auto& key : keys)
    {
        for (int asset = 0; asset < key.getAssetCount(); ++asset)
        {
            ArtEntry entry;
            entry.name = "keyboard/" + juce::String (key.number) + "_" + juce::String (asset) + ".png";
            entry.frameWidth = key.width;
            entry.frameHeight = key.height;
            entry.painter = "keyboard-key";

            // the asset number's bits: black keys up/down; white keys left, own, right neighbour down
            auto* options = new juce::DynamicObject();
            options->setProperty ("black", key.black);
            // For a white key with both neighbours, 4 means left, 2 own and 1 right, so asset 6 is
            // left and own down. The first key has no left bit and keeps 2 for own; the last has
            // no right bit, so own moves to 1.
            const auto ownDown = key.black ? asset == 1
                                           : (key.hasLeftNeighbour && key.hasRightNeighbour ? (asset & 2) != 0
                                              : key.hasRightNeighbour                       ? (asset & 2) != 0
                                                                                            : (asset & 1) != 0);
            options->setProperty ("down", ownDown);
            if (!key.black)
            {
                // On the last key the left neighbour moves down to bit 2, as there is no right
                // neighbour to take bit 1.
                const auto leftDown = key.hasLeftNeighbour && (key.hasRightNeighbour ? (asset & 4) != 0 : (asset & 2) != 0);
                const auto rightDown = key.hasRightNeighbour && (asset & 1) != 0;
                options->setProperty ("leftDown", leftDown);
                options->setProperty ("rightDown", rightDown);
                juce::Array<juce::var> notches;
                for (const auto& notch : key.notches)
                    notches.add (juce::Array<juce::var>{notch.getStart(), notch.getEnd()});
                options->setProperty ("notches", notches);
                options->setProperty ("blackLength", key.blackLength);
            }
            // The var takes shared ownership of the options object created above.
            entry.options = juce::var (options);
            entries.push_back (entry);
        }
    }
    return entries;
}

juce::String KeyboardLayout::makeConfigXml() const
{
    juce::XmlElement root ("keyboard");
    for (const auto& key : keys)
    {
        auto* element = root.createNewChildElement ("Key_" + juce::String (key.number));
        for (int asset = 0; asset < key.getAssetCount(); ++asset)
        {
            // The assets of one key differ only in their picture, so they share one rectangle.
            auto* assetElement = element->createNewChildElement ("Asset_" + juce::String (asset));
            assetElement->setAttribute ("x", key.x);
            assetElement->setAttribute ("y", 0);
            assetElement->setAttribute ("width", key.width);
            assetElement->setAttribute ("height", key.height);
        }
    }
    return root.toString();
}
} // namespace osmira::artgen
