/*
 * Tests the overlay on a knob that draws the cross-modulation amounts as an arc, marks the
 * modulated and live values, and selects the knob's parameter when clicked. Amounts and knob
 * values go in as parameters, live values through the shared modulation readout, and the selection
 * through a property of the instance settings. Where a test needs fresh dot values it calls poll
 * itself and does not wait for the overlay's own polling.
 */
#include "ComponentTestFixture.h"
#include "components/Slider.h"
#include "processor/InstanceSettings.h"

namespace osmira::testing
{
namespace
{
using components::Slider;

class ModulationOverlay : public ComponentFixture
{
public:
    void setAmounts (const juce::String& id, float lfo, float envelope)
    {
        setPlainValue (Parameters::getXlfoParameterId (id, 2), 0, lfo);
        setPlainValue (Parameters::getXadsrParameterId (id, 2), 0, envelope);
    }
};

struct ArcCase
{
    // The first three are plain parameter values; from and to are the expected ends of the arc in
    // degrees, where the middle of the knob's range is 0.
    float knob, lfo, envelope, from, to;
};

TEST_F (ModulationOverlay, AmountArcSpreadsTheLfoBothWaysAndTheEnvelopeOneWay)
{
    Slider knob ("Osc1Freq", Slider::KnobBlackLeft, parameters());
    ASSERT_TRUE (parameters().isXmoddedParameter ("Osc1Freq"));
    auto& overlay = knob.getModulationOverlay();
    ASSERT_TRUE (overlay.isPolling());

    // The range 0..1 maps to -150..150 degrees, so degrees = (p - 0.5) * 300. Knob 0.5 with LFO
    // 0.25 covers 0.25..0.75, which is -75..75. With the knob at 0 the LFO's lower half is cut off
    // at -150. A negative envelope puts its end first, so the start stays the smaller angle.
    for (const auto& c : { ArcCase { 0.5f, 0.25f, 0.0f, -75.0f, 75.0f }, ArcCase { 0.5f, 0.0f, 0.5f, 0.0f, 150.0f },
                           ArcCase { 0.0f, 0.25f, 0.0f, -150.0f, -75.0f }, ArcCase { 0.5f, 0.0f, -0.25f, -75.0f, 0.0f } })
    {
        setPlainValue ("Osc1Freq", 1, c.knob);
        setAmounts ("Osc1Freq", c.lfo, c.envelope);
        EXPECT_TRUE (overlay.hasModulation());
        EXPECT_NEAR (overlay.getAmountArcDegrees().getStart(), c.from, 1e-3f) << c.knob << " " << c.lfo << " " << c.envelope;
        EXPECT_NEAR (overlay.getAmountArcDegrees().getEnd(), c.to, 1e-3f) << c.knob << " " << c.lfo << " " << c.envelope;
    }
}

TEST_F (ModulationOverlay, ClickOnACrossModulatedKnobSelectsItsBaseId)
{
    juce::Component panel;
    Slider xmodded ("Osc1Freq", Slider::KnobBlackLeft, parameters());
    Slider plain ("Osc1Sawtooth", Slider::KnobBlackLeft, parameters());
    ASSERT_FALSE (parameters().isXmoddedParameter ("Osc1Sawtooth"));
    panel.addAndMakeVisible (xmodded);
    panel.addAndMakeVisible (plain);
    auto& settings = parameters().getInstanceSettings();

    // Begin with a foreign id, so that the click on the plain knob can be seen to leave it alone.
    settings.setProperty (InstanceSettings::selectedXmodParamId, "Osc2Freq", nullptr);
    plain.getModulationOverlay().mouseDown (test::makeMouseEvent (plain, { 5.0f, 5.0f }));
    EXPECT_EQ (settings[InstanceSettings::selectedXmodParamId].toString(), "Osc2Freq");
    EXPECT_FALSE (plain.getModulationOverlay().isVisible());
    EXPECT_FALSE (plain.getModulationOverlay().isPolling());

    xmodded.getModulationOverlay().mouseDown (test::makeMouseEvent (xmodded, { 5.0f, 5.0f }));
    // The stored id has no layer prefix.
    EXPECT_EQ (settings[InstanceSettings::selectedXmodParamId].toString(), "Osc1Freq");
    EXPECT_TRUE (xmodded.getModulationOverlay().isSelectedTarget());

    settings.setProperty (InstanceSettings::selectedXmodParamId, "Osc2Freq", nullptr);
    EXPECT_FALSE (xmodded.getModulationOverlay().isSelectedTarget());
}

TEST_F (ModulationOverlay, ModulatedDotStandsWhereTheKnobShowsTheValue)
{
    // Every cross-modulated knob, skewed or not, 0..1 or not: the dot of the applied value and the knob agree.
    for (const auto* id : { "Osc1Freq", "FilterCutoff", "AmplifierRelease", "LfoFrequency" })
    {
        if (! parameters().isXmoddedParameter (id))
            continue;
        Slider knob (id, Slider::KnobBlackLeft, parameters());
        auto* parameter = parameters().getParameter (id, 1);
        parameter->setValueNotifyingHost (0.3f);
        // The engine value glides to the new value: run blocks until it settles.
        for (int block = 0; block < 400; ++block)
        {
            // This is a normalised value, not a plain one.
            parameter->setValueNotifyingHost (0.3f);
            parameters().processChangedParameters (512);
        }
        knob.getModulationOverlay().poll();
        // valueToProportionOfLength applies the slider's skew, so the test compares positions on
        // the knob and would catch an overlay that ignored the skew.
        EXPECT_NEAR (knob.getModulationOverlay().getModulatedProportion(), knob.valueToProportionOfLength (knob.getValue()), 1e-3) << id;
    }
}

TEST_F (ModulationOverlay, LiveDotReadsItsLayersColumnAsAnOffsetOfTheKnob)
{
    selectLayer (2);
    Slider knob ("FilterCutoff", Slider::KnobBlackLeft, parameters());
    if (! parameters().isXmoddedParameter ("FilterCutoff"))
        GTEST_SKIP() << "FilterCutoff carries no cross-modulation";
    auto& overlay = knob.getModulationOverlay();
    ASSERT_TRUE (overlay.hasLiveValue());
    // Rows are indexed by layer minus one, so layer 2 reads row 1. Row 0 gets another value so
    // that reading the wrong layer gives 0.75 and fails.
    parameters().getModulationReadout()[1][0].store (0.25f);
    parameters().getModulationReadout()[0][0].store (0.75f);
    overlay.poll();
    EXPECT_FLOAT_EQ (overlay.getLiveValue(), 0.25f);
    // The live value is added to the knob's own proportion and the sum is held within 0..1.
    EXPECT_NEAR (overlay.getLiveProportion(), juce::jlimit (0.0f, 1.0f, overlay.valueProportion + 0.25f), 1e-6f);
}
} // namespace
} // namespace osmira::testing
