#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include <array>

namespace osmira::components
{
class Keyboard;

/** One key of the picture keyboard: draws the pre-rendered image of its state and knows where it
    takes the mouse. A white key's image depends on itself and its two white neighbours
    (4 x left down + 2 x own down + right down; the end keys only have the neighbour inside the
    range), a black key's on itself. The key covers the whole keyboard and draws its image at the
    image's own place; it takes no mouse clicks itself: the keyboard asks its mask. Message thread. */
class KeyboardKey : public juce::ImageComponent
{
public:
    static constexpr int maxAssets = 8;

    /** Reads the images of key `keyNumber` (`Key_` + number in `config`); elements beyond the
        eight image slots are ignored. */
    KeyboardKey (Keyboard& keyboard, int note, int keyNumber, const juce::ValueTree& config);

    void paint (juce::Graphics& g) override;

    /** The image the key shows for the current note states. */
    int getCurrentAsset() const;

    /** The picture of that image (a null image when the key has none). */
    juce::Image getCurrentImage() const;

    /** True when the keyboard position lies on the key's own area (its up image's opaque pixels). */
    /** Whether the opaque area of the key's resting picture holds the point; the area is found at the
        first question, so a keyboard nobody touches never decodes its pictures for it. */
    bool hitMaskContains (juce::Point<int> keyboardPosition) const;

    /** The area the key draws on, in keyboard coordinates (all its images together). */
    juce::Rectangle<int> getDrawnArea() const;

    void setBlackKeyAsset (int asset) noexcept { blackKeyAsset = asset; }
    int getNote() const noexcept { return note; }
    int getKeyNumber() const noexcept { return keyNumber; }
    int getLeftNeighbour() const noexcept { return leftNeighbour; }
    int getRightNeighbour() const noexcept { return rightNeighbour; }
    bool isBlackKey() const noexcept { return isBlack; }
    int getNumAssets() const noexcept { return numAssets; }

private:
    Keyboard& keyboard;
    mutable std::optional<juce::RectangleList<int>> hitMask;
    std::array<juce::Image, maxAssets> images;
    std::array<juce::Rectangle<int>, maxAssets> assetBounds;
    int note = 0;
    int keyNumber = 0;
    int leftNeighbour = 0;
    int rightNeighbour = 0;
    int blackKeyAsset = 0;
    bool isBlack = false;
    int numAssets = 0;

    JUCE_DECLARE_NON_COPYABLE (KeyboardKey)
};
} // namespace osmira::components
