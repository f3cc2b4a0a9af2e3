/*
 * Checks the marker above the keyboard that shows and sets the split note. The note parameter is
 * the shared state: setting it moves the thumb, and dragging the thumb writes it back. Notes run
 * from 36 to 97, where 97 stands for the right edge of key 96. Keyboard and marker are siblings in
 * one panel, so the helpers convert between panel, marker and keyboard coordinates. The marker can
 * be dragged only in layer mode 3, which the drag tests set first.
 */
#include "components/KeyboardSplit.h"
#include "FactoryArtFixture.h"
#include "GuiTestSupport.h"
#include "components/Keyboard.h"

namespace osmira::testing
{
namespace
{
using components::Keyboard;
using components::KeyboardSplit;

class SplitMarker : public FactoryArtFixture
{
public:
    SplitMarker()
    {
        panel.setSize (2600, 1110);
        panel.addAndMakeVisible (keyboard);
        panel.addAndMakeVisible (split);
        keyboard.setTopLeftPosition (352, 698);
        // Has to follow the positioning of the keyboard, because the marker takes its own bounds
        // from it.
        split.resized();
    }

    /** Drags the thumb from where it is to panel x `toX`. */
    void dragThumbTo (float toX)
    {
        // The thumb's bounds are relative to the marker, while toX is relative to the panel, so
        // the marker's x is subtracted from toX below.
        const auto from = split.getThumb().getBounds().getCentre().toFloat();
        split.mouseDown (test::makeMouseEvent (split, from));
        split.mouseDrag (
            test::makeMouseEvent (split, {toX - (float)split.getX(), from.y}, juce::ModifierKeys::leftButtonModifier, 1, true));
        split.mouseUp (test::makeMouseEvent (split, {toX - (float)split.getX(), from.y}));
    }

    // Gives a key's edge in panel coordinates, ready for dragThumbTo.
    float keyboardX (int note, bool rightEdge = false) const
    {
        const auto r = keyboard.getRectangleForKey (note);
        return (float)keyboard.getX() + (rightEdge ? r.getRight() : r.getX());
    }

    // Order matters: the keyboard refers to the state and the split to the keyboard, so they are
    // built in this order and destroyed in reverse.
    juce::Component panel;
    halvane::MidiKeyboardState state;
    Keyboard keyboard{state};
    KeyboardSplit split{"KeyboardSplitNote", parameters(), keyboard};
};

TEST_F (SplitMarker, SitsInAStripAboveTheKeyboard)
{
    const auto& thumb = split.getThumb();
    EXPECT_EQ (thumb.getName(), "KeyboardSplitNoteImage");
    ASSERT_GT (thumb.getHeight(), 0) << "the thumb's art is in the archive";
    // The strip reaches 10 pixels past the keyboard on both sides, from 352 - 10 = 342 and 2223 +
    // 20 wide, and its lower edge touches the keyboard's top at 698.
    EXPECT_EQ (split.getBounds(), juce::Rectangle<int> (342, 698 - thumb.getHeight(), 2223 + 20, thumb.getHeight()));
    EXPECT_EQ (split.getSplitNote(), 60);
}

TEST_F (SplitMarker, ShowsOnlyInSplitLayerMode)
{
    // Mode 3 is entered from 2 and from 4, and left for 4 and for 0, so both showing and hiding
    // are seen twice.
    for (const auto mode : {0, 1, 2, 3, 4, 3, 0})
    {
        setPlainValue ("LayerMode", 0, (float)mode);
        EXPECT_EQ (split.getThumb().isVisible(), mode == 3) << mode;
    }
}

TEST_F (SplitMarker, FollowsTheSplitNoteToItsKeysLeftEdge)
{
    setPlainValue ("LayerMode", 0, 3.0f);
    const auto& thumb = split.getThumb();
    // the thumb's pointer tip, in keyboard coordinates
    const auto tipColumn = [&]
    {
        const auto image = thumb.getImage();
        const auto bottom = image.getHeight() - 2;
        int sum = 0, count = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, bottom).getAlpha() > 128)
            {
                sum += x;
                ++count;
            }
        // Averages the solid pixels in the second row from the bottom to find the tip. If there
        // are none, -1000 puts the edge far off, so the comparison fails clearly.
        return count > 0 ? (int)std::lround ((double)sum / count) : -1000;
    }();
    const auto thumbEdge = [&] { return thumb.getX() + tipColumn + split.getX() - keyboard.getX(); };
    struct Case
    {
        int note;
        int keyForEdge;
        bool rightEdge;
    };
    // C: its own left edge; D (left of it a black key): the black key's right edge; C#: its own left edge; 97: right of key 96
    for (const auto& c : {Case{60, 60, false}, Case{62, 61, true}, Case{61, 61, false}, Case{65, 65, false}, Case{36, 36, false},
                          Case{97, 96, true}})
    {
        setPlainValue ("KeyboardSplitNote", 0, (float)c.note);
        EXPECT_EQ (split.getSplitNote(), c.note);
        const auto r = keyboard.getRectangleForKey (c.keyForEdge);
        // One pixel of tolerance covers the rounding of the tip and of the key edges.
        EXPECT_NEAR (thumbEdge(), (int)(c.rightEdge ? r.getRight() : r.getX()), 1) << c.note;
    }
}

TEST_F (SplitMarker, DraggingPastEitherEndSets97Or36AndOverAKeySetsThatKey)
{
    setPlainValue ("LayerMode", 0, 3.0f);
    struct Case
    {
        float x;
        int note;
    };
    // The centre of a black key also lies over the white keys' area, so this case needs the black
    // key to win the hit.
    const auto blackCentre = keyboard.getRectangleForKey (66).getCentreX() + (float)keyboard.getX();
    for (const auto& c : {Case{keyboardX (96, true) + 200.0f, 97}, Case{keyboardX (36) - 40.0f, 36}, Case{blackCentre, 66},
                          Case{keyboardX (64) + 30.0f, 64}, Case{5000.0f, 97}})
    {
        // Dragging to 5000 goes beyond the 2600 wide panel and must still stop at 97. The 30
        // pixels into key 64 are about half a white key, well away from its edges.
        dragThumbTo (c.x);
        EXPECT_EQ ((int)plainValue ("KeyboardSplitNote", 0), c.note) << c.x;
        EXPECT_EQ (split.getSplitNote(), c.note);
    }
    // 97 lies inside the parameter's range and the thumb sits at the right edge of key 96
    const auto* parameter = parameters().getParameter ("KeyboardSplitNote");
    EXPECT_LE (97.0f, parameter->getNormalisableRange().end);
}

TEST_F (SplitMarker, AHiddenMarkerCannotBeDragged)
{
    setPlainValue ("LayerMode", 0, 2.0f);
    setPlainValue ("KeyboardSplitNote", 0, 60.0f);
    // This drag would set 97 if it were accepted, so an unchanged 60 shows that it was ignored.
    dragThumbTo (keyboardX (96, true) + 100.0f);
    EXPECT_EQ ((int)plainValue ("KeyboardSplitNote", 0), 60);
}

TEST_F (SplitMarker, ADragIsOneUndoableGesture)
{
    setPlainValue ("LayerMode", 0, 3.0f);
    // Counts begin and end calls on the parameter. Press, move and release must share one pair,
    // since a host can then treat the drag as a single change.
    test::GestureCounter gestures (*parameters().getParameter ("KeyboardSplitNote"));
    // Key 72 is a C with no black key on its left, so 5 pixels in is already clear of its
    // neighbours.
    dragThumbTo (keyboardX (72) + 5.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ ((int)plainValue ("KeyboardSplitNote", 0), 72);
}
} // namespace
} // namespace osmira::testing
