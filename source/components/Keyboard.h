#pragma once

#include "HV_Shared_Lib/gui/MidiKeyboardComponent.h"
#include "components/KeyboardKey.h"
#include "helpers/GlobalPosition.h"

#include <memory>
#include <vector>

namespace osmira::components
{
/** The picture keyboard of the front panel: 61 keys (notes 36 to 96) drawn from pre-rendered images
    laid out by "keyboard/config.xml", played by the mouse at full velocity into the processor's
    keyboard state and by the computer keyboard from octave 4. A key takes the mouse where its up
    image is opaque, the first key in note order first, so white keys leave their notches to the
    black keys. Message thread. */
class Keyboard : public halvane::gui::MidiKeyboardComponent, public helpers::GlobalPosition<Keyboard>
{
public:
    static constexpr int lowestNote = 36;
    static constexpr int highestNote = 96;
    static constexpr int numKeys = highestNote - lowestNote + 1;

    explicit Keyboard (halvane::MidiKeyboardState& state);
    ~Keyboard() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void colourChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool refreshHeldKeys() override;

    /** Follows one mouse source (0..31) to `position`, in keyboard coordinates: plays the key under
        it while it is down and releases the note it held when it moves off or goes up; a note held
        by several sources sounds once and ends with the last of them. */
    void updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex) override;

    /** The note whose key takes the mouse at this keyboard position, or -1. */
    int getNoteAt (juce::Point<int> position) const;

    /** True when the note is on in the keyboard state, on any channel. */
    bool isNoteDown (int note) const noexcept;

    KeyboardKey* getKey (int note) const noexcept;
    const std::vector<std::unique_ptr<KeyboardKey>>& getKeys() const noexcept { return keys; }

private:
    std::vector<std::unique_ptr<KeyboardKey>> keys;

    JUCE_DECLARE_NON_COPYABLE (Keyboard)
};
} // namespace osmira::components
