/*
 * Exercises the on-screen keyboard's layout, the picture each key picks from the held notes, and
 * the way mouse points turn into notes. The fixture joins a recording note state to one keyboard.
 * Mouse input enters through updateNoteUnderMouse and comes out as recorded calls, while notes set
 * straight on the state are looked up by the keys in refreshHeldKeys. Two tests delete or replace
 * the factory archive; they must reset the shared image sources before building a keyboard of
 * their own, or art loaded earlier could still be used.
 */
#include "components/Keyboard.h"
#include "FactoryArtFixture.h"
#include "GuiTestSupport.h"

namespace osmira::testing
{
namespace
{
using components::Keyboard;
using components::KeyboardKey;

class PictureKeyboard : public FactoryArtFixture
{
public:
    /** A point well inside the key's own part: the top half of a black key, the front of a white one. */
    juce::Point<float> pointOn (int note) const
    {
        const auto r = keyboard.getRectangleForKey (note);
        // A white key is hit at y = 380 of 413, below the black keys that overlap its upper part;
        // a black key is hit halfway down its own, shorter rectangle.
        return juce::MidiMessage::isMidiNoteBlack (note) ? r.getCentre().withY (r.getHeight() * 0.5f)
                                                         : r.getCentre().withY (380.0f);
    }

    // Calling this again with the same source and no release in between acts as a drag to the new
    // point.
    void press (juce::Point<float> at, int source = 0) { keyboard.updateNoteUnderMouse (at, true, source); }
    void release (int source = 0) { keyboard.updateNoteUnderMouse ({}, false, source); }

    // Must stay declared before the keyboard, which works on this state: members are destroyed in
    // reverse order, so the state outlives it.
    RecordingKeyboardState state;
    Keyboard keyboard{state};
};

TEST_F (PictureKeyboard, HasSixtyOneKeysFromNote36To96EachCoveringTheKeyboard)
{
    ASSERT_EQ (keyboard.getKeys().size(), 61u);
    EXPECT_EQ (keyboard.getWidth(), 2223);
    EXPECT_EQ (keyboard.getHeight(), 413);
    EXPECT_EQ (keyboard.getRangeStart(), 36);
    EXPECT_EQ (keyboard.getRangeEnd(), 96);
    EXPECT_EQ (keyboard.getKeyPressBaseOctave(), 4);
    EXPECT_FALSE (keyboard.isOpaque());

    for (int i = 0; i < 61; ++i)
    {
        const auto& key = *keyboard.getKeys()[(size_t)i];
        SCOPED_TRACE (key.getNote());
        EXPECT_EQ (key.getNote(), 36 + i);
        // Keys are numbered from 1, so note 36 is key 1 and note 96 is key 61. The picture names
        // use this number, not the note.
        EXPECT_EQ (key.getKeyNumber(), i + 1);
        EXPECT_EQ (key.getParentComponent(), &keyboard);
        EXPECT_EQ (key.getBounds(), keyboard.getLocalBounds());
        // One picture per combination of held states: a black key shows just its own (2), a white
        // key at either end its own and one neighbour's (2 x 2 = 4), and the other white keys
        // their own and both neighbours' (2 x 2 x 2 = 8).
        const auto expectedAssets = key.isBlackKey() ? 2 : (key.getNote() == 36 || key.getNote() == 96 ? 4 : 8);
        EXPECT_EQ (key.getNumAssets(), expectedAssets);
    }
}

TEST_F (PictureKeyboard, NeighboursAreTheAdjacentWhiteKeys)
{
    struct Case
    {
        int note, left, right;
        bool black;
    };
    // Black notes are skipped when looking for a neighbour: 62 has 60 and 64, not 61 and 63. Where
    // two white keys touch, the step is a semitone, as in 64 to 65 and 59 to 60.
    for (const auto& c : {Case{60, 59, 62, false}, Case{62, 60, 64, false}, Case{64, 62, 65, false}, Case{65, 64, 67, false},
                          Case{71, 69, 72, false}, Case{61, 60, 62, true}, Case{70, 69, 71, true}})
    {
        SCOPED_TRACE (c.note);
        const auto* key = keyboard.getKey (c.note);
        EXPECT_EQ (key->getLeftNeighbour(), c.left);
        EXPECT_EQ (key->getRightNeighbour(), c.right);
        EXPECT_EQ (key->isBlackKey(), c.black);
    }
}

TEST_F (PictureKeyboard, AKeyShowsTheImageOfItsOwnAndItsNeighboursState)
{
    struct Case
    {
        int note;
        std::vector<int> held;
        int asset;
    };
    // The asset number is read as bits in the order left, own, right. For note 62, holding 60 and
    // 62 gives 4 + 2 = 6, and adding 64 gives 7. An end key drops the bit of the neighbour it
    // lacks, so 96 with 95 held is 2 + 1 = 3. Held black notes leave a white key's number alone.
    for (const auto& c : {Case{62, {}, 0}, Case{62, {62}, 2}, Case{62, {60, 62}, 6}, Case{62, {60, 62, 64}, 7},
                          Case{62, {61, 63}, 0}, Case{36, {36}, 2}, Case{36, {38}, 1}, Case{96, {96}, 1}, Case{96, {95, 96}, 3},
                          Case{61, {61}, 1}, Case{61, {60, 62}, 0}})
    {
        SCOPED_TRACE (c.note);
        for (auto note : c.held)
            state.noteOn (2, note, 1.0f); // any channel shows
        keyboard.refreshHeldKeys();
        EXPECT_EQ (keyboard.getKey (c.note)->getCurrentAsset(), c.asset);
        // Let the notes go again, since the state is shared by the cases and a note left on would
        // change the next expected number.
        for (auto note : c.held)
            state.noteOff (2, note, 1.0f);
        keyboard.refreshHeldKeys();
    }
}

TEST_F (PictureKeyboard, APressedWhiteKeyDrawsAsset2AndWithItsLeftNeighbourDownAsset6)
{
    // Compares a snapshot of the whole keyboard with the picture file of one key, so it tests what
    // is really painted and not just the chosen asset number.
    const auto drawnMatches = [this] (int note, int asset)
    {
        const auto* key = keyboard.getKey (note);
        const auto expected =
            loadGuiImage ("keyboard/" + juce::String (key->getKeyNumber()) + "_" + juce::String (asset) + ".png");
        // The key's bounds span the whole keyboard, so the corner of its drawn area is what maps
        // picture pixels to snapshot pixels.
        const auto origin = key->getDrawnArea().getPosition();
        const auto drawn = keyboard.createComponentSnapshot (keyboard.getLocalBounds(), true, 1.0f);
        int compared = 0, differing = 0;
        // Every second row is enough. Pixels that are not fully opaque are left out because what
        // lies beneath shows through them.
        for (int y = 0; y < expected.getHeight(); y += 2)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (expected.getPixelAt (x, y).getAlpha() == 255)
                {
                    ++compared;
                    const auto a = expected.getPixelAt (x, y);
                    const auto b = drawn.getPixelAt (origin.x + x, origin.y + y);
                    // The red and green differences are added and may reach 4, which absorbs
                    // rounding: 2 + 2 still matches, 2 + 3 counts as different.
                    differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) > 4 ? 1 : 0;
                }
        // The minimum count keeps an empty picture from passing as a match with nothing compared.
        return compared > 1000 && differing == 0;
    };

    press (pointOn (62));
    keyboard.refreshHeldKeys();
    EXPECT_TRUE (drawnMatches (62, 2));
    // A control: if the comparison accepted the wrong picture too, the checks around it would
    // prove nothing.
    EXPECT_FALSE (drawnMatches (62, 6)) << "the two images differ";

    // The mouse still holds 62, so the left neighbour's bit joins the key's own: 4 + 2 = 6.
    state.noteOn (1, 60, 1.0f);
    keyboard.refreshHeldKeys();
    EXPECT_TRUE (drawnMatches (62, 6));
}

TEST_F (PictureKeyboard, AClickInABlackKeysAreaPlaysTheBlackKeyAndBelowItTheWhiteKey)
{
    const auto blackLength = keyboard.getBlackNoteLength();
    for (int note = 36; note <= 96; ++note)
    {
        SCOPED_TRACE (note);
        const auto r = keyboard.getRectangleForKey (note);
        std::vector<juce::Point<float>> points{pointOn (note)};
        // Black keys are also tried near two opposite corners, 2 pixels in from the sides and 3
        // above the lower end, where a mask that is too small would let the white key through.
        if (juce::MidiMessage::isMidiNoteBlack (note))
            for (const auto& p :
                 {juce::Point<float> (r.getX() + 2.0f, 10.0f), juce::Point<float> (r.getRight() - 2.0f, blackLength - 3.0f)})
                points.push_back (p);

        for (const auto& p : points)
        {
            // Start from an empty record so that calls 0 and 1 belong to this click.
            state.calls.clear();
            press (p);
            release();
            ASSERT_EQ (state.calls.size(), 2u) << p.toString();
            EXPECT_EQ (state.calls[0].note, note) << p.toString();
            EXPECT_TRUE (state.calls[0].on);
            EXPECT_FALSE (state.calls[1].on);
        }
    }
}

TEST_F (PictureKeyboard, EveryPointOfTheKeysAreaPlaysSomeKey)
{
    const auto right = (int)keyboard.getRectangleForKey (96).getRight();
    // The rows crowd around the lower end of the black keys, where a gap between the masks of
    // black and white keys would give -1.
    for (const auto y : {0, 100, (int)keyboard.getBlackNoteLength() - 1, (int)keyboard.getBlackNoteLength(),
                         (int)keyboard.getBlackNoteLength() + 1, (int)keyboard.getBlackNoteLength() + 2, 300, 405})
        for (int x = 0; x < right - 1; x += 3)
            ASSERT_NE (keyboard.getNoteAt ({x, y}), -1) << x << ", " << y;
}

TEST_F (PictureKeyboard, MousePlaysAtFullVelocityWhereverTheKeyIsHit)
{
    // Heights near the top, middle and bottom must give the same velocity, so the position within
    // the key has no influence.
    for (const auto y : {2.0f, 200.0f, 400.0f})
    {
        state.calls.clear();
        press ({keyboard.getRectangleForKey (62).getCentreX(), y});
        release();
        ASSERT_EQ (state.calls.size(), 2u);
        EXPECT_EQ (state.calls[0].velocity, 1.0f);
        EXPECT_EQ (state.calls[1].velocity, 1.0f);
        EXPECT_EQ (state.calls[0].channel, 1);
    }
}

TEST_F (PictureKeyboard, TwoMouseSourcesOnOneNotePlayItOnceUntilTheLastLetsGo)
{
    // The second source adds no note-on, and the first release sends no note-off because source 1
    // still holds the key.
    press (pointOn (64), 0);
    press (pointOn (64), 1);
    EXPECT_EQ (state.count (true, 64), 1);
    release (0);
    EXPECT_EQ (state.count (false, 64), 0);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    release (1);
    EXPECT_EQ (state.count (false, 64), 1);
    EXPECT_FALSE (state.isNoteOn (1, 64));
}

TEST_F (PictureKeyboard, DraggingAcrossKeysReleasesEachNoteBeforeTheNext)
{
    press (pointOn (60));
    // Staying on the same note must not retrigger it; this press adds nothing to the expected
    // sequence.
    press (pointOn (60));
    press (pointOn (61));
    // A point left of the keys with the button still down ends note 61 without starting another.
    press ({-50.0f, 380.0f});
    press (pointOn (62));
    release();

    std::vector<std::pair<bool, int>> sequence;
    for (const auto& call : state.calls)
        sequence.emplace_back (call.on, call.note);
    const std::vector<std::pair<bool, int>> expected{{true, 60}, {false, 60}, {true, 61}, {false, 61}, {true, 62}, {false, 62}};
    EXPECT_EQ (sequence, expected);
}

TEST_F (PictureKeyboard, MouseEventsReachTheKeysThroughTheKeyboard)
{
    const auto at = pointOn (72);
    keyboard.mouseDown (test::makeMouseEvent (keyboard, at));
    EXPECT_TRUE (state.isNoteOn (1, 72));
    keyboard.mouseUp (test::makeMouseEvent (keyboard, at));
    EXPECT_FALSE (state.isNoteOn (1, 72));
    // Each key covers the whole keyboard, so a key that took clicks itself would swallow those
    // meant for the others. The flag starts as true so that a call leaving it untouched fails.
    for (const auto& key : keyboard.getKeys())
    {
        bool self = true, children = true;
        key->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
}

TEST_F (PictureKeyboard, WithoutArtTheKeysDrawNothingAndTakeNoClicks)
{
    // The fixture's keyboard was built with the art in place, so the shared sources are dropped
    // around the deletion and the new keyboard has to look for the archive again.
    GuiResources::resetSharedSources();
    getDataFolders().getFactoryFolder().getChildFile ("data.cpt5").deleteFile();
    GuiResources::resetSharedSources();
    Keyboard bare (state);
    EXPECT_EQ (bare.getKeys().size(), 61u);
    EXPECT_EQ (bare.getNoteAt ({100, 380}), -1);
    bare.updateNoteUnderMouse ({100.0f, 380.0f}, true, 0);
    EXPECT_TRUE (state.calls.empty());
    EXPECT_NO_THROW (bare.createComponentSnapshot (bare.getLocalBounds()));
}
TEST_F (PictureKeyboard, AKeyWithMoreImagesThanItsEightSlotsKeepsTheFirstEight)
{
    halvane::hvl::CPTArchiveBuilder builder;
    const auto folder = builder.addDirectory ("keyboard");
    juce::XmlElement root ("keyboard");
    // Only key 1, which is note 36, gets an entry; the other keys end up with no assets.
    auto* key = root.createNewChildElement ("Key_1");
    juce::Image image (juce::Image::ARGB, 10, 20, true);
    // Solid white makes each pixel of the 10 x 20 picture opaque, so a hit depends on the
    // picture's position alone.
    image.clear (image.getBounds(), juce::Colours::white);
    for (int asset = 0; asset < 12; ++asset)
    {
        auto* element = key->createNewChildElement ("Asset_" + juce::String (asset));
        element->setAttribute ("x", 5);
        element->setAttribute ("width", 10);
        element->setAttribute ("height", 20);
        builder.addFile ("keyboard/1_" + std::to_string (asset) + ".png", pngBytes (image), folder);
    }
    const auto text = root.toString();
    // The byte range leaves out the terminating zero. Both pointers refer to the same named
    // string, which must stay alive and unchanged here.
    builder.addFile ("keyboard/config.xml", { text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8() }, folder);
    const auto bytes = builder.build();
    getDataFolders().getFactoryFolder().getChildFile ("data.cpt5").replaceWithData (bytes.data(), bytes.size());
    GuiResources::resetSharedSources();

    Keyboard small (state);
    EXPECT_EQ (small.getKey (36)->getNumAssets(), KeyboardKey::maxAssets);
    EXPECT_EQ (small.getKey (37)->getNumAssets(), 0);
    // The picture covers x from 5 to 14, so 7 hits and 2 misses. With an unshifted mask, 2 would
    // hit as well.
    EXPECT_EQ (small.getNoteAt ({ 7, 10 }), 36) << "the mask is shifted by the image's x";
    EXPECT_EQ (small.getNoteAt ({ 2, 10 }), -1);
    EXPECT_NO_THROW (small.createComponentSnapshot (small.getLocalBounds()));
}
} // namespace
} // namespace osmira::testing
