#pragma once

#include "ArtManifest.h"

#include <vector>

namespace osmira::artgen
{
/** The on-screen keyboard's geometry, computed from the manifest's "keyboard" object, and what
    follows from it: one image entry per key and state, and the layout file the editor reads.

    The keys sit side by side like the framework's keyboard of the same key width: white keys of
    "keyWidth", black keys "blackWidth" x keyWidth wide and "blackLength" x height long. A white
    key's image is transparent under its black neighbours (its notch), so a click on a black key
    never lands on the white key below, whose mask comes first in note order. White keys have
    one image per state of themselves and their white neighbours (8, the end keys 4), black keys
    two (up, down). */
class KeyboardLayout
{
public:
    struct Key
    {
        int note = 0;
        int number = 0; // note - lowest + 1
        bool black = false;
        int x = 0, width = 0, height = 0;
        // the parts of the key's own width covered by black keys, in key coordinates
        std::vector<juce::Range<int>> notches;
        int blackLength = 0;
        bool hasLeftNeighbour = true, hasRightNeighbour = true;

        int getAssetCount() const noexcept { return black ? 2 : (hasLeftNeighbour && hasRightNeighbour ? 8 : 4); }
    };

    /** Reads the "keyboard" object: "lowest", "highest", "width", "height", "keyWidth",
        "blackWidth", "blackLength". Throws std::runtime_error when it is incomplete. */
    explicit KeyboardLayout (const juce::var& settings);

    const std::vector<Key>& getKeys() const noexcept { return keys; }

    /** One entry per key image ("keyboard/<key>_<asset>.png"), painted by "keyboard-key". */
    std::vector<ArtEntry> makeEntries() const;

    /** The layout file: Key_<n> elements with Asset_<m> children giving x, y, width, height. */
    juce::String makeConfigXml() const;

    static bool isBlackNote (int note) noexcept;

private:
    std::vector<Key> keys;
};
} // namespace osmira::artgen
