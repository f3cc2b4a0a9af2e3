/*
 * Counts the values on which the second oscillator's frequency knob can rest. The count must
 * depend on the keyboard tracking switch of the layer being edited, and not on the low frequency
 * switch.
 */
#include "FrontPanelFixture.h"
#include "PanelTestSteps.h"

namespace osmira::testing
{
namespace
{
class OscillatorTwo : public FrontPanelFixture
{
public:
    // Samples the knob again on each call, so it reports the grid in force at that moment.
    size_t frequencySteps() { return restingValues (panel->osc2.frequency).size(); }
};

TEST_F (OscillatorTwo, TrackingGivesFortyNineStepsAndFreeRunningOneHundredAndEight)
{
    openMainPanel();
    setPlainValue ("Osc2KeyboardTracking", 1, 1.0f);
    EXPECT_EQ (frequencySteps(), 49u);
    setPlainValue ("Osc2KeyboardTracking", 1, 0.0f);
    EXPECT_EQ (frequencySteps(), 108u);
    setPlainValue ("Osc2KeyboardTracking", 1, 1.0f);
    EXPECT_EQ (frequencySteps(), 49u);
}

TEST_F (OscillatorTwo, TheLowFrequencySwitchLeavesTheGrid)
{
    openMainPanel();
    setPlainValue ("Osc2KeyboardTracking", 1, 0.0f);
    setPlainValue ("Osc2LowFreq", 1, 1.0f);
    EXPECT_EQ (frequencySteps(), 108u);
    setPlainValue ("Osc2LowFreq", 1, 0.0f);
    EXPECT_EQ (frequencySteps(), 108u);
}

TEST_F (OscillatorTwo, TheGridFollowsTheLayerBeingEdited)
{
    openMainPanel();
    setPlainValue ("Osc2KeyboardTracking", 1, 0.0f);
    setPlainValue ("Osc2KeyboardTracking", 2, 1.0f);
    EXPECT_EQ (frequencySteps(), 108u) << "layer B's switch does not decide layer A's grid";

    selectLayer (2);
    EXPECT_EQ (frequencySteps(), 49u);
    // Layer A's switch is already 0, so it goes to 1 first to make the return to 0 a real change.
    // A panel still following layer A would end on 108 steps.
    setPlainValue ("Osc2KeyboardTracking", 1, 1.0f);
    setPlainValue ("Osc2KeyboardTracking", 1, 0.0f);
    EXPECT_EQ (frequencySteps(), 49u) << "a change in layer A while B is edited";

    selectLayer (1);
    EXPECT_EQ (frequencySteps(), 108u);
}
} // namespace
} // namespace osmira::testing
