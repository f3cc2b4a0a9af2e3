/*
 * Keeps a thumb aligned with the split note's key and lets the user drag it to another one. A drag
 * turns the mouse position into a note and writes it to the parameter through the attachment; the
 * attachment's callback then moves the thumb, so host changes and drags share setSplitNote(). A
 * second listener shows the thumb in one layer mode. Placement depends on the keyboard's geometry,
 * so resized() has to run again whenever the keyboard moves.
 */
#include "components/KeyboardSplit.h"

#include "components/Keyboard.h"
#include "editor/GuiResources.h"
#include "parameters/Parameters.h"

namespace osmira::components
{
namespace
{
constexpr int splitLayerMode = 3;
constexpr int sideMargin = 10; // the strip reaches this far beyond each end of the keyboard
constexpr int thumbOffset = 13;
} // namespace

KeyboardSplit::KeyboardSplit (juce::String id, Parameters& parameters, Keyboard& keyboardToFollow)
    : keyboard (keyboardToFollow), parameterID (std::move (id)), thumb (parameterID + "Image")
{
    thumb.setImage (loadGuiImage ("sliders/keyboard-split-thumb.png"), juce::RectanglePlacement::centred);
    thumb.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (thumb);

    if (auto* parameter = parameters.getParameter (parameterID, 0))
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { setSplitNote ((int)value); }, parameters.getUndoManager());
        // Fetches the stored note now; the thumb has no size yet, and resized() repeats the
        // placement once it has.
        attachment->sendInitialUpdate();
    }

    if (auto* layerMode = parameters.getParameter ("LayerMode", 0))
        layerModeListener.attachToParameter (layerMode,
                                             [this] (float value) { thumb.setVisible ((int)value == splitLayerMode); });
}

KeyboardSplit::~KeyboardSplit()
{
    // Both callbacks capture this object, so they are disconnected before the members they use are
    // destroyed.
    layerModeListener.detach();
    attachment.reset();
}

void KeyboardSplit::setSplitNote (int note)
{
    // The note keeps its value outside the keys while the drawing uses the nearest key: 20 stays
    // 20 but is drawn at key 36.
    splitNote = juce::jlimit (0, 127, note);
    const auto key = juce::jlimit (Keyboard::lowestNote, Keyboard::highestNote, splitNote);
    const auto rectangle = keyboard.getRectangleForKey (key);

    float edge;
    if (splitNote > Keyboard::highestNote)
        edge = rectangle.getRight();
    else if (juce::MidiMessage::isMidiNoteBlack (key) || key - 1 < Keyboard::lowestNote ||
             !juce::MidiMessage::isMidiNoteBlack (key - 1))
        edge = rectangle.getX();
    else
        edge = keyboard.getRectangleForKey (key - 1).getRight(); // the black key to the left

    // The strip begins 10 pixels left of the keyboard, so 10 of the 13 pixels convert the
    // coordinate and the other 3 set the thumb's centre right of the edge.
    thumb.setBounds ((int)edge - thumb.getWidth() / 2 + thumbOffset, 0, thumb.getWidth(), thumb.getHeight());
}

void KeyboardSplit::mouseDown (const juce::MouseEvent& e)
{
    // A hidden marker (layer mode other than Split) cannot be dragged.
    dragging = thumb.isVisible() && thumb.getBounds().contains (e.getPosition());
}

void KeyboardSplit::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;

    const auto x = (int)e.getEventRelativeTo (&keyboard).position.x;
    if ((float)x < keyboard.getRectangleForKey (Keyboard::lowestNote).getX())
        return setNote (Keyboard::lowestNote);
    // One past the last key, 97, stands for a split above the whole keyboard.
    if ((float)x > keyboard.getRectangleForKey (Keyboard::highestNote).getRight())
        return setNote (Keyboard::highestNote + 1);

    int note = -1;
    for (int n = Keyboard::lowestNote; n <= Keyboard::highestNote && note < 0; ++n)
    {
        const auto r = keyboard.getRectangleForKey (n);
        if (r.getX() <= (float)x && (float)x < r.getRight())
            note = n;
    }
    // Reached when x is exactly on the last key's right edge, which belongs to no key; the split
    // stays put.
    if (note < 0)
        return;

    // Where a black key overlaps a white one, the black key wins.
    if (!juce::MidiMessage::isMidiNoteBlack (note))
    {
        // The ascending search meets the lower white key first: where 60 and 61 overlap it returns
        // 60, and the test on the key above changes that to 61.
        const auto below = note - 1;
        const auto above = note + 1;
        if (below >= Keyboard::lowestNote && juce::MidiMessage::isMidiNoteBlack (below) &&
            x < (int)keyboard.getRectangleForKey (below).getRight())
            note = below;
        else if (above <= Keyboard::highestNote && juce::MidiMessage::isMidiNoteBlack (above) &&
                 x >= (int)keyboard.getRectangleForKey (above).getX())
            note = above;
    }

    // Avoids a new gesture for every mouse move within the same key.
    if (note != splitNote)
        setNote (note);
}

void KeyboardSplit::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

// Does not touch the thumb, which moves when the parameter change comes back through the
// attachment.
void KeyboardSplit::setNote (int note)
{
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float)note);
}

void KeyboardSplit::resized()
{
    const auto image = thumb.getImage();
    // The thumb is sized first because the strip takes its height and setSplitNote() needs its
    // width.
    thumb.setSize (image.getWidth(), image.getHeight());
    // The keyboard's position is used directly, so both components must have the same parent. A
    // changed size calls resized() again, and that nested call finds the bounds already right and
    // ends.
    setBounds (keyboard.getX() - sideMargin, keyboard.getY() - thumb.getHeight(),
               juce::jmax (0, keyboard.getWidth() + 2 * sideMargin), juce::jmax (0, thumb.getHeight()));
    setSplitNote (splitNote);
}
} // namespace osmira::components
