/*
 * Drives the controls that step a parameter by one, and checks the sizes of captioned controls. A
 * stepping test builds a component on the fixture's parameters, writes a start value, sends a
 * press and release or a triggered click, lets the message loop run and reads the parameter back.
 * The look test instead writes its own image archive and switches the selected layer.
 */
#include "ComponentTestFixture.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "components/IncButton.h"
#include "components/Labeled.h"
#include "components/SegmentDisplay.h"

namespace osmira::testing
{
namespace
{
class SteppingTest : public ComponentFixture
{
public:
    // Calls the mouse handlers directly, so the component needs no window. Press and release share
    // one event and thus one position, which makes it a click without movement. The short pump
    // lets posted messages arrive before the caller reads the parameter.
    static void release (juce::Component& component, juce::Point<float> at = { 2.0f, 2.0f },
                         juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const auto event = test::makeMouseEvent (component, at, modifiers);
        component.mouseDown (event);
        component.mouseUp (event);
        test::pumpMessagesFor (10);
    }
};

TEST_F (SteppingTest, ThreeStateIncButtonWrapsFromMaxToMin)
{
    components::IncButton button ("LfoSawtooth", 1, parameters());
    // The pairs cover the range 0 to 2 and its end: a step from 2 wraps to 0 instead of stopping.
    for (const auto& [from, to] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 2.0f }, std::pair { 2.0f, 0.0f } })
    {
        setPlainValue ("LfoSawtooth", 1, from);
        release (button);
        EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), to) << "from " << from;
    }
}

TEST_F (SteppingTest, IncButtonStepsAFractionalValueToTheNextWhole)
{
    components::IncButton button ("DelayTimeR", 1, parameters());
    // Set without notification and asked through nextValue, so no parameter write is involved. 1.5
    // goes to 2, not to 2.5.
    button.setValue (1.5, juce::dontSendNotification);
    EXPECT_EQ (button.nextValue(), 2);
}

TEST_F (SteppingTest, IncButtonSetsBothLayersWhileOffsetEditingUnlessLocked)
{
    components::IncButton button ("LfoSawtooth", 1, parameters());
    setPlainValue ("LfoSawtooth", 1, 0.0f);
    // Layer 2 starts at 2 so that the result tells copying from stepping: it must end at layer 1's
    // new value 1, whereas a step of its own would wrap it to 0.
    setPlainValue ("LfoSawtooth", 2, 2.0f);
    parameters().getOffsetEditManager().toggleOffsetEdit();
    release (button);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), 1.0f);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 2), 1.0f);

    // With only layer 2 locked, the next step takes layer 1 from 1 to 2 and leaves layer 2 at 1.
    dynamic_cast<halvane::ProcessorParameterBase*> (parameters().getParameter ("LfoSawtooth", 2))->setLocked (true);
    release (button);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), 2.0f);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 2), 1.0f);
}

TEST_F (SteppingTest, SegmentDisplayStepsUpInTheUpperHalfAndDownInTheLower)
{
    components::SegmentDisplay display ("ControlsPoly", 0, parameters());
    display.setSize (40, 60);
    struct Case
    {
        float from;
        float y;
        float to;
    };
    // At a height of 60 the halves meet at y 30, so y 10 steps up and y 40 steps down. The last
    // two cases wrap at the ends of the range: 10 up gives 1, and 1 down gives 10.
    for (const auto& c : { Case { 5.0f, 10.0f, 6.0f }, Case { 5.0f, 40.0f, 4.0f }, Case { 10.0f, 10.0f, 1.0f }, Case { 1.0f, 40.0f, 10.0f } })
    {
        setPlainValue ("ControlsPoly", 0, c.from);
        release (display, { 5.0f, c.y });
        EXPECT_FLOAT_EQ (plainValue ("ControlsPoly", 0), c.to) << c.from << " at y " << c.y;
    }
}

TEST_F (SteppingTest, DisplaysTakeTheirLayerBLookAndBack)
{
    // Written before the displays are built, since they take their size from one 8 by 6 frame. Red
    // 10 marks the layer A strips and red 200 the layer B strips, so one pixel tells which is
    // shown.
    writeArchive ({ { "displays/polyphony.png", makeFlatStrip (10, 8, 6, 10) },
                    { "displays/polyphony-layerb.png", makeFlatStrip (10, 8, 6, 200) },
                    { "misc/octave-leds.png", makeFlatStrip (5, 8, 6, 10) },
                    { "misc/octave-leds-layerb.png", makeFlatStrip (5, 8, 6, 200) } });
    components::SegmentDisplay display ("ControlsPoly", 0, parameters());
    components::OctaveLeds octaves ("OctaveTranspose", parameters());
    EXPECT_EQ (display.getWidth(), 8);
    EXPECT_EQ (display.getHeight(), 6);
    for (const auto& [layer, red] : { std::pair { 2, 200 }, std::pair { 1, 10 } })
    {
        selectLayer (layer);
        EXPECT_EQ (display.getStrip().getImage().getPixelAt (1, 1).getRed(), red) << layer;
        EXPECT_EQ (octaves.getStrip().getImage().getPixelAt (1, 1).getRed(), red) << layer;
    }
}

TEST_F (SteppingTest, StepperArrowsWrapBothWays)
{
    components::Stepped<components::Slider> stepper ("LfoSawtooth", components::Slider::ValueField, parameters());
    EXPECT_EQ (stepper.getWidth(), 114);
    setPlainValue ("LfoSawtooth", 1, 2.0f);
    stepper.incButton.triggerClick();
    // triggerClick only posts the click, so the loop must run before the value is read.
    test::pumpMessagesFor (20);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), 0.0f);
    stepper.decButton.triggerClick();
    test::pumpMessagesFor (20);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), 2.0f);
}

TEST_F (SteppingTest, CaptionedControlsMakeRoomForTheirCaption)
{
    components::Labeled<components::Slider> below ("DEPTH", 0, "Osc1Freq", components::Slider::VectorKnob, parameters());
    EXPECT_EQ (below.getWidth(), 66 + 8);
    EXPECT_EQ (below.getHeight(), 66 + 26) << "a caption row with room for capitals that read at half size";

    juce::Component panel;
    components::Labeled<components::Slider> left ("RATE", 1, "Osc1Freq", components::Slider::ValueField, parameters());
    panel.addAndMakeVisible (left);
    EXPECT_EQ (left.getWidth(), 84 + 64 + 8);
    EXPECT_EQ (left.getExtraWidth(), 8);
    left.setGlobalPosition (100, 10);
    // Half of the extra width of 8 lies left of the given position: 100 - 4 = 96.
    EXPECT_EQ (left.getX(), 96);
    left.resized();
    EXPECT_FALSE (left.hitTest (2, 10)) << "the caption lets clicks through";
}
} // namespace
} // namespace osmira::testing
