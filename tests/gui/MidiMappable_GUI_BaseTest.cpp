/*
 * Connects a slider to a MidiCCManager and checks its MIDI learn overlay: the text, the visibility
 * and the choice of the learn target. The slider and its parameter are linked by name alone. Tests
 * drive the manager, which the slider must follow, or send focus and mouse events to the overlay,
 * which must change the manager. No MIDI input is involved, because learnController stands for a
 * received controller number.
 */
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/gui/Slider.h"
#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "parameters/InternalProcessor.h"

#include <gtest/gtest.h>

using osmira::test::makeMouseEvent;

namespace
{
// Two parameters are needed so that a test can learn or target one that is not the slider's own.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"Cutoff", 1}, "Cutoff", 0.0f, 1.0f, 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"Resonance", 1}, "Resonance", 0.0f, 1.0f, 0.5f));
    return layout;
}

struct MidiLearnTest : public ::testing::Test
{
    MidiLearnTest()
    {
        // The name must equal the parameter ID, because the mapping and the learn target are
        // looked up by it.
        slider.setName ("Cutoff");
        slider.setBounds (0, 0, 60, 60);
        slider.setMidiCCManager (&manager);
    }

    // The order of the members matters. Each is built on the one before it, and the slider, which
    // holds a pointer to the manager, comes last so that it is destroyed first.
    osmira::helpers::InternalProcessor processor;
    juce::AudioProcessorValueTreeState state{processor, nullptr, "PARAMS", makeLayout()};
    // Cutoff is the initial learn parameter, which is why the slider can be the target as soon as
    // learning is enabled.
    halvane::MidiCCManager manager{state, "Cutoff"};
    halvane::gui::Slider slider;
};
} // namespace

TEST_F (MidiLearnTest, ShowsTheMappedControllerOrDashes)
{
    EXPECT_EQ (slider.getOverlayText(), "--");

    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Cutoff");
    manager.learnController (74);
    EXPECT_EQ (slider.getOverlayText(), "74");

    manager.setLearnParameter ("Resonance");
    manager.learnController (71);
    EXPECT_EQ (slider.getOverlayText(), "74"); // another control's mapping

    manager.removeMapping ("Cutoff");
    EXPECT_EQ (slider.getOverlayText(), "--");
}

TEST_F (MidiLearnTest, OverlayCoversTheControlOnlyWhileLearning)
{
    auto& overlay = slider.getOverlay();
    EXPECT_EQ (overlay.getBounds(), slider.getLocalBounds());
    EXPECT_FALSE (overlay.isVisible());

    manager.setLearnEnabled (true);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (slider.isCurrentLearnTarget()); // the manager's learn parameter is this control

    manager.setLearnEnabled (false);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (MidiLearnTest, MouseFocusMakesTheLearnTargetKeyboardFocusDoesNot)
{
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Resonance");
    EXPECT_FALSE (slider.isCurrentLearnTarget());

    // Moving through the controls with the Tab key must not change which parameter the next
    // controller is mapped to.
    slider.getOverlay().focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_FALSE (manager.isLearnParameter ("Cutoff"));

    slider.getOverlay().focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (manager.isLearnParameter ("Cutoff"));
    EXPECT_TRUE (slider.isCurrentLearnTarget());
}

TEST_F (MidiLearnTest, AControlMadeWhileLearningKnowsWhetherItIsTheTarget)
{
    // Learn mode and target are set before the sliders exist, so no later change tells them. They
    // have to read the current state when they receive the manager.
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Resonance");

    // as an editor opened in learn mode builds its controls
    halvane::gui::Slider resonance, cutoff;
    resonance.setName ("Resonance");
    resonance.setMidiCCManager (&manager);
    cutoff.setName ("Cutoff");
    cutoff.setMidiCCManager (&manager);
    EXPECT_TRUE (resonance.isCurrentLearnTarget());
    EXPECT_FALSE (cutoff.isCurrentLearnTarget());
}

TEST_F (MidiLearnTest, DoubleClickRemovesOnlyAnExistingMappingInLearnMode)
{
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Cutoff");
    manager.learnController (74);
    // The mapping outlives learn mode, which lets the first double-click below be tried with a
    // mapping present and learning off.
    manager.setLearnEnabled (false);

    auto& overlay = slider.getOverlay();
    overlay.mouseDoubleClick (makeMouseEvent (overlay, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (manager.getMappedController ("Cutoff"), 74); // not learning

    manager.setLearnEnabled (true);
    overlay.mouseDoubleClick (makeMouseEvent (overlay, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    // The value -1 means that no controller is mapped, and the overlay shows it as dashes.
    EXPECT_EQ (manager.getMappedController ("Cutoff"), -1);
    EXPECT_EQ (slider.getOverlayText(), "--");
}

TEST (MidiMappable_GUI_Base, TextShrinksToFitAndTheLoopAlwaysEnds)
{
    const auto fitted = halvane::gui::MidiMappable_GUI_Base::fitFontHeight ("127", 12.0f, 20.0f);
    EXPECT_LT (fitted, 20.0f);
    // The width is rounded up, so that text drawn in whole pixels still fits.
    EXPECT_LE (std::ceil (juce::Font (fitted).getStringWidthFloat ("127")), 12.0f);

    EXPECT_FLOAT_EQ (halvane::gui::MidiMappable_GUI_Base::fitFontHeight ("127", 100.0f, 20.0f), 20.0f);
    // No height makes the text fit a width of 0, so the shrinking must stop at a lower limit of at
    // least 1.
    EXPECT_GE (halvane::gui::MidiMappable_GUI_Base::fitFontHeight ("127", 0.0f, 20.0f), 1.0f); // no room at all
}
