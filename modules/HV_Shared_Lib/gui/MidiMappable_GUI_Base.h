#pragma once

#include "HV_Shared_Lib/midi/MidiCCManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** MIDI-learn behaviour for any control. While the controller manager learns, a transparent overlay
    covers the control: a click makes the control the learn target, a double click removes its
    mapping, and paintOverlay draws the mapped controller number (or "--"). The control's component
    name (its parameter id) is the key of its mapping. Message thread only. */
class MidiMappable_GUI_Base : public juce::ComponentListener, public MidiCCManager::Listener
{
public:
    /** Covers the control while learning; focusing it by a click selects the control for learning. */
    class Overlay : public juce::Component
    {
    public:
        explicit Overlay (MidiMappable_GUI_Base& owner);
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

    private:
        MidiMappable_GUI_Base& base;
    };

    explicit MidiMappable_GUI_Base (juce::Component& owner);
    ~MidiMappable_GUI_Base() override;

    /** Starts following `manager` (not owned; it must outlive this or be left by the destructor). */
    virtual void setMidiCCManager (MidiCCManager* manager);
    virtual void removeMapping();

    /** Draws the learn box with the controller number over `area`; the text shrinks until it fits. */
    virtual void paintOverlay (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight);

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void midiLearnModeChanged (bool learning) override;
    void midiLearnParameterChanged (juce::String parameterId) override;
    void midiCCChanged (juce::String parameterId, int cc) override;
    void midiCCAssigned (juce::String parameterId, int cc) override;
    void midiCCRemoved (juce::String parameterId) override;

    /** The learn box in these colours: `boxColour` at the overlay's alpha, the number in `textColour`. */
    void paintOverlayBox (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight, juce::Colour boxColour,
                          juce::Colour textColour) const;

    /** The text paintOverlay draws: "--" without a mapping, else the controller number. */
    juce::String getOverlayText() const;

    /** The font height paintOverlay settles on for a text in an area of this width. */
    static float fitFontHeight (const juce::String& text, float areaWidth, float fontHeight);

    int getMappedCC() const noexcept { return ccNumber; }
    float getOverlayAlpha() const noexcept { return overlayAlpha; }
    bool isCurrentLearnTarget() const noexcept { return isLearnTarget; }
    Overlay& getOverlay() noexcept { return overlay; }

protected:
    bool isLearning() const noexcept { return midiCCManager != nullptr && midiCCManager->isLearning(); }

    int ccNumber = -1;
    juce::Component* owner;
    MidiCCManager* midiCCManager = nullptr;
    Overlay overlay;
    bool isLearnTarget = false;
    float overlayAlpha = 0.5f;
};
} // namespace halvane::gui
