/*
 * Checks the LFO section: which of its two views is shown, what lights the view switch's LED, and
 * how sync turns the rate knobs from continuous to stepped. The view comes from a stored setting,
 * while the LED and the steps come from parameters of a layer. restingValues() returns the
 * positions a knob can settle on as integers, with 1000000 for full travel.
 */
#include "FrontPanelFixture.h"
#include "PanelTestSteps.h"
#include "processor/InstanceSettings.h"

namespace osmira::testing
{
namespace
{
using LfoSection = FrontPanelFixture;

TEST_F (LfoSection, SampleAndHoldViewTakesTheWaveSwitchesPlace)
{
    auto& lfo = openMainPanel().lfo;
    EXPECT_FALSE (lfo.sampleAndHold.isVisible());
    EXPECT_TRUE (lfo.triangle.isVisible());

    setSetting (InstanceSettings::lfoSampleAndHoldVisible, true);
    EXPECT_TRUE (lfo.sampleAndHoldBackground.isVisible());
    EXPECT_TRUE (lfo.sampleAndHold.isVisible());
    EXPECT_TRUE (lfo.sampleAndHoldRate.isVisible());
    // The prefix shows that the hidden view's controls were bound to the edited layer, A.
    EXPECT_EQ (lfo.sampleAndHold.getName(), "L1LfoSh");
    EXPECT_EQ (lfo.sampleAndHoldRate.getName(), "L1LfoShRate");
    for (auto* wave : std::initializer_list<juce::Component*>{&lfo.sawtooth, &lfo.triangle, &lfo.square})
        EXPECT_FALSE (wave->isVisible());

    setSetting (InstanceSettings::lfoSampleAndHoldVisible, false);
    EXPECT_FALSE (lfo.sampleAndHoldBackground.isVisible());
    EXPECT_FALSE (lfo.sampleAndHoldRate.isVisible());
    for (auto* wave : std::initializer_list<juce::Component*>{&lfo.sawtooth, &lfo.triangle, &lfo.square})
        EXPECT_TRUE (wave->isVisible());
}

TEST_F (LfoSection, TheViewSwitchLedShowsSampleAndHoldEvenWithTheWavesShown)
{
    auto& lfo = openMainPanel().lfo;
    // The view setting is not touched here, so the LED can only follow the parameter.
    setPlainValue ("LfoSh", 1, 1.0f);
    EXPECT_TRUE (lfo.sampleAndHoldView.led.isLit());
    setPlainValue ("LfoSh", 1, 0.0f);
    EXPECT_FALSE (lfo.sampleAndHoldView.led.isLit());
}

TEST_F (LfoSection, SyncGivesBothRateKnobsEighteenSteps)
{
    auto& lfo = openMainPanel().lfo;
    EXPECT_GT (restingValues (lfo.rate).size(), 1000u) << "free running: continuous";

    setPlainValue ("LfoSync", 1, 1.0f);
    for (auto* knob : {&lfo.rate, &lfo.sampleAndHoldRate})
    {
        // 18 positions leave 17 gaps, so the knob rests at 0, 1/17, 2/17 and so on up to 1.
        const auto values = restingValues (*knob);
        ASSERT_EQ (values.size(), 18u);
        EXPECT_EQ (*values.begin(), 0);
        EXPECT_EQ (*values.rbegin(), 1000000);
        EXPECT_NEAR (knob->getInterval(), 1.0 / 17.0, 1.0e-9);
    }

    setPlainValue ("LfoSync", 1, 0.0f);
    EXPECT_GT (restingValues (lfo.sampleAndHoldRate).size(), 1000u);
}

TEST_F (LfoSection, SyncStepsFollowTheEditedLayerAcrossLayerSwitches)
{
    auto& lfo = openMainPanel().lfo;
    // Layer A is being edited, so its knobs must stay continuous.
    setPlainValue ("LfoSync", 2, 1.0f);
    EXPECT_GT (restingValues (lfo.rate).size(), 1000u) << "layer B's sync does not step layer A's knobs";

    selectLayer (2);
    EXPECT_EQ (restingValues (lfo.rate).size(), 18u) << "kept after the knob was bound to layer B";
    EXPECT_EQ (restingValues (lfo.sampleAndHoldRate).size(), 18u);

    selectLayer (1);
    EXPECT_GT (restingValues (lfo.rate).size(), 1000u);

    setPlainValue ("LfoSync", 1, 1.0f);
    // Leaving and coming back binds the knob to its parameter again, which must not put back the
    // continuous range.
    selectLayer (2);
    selectLayer (1);
    EXPECT_EQ (restingValues (lfo.rate).size(), 18u) << "a layer switch does not lose the grid";
}

TEST_F (LfoSection, TheSyncSwitchStaysOnTop)
{
    auto& lfo = openMainPanel().lfo;
    setSetting (InstanceSettings::lfoSampleAndHoldVisible, true);
    EXPECT_TRUE (lfo.sync.isAlwaysOnTop());
    // JUCE paints siblings with a higher index later, so the switch is drawn over the background.
    EXPECT_GT (lfo.getIndexOfChildComponent (&lfo.sync), lfo.getIndexOfChildComponent (&lfo.sampleAndHoldBackground));
}
} // namespace
} // namespace osmira::testing
