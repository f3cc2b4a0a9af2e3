/*
 * Tests the slider's default setup and its snapping to a list of time divisions. Snapping can be
 * switched directly or by a sync parameter, and when the parameter turns it on, the current value
 * is snapped and listeners are told within the same call. Holding shift bypasses it, and so does
 * an empty list of divisions.
 */
#include "HV_Shared_Lib/gui/Slider.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBool.h"

#include <gtest/gtest.h>

namespace
{
/** Sets the modifier keys that the slider reads while it snaps, for the scope of a test. */
struct ScopedModifiers
{
    explicit ScopedModifiers (juce::ModifierKeys keys) { juce::ModifierKeys::currentModifiers = keys; }
    // The modifier state is global to the process, so leaving it set would carry shift into later
    // tests.
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = {}; }
};

// Keeps the value seen at each notification, so a test can check both how often listeners were
// called and what they read.
struct SnapRecorder : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    std::vector<double> values;
};

const std::vector<float> divisions{0.25f, 0.5f, 1.0f, 2.0f};

struct TimebaseSlider : public ::testing::Test
{
    TimebaseSlider()
    {
        slider.setRange (0.0, 4.0);
        // The slider receives a pointer to the sync parameter, which is declared before it and
        // therefore destroyed after it.
        slider.setIsTimebaseSlider (true, divisions, &sync);
    }

    halvane::ProcessorParameterBool sync{"Sync", "Sync", false, {}, {}, {}};
    halvane::gui::Slider slider;
};
} // namespace

TEST (Slider, StartsVerticalWithoutTextBoxAndDoesNotJumpToTheClick)
{
    halvane::gui::Slider slider;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
    EXPECT_TRUE (slider.getWantsKeyboardFocus());
    EXPECT_FALSE (slider.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (slider.isModifierActive (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
}

TEST_F (TimebaseSlider, SnapsToTheNearestDivision)
{
    slider.setTimebaseSnapping (true);
    // 0.7 is 0.2 away from 0.5 and 0.3 away from 1.0, so it goes down. 0.75 lies exactly between
    // them and goes up. 5.0 is beyond the last division and lands on it.
    const std::pair<double, double> cases[] = {{0.7, 0.5}, {0.8, 1.0}, {0.1, 0.25}, {5.0, 2.0}, {0.75, 1.0}, {1.4, 1.0}};

    for (auto [attempted, expected] : cases)
        EXPECT_DOUBLE_EQ (slider.snapValue (attempted, juce::Slider::absoluteDrag), expected) << attempted;
}

TEST_F (TimebaseSlider, ShiftPassesTheValueThrough)
{
    slider.setTimebaseSnapping (true);
    const ScopedModifiers shift (juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (slider.snapValue (0.7, juce::Slider::absoluteDrag), 0.7);
}

TEST_F (TimebaseSlider, FollowsTheSyncParameterAndResnapsAtOnce)
{
    // Lies between divisions and is stored while snapping is off, so the later move to 0.5 can
    // only come from the sync change.
    slider.setValue (0.7, juce::dontSendNotification);
    SnapRecorder recorder;
    slider.addListener (&recorder);
    EXPECT_FALSE (slider.isTimebaseSnapping());
    EXPECT_DOUBLE_EQ (slider.snapValue (0.7, juce::Slider::absoluteDrag), 0.7);

    sync.setValueNotifyingHost (1.0f); // on the message thread: delivered at once

    EXPECT_TRUE (slider.isTimebaseSnapping());
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    ASSERT_EQ (recorder.values.size(), 1u); // the listeners heard of it synchronously
    EXPECT_DOUBLE_EQ (recorder.values[0], 0.5);

    // Turning sync off does not bring back the earlier 0.7; the snapped value stays.
    sync.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (slider.isTimebaseSnapping());
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    slider.removeListener (&recorder);
}

// With snapping on but no divisions to choose from, the value must come back unchanged. The wheel
// is off for timebase and ordinary sliders alike.
TEST (Slider, WithoutDivisionsItNeverSnapsAndTheWheelIsOff)
{
    halvane::gui::Slider slider;
    slider.setIsTimebaseSlider (true, {}, nullptr);
    slider.setTimebaseSnapping (true);
    EXPECT_DOUBLE_EQ (slider.snapValue (0.7, juce::Slider::absoluteDrag), 0.7);
    EXPECT_FALSE (slider.isScrollWheelEnabled());

    halvane::gui::Slider plain;
    plain.setIsTimebaseSlider (false, divisions, nullptr);
    EXPECT_FALSE (plain.isScrollWheelEnabled());
}
