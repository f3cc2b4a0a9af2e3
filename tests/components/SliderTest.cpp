/*
 * Tests the slider bound to a layered parameter: which layer's id it takes, how it follows a layer
 * switch, how it resets, and how offset editing carries a change over to the other layer. It also
 * covers placement in nested panels, mouse forwarding and recovery from values that are not
 * finite. An offset edit is bracketed by beginOffsetEdit and endOffsetEdit, with value changes in
 * between. Some changes arrive through the message queue, so those tests pump messages before they
 * check the result.
 */
#include "ComponentTestFixture.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "components/Slider.h"
#include "components/TopLevel.h"
#include "helpers/MouseForwarder.h"

namespace osmira::testing
{
namespace
{
using components::Slider;

class KnobSlider : public ComponentFixture
{
};

TEST_F (KnobSlider, TakesTheActiveLayersIdAndMovesToLayerBWithoutWritingLayerA)
{
    Slider knob ("Osc1Freq", Slider::KnobBlackLeft, parameters());
    EXPECT_EQ (knob.getName(), "L1Osc1Freq");
    setPlainValue ("Osc1Freq", 1, 0.3f);
    setPlainValue ("Osc1Freq", 2, 0.8f);
    EXPECT_NEAR (knob.getValue(), 0.3, 1e-6);

    // Attached after the setup writes, so it counts just what the layer switch does to layer A.
    test::GestureCounter layerA (*parameters().getParameter ("Osc1Freq", 1));
    selectLayer (2);

    EXPECT_EQ (knob.getName(), "L2Osc1Freq");
    EXPECT_NEAR (knob.getValue(), 0.8, 1e-6);
    EXPECT_EQ (layerA.changes, 0);
    EXPECT_EQ (layerA.begins, 0);
    EXPECT_NEAR (plainValue ("Osc1Freq", 1), 0.3f, 1e-6f);
}

TEST_F (KnobSlider, WithoutArtItIsADrawnKnobAndAnUnknownIdStaysUnbound)
{
    Slider knob ("Osc1Freq", Slider::KnobSilver, parameters());
    EXPECT_EQ (knob.getWidth(), 66);
    EXPECT_TRUE (knob.isBound());
    Slider field ("Osc1Freq", Slider::ValueField, parameters());
    EXPECT_EQ (field.getWidth(), 84);
    EXPECT_EQ (field.getHeight(), 20);
    EXPECT_EQ (field.getParameter(), nullptr) << "a value field shows its own value, no tip";
    // An unknown id must still give a usable object, one that reports itself as unbound.
    Slider unknown ("NoSuchParameter", Slider::KnobWhite, parameters());
    EXPECT_FALSE (unknown.isBound());
}

TEST_F (KnobSlider, AltClickDoesNotResetButDoubleClickDoes)
{
    Slider knob ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters());
    setPlainValue ("Osc1PulseWidth", 1, 0.9f);
    const auto altClick = test::makeMouseEvent (knob, { 5.0f, 5.0f },
                                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    knob.mouseDown (altClick);
    knob.mouseUp (altClick);
    // Gives a reset that was merely posted the time to arrive; without the wait the check could
    // pass too early.
    test::pumpMessagesFor (20);
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 1), 0.9f, 1e-6f);

    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    knob.mouseDoubleClick (test::makeMouseEvent (knob, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    test::pumpMessagesFor (20);
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 1), 0.5f, 1e-6f);
}

struct OffsetStep
{
    // What the knob is set to, followed by the value then expected on the other layer.
    double value;
    float other;
};

TEST_F (KnobSlider, OffsetDragMovesTheOtherLayerByTheSameDifferenceWithinItsRange)
{
    Slider knob ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters());
    setPlainValue ("Osc1PulseWidth", 1, 0.2f);
    setPlainValue ("Osc1PulseWidth", 2, 0.7f);
    parameters().getOffsetEditManager().toggleOffsetEdit();
    test::GestureCounter layerB (*parameters().getParameter ("Osc1PulseWidth", 2));

    knob.beginOffsetEdit();
    // The difference is taken from the values at the start of the edit, 0.2 and 0.7. At 0.5 the
    // other layer gets 0.7 + 0.3 = 1.0, at 0.6 the sum 1.1 is held at 1.0, and at 0.4 it gets 0.9.
    // Working from the previous, limited value would give 0.8 in the last step.
    for (const auto& step : { OffsetStep { 0.5, 1.0f }, OffsetStep { 0.6, 1.0f }, OffsetStep { 0.4, 0.9f } })
    {
        knob.setValue (step.value, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue ("Osc1PulseWidth", 2), step.other, 1e-5f) << "at " << step.value;
    }
    knob.endOffsetEdit();
    // The three steps form one gesture on the other layer, not one gesture each.
    EXPECT_EQ (layerB.begins, 1);
    EXPECT_EQ (layerB.ends, 1);
}

TEST_F (KnobSlider, OffsetEditLeavesALockedOtherLayerAndIdlesWhenOff)
{
    Slider knob ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters());
    setPlainValue ("Osc1PulseWidth", 1, 0.2f);
    setPlainValue ("Osc1PulseWidth", 2, 0.7f);

    // With offset editing off, the same sequence of calls must leave the other layer alone.
    knob.beginOffsetEdit();
    knob.setValue (0.3, juce::sendNotificationSync);
    knob.endOffsetEdit();
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 2), 0.7f, 1e-6f) << "offset editing is off";

    // Holding Alt is a second way to turn offset editing on, besides the toggle.
    parameters().getOffsetEditManager().setAltHeld (true);
    dynamic_cast<halvane::ProcessorParameterBase*> (parameters().getParameter ("Osc1PulseWidth", 2))->setLocked (true);
    knob.beginOffsetEdit();
    knob.setValue (0.6, juce::sendNotificationSync);
    knob.endOffsetEdit();
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 2), 0.7f, 1e-6f);
    // The lock stops only the carried-over change; the knob's own layer still moves.
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 1), 0.6f, 1e-6f);
}

TEST_F (KnobSlider, OffsetEditFromLayerBMovesLayerA)
{
    selectLayer (2);
    Slider knob ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters());
    setPlainValue ("Osc1PulseWidth", 1, 0.5f);
    setPlainValue ("Osc1PulseWidth", 2, 0.5f);
    parameters().getOffsetEditManager().setAltHeld (true);
    knob.beginOffsetEdit();
    knob.setValue (0.25, juce::sendNotificationSync);
    knob.endOffsetEdit();
    // 0.5 + (0.25 - 0.5) = 0.25: the offset works downwards and from layer 2 to layer 1 as well.
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 1), 0.25f, 1e-6f);
}

TEST_F (KnobSlider, DoubleClickWithOffsetEditingResetsBothLayers)
{
    Slider knob ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters());
    auto* a = parameters().getParameter ("Osc1PulseWidth", 1);
    setPlainValue ("Osc1PulseWidth", 1, 0.1f);
    setPlainValue ("Osc1PulseWidth", 2, 0.9f);
    parameters().getOffsetEditManager().toggleOffsetEdit();

    knob.mouseDoubleClick (test::makeMouseEvent (knob, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    test::pumpMessagesFor (20);

    // getDefaultValue is normalised, so it is converted before being compared with plain values.
    const auto defaultValue = a->convertFrom0to1 (a->getDefaultValue());
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 1), defaultValue, 1e-6f);
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 2), defaultValue, 1e-6f);
}

TEST_F (KnobSlider, ClickStepMovesBothLayersWhileOffsetEditing)
{
    Slider knob ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters());
    setPlainValue ("Osc1PulseWidth", 1, 0.2f);
    setPlainValue ("Osc1PulseWidth", 2, 0.3f);
    parameters().getOffsetEditManager().toggleOffsetEdit();
    // No begin or end call is needed here. The step from 0.2 to 0.4 adds 0.2 to the other layer
    // too, 0.3 becoming 0.5.
    knob.setValueFromClick (0.4);
    test::pumpMessagesUntil ([this] { return std::abs (plainValue ("Osc1PulseWidth", 1) - 0.4f) < 1e-6f; });
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 1), 0.4f, 1e-6f);
    EXPECT_NEAR (plainValue ("Osc1PulseWidth", 2), 0.5f, 1e-6f);
}

TEST_F (KnobSlider, VectorKnobsSweepFromTheirOrigin)
{
    Slider bipolar ("Osc1PulseWidth", Slider::VectorKnobBipolar, parameters());
    setPlainValue ("Osc1PulseWidth", 1, 0.5f);
    // A bipolar arc starts at the middle of the range, so the value 0.5 leaves it with no length.
    EXPECT_FLOAT_EQ (bipolar.getVectorArc().getLength(), 0.0f);
    Slider unipolar ("Osc1PulseWidth", Slider::VectorKnob, parameters());
    // -150 degrees in radians, the lower end of the sweep; the value 0.5 puts the other end at 0.
    EXPECT_NEAR (unipolar.getVectorArc().getStart(), -2.6179938f, 1e-6f);
    EXPECT_NEAR (unipolar.getVectorArc().getEnd(), 0.0f, 1e-6f);
    EXPECT_FALSE (unipolar.hitTest (1, 1)) << "outside the knob's circle";
    EXPECT_TRUE (unipolar.hitTest (33, 33));
}

// A component that is also a TopLevel, which makes it the reference for global positions of the
// sliders nested inside it.
struct FrontPanel : juce::Component, components::TopLevel
{
};

TEST_F (KnobSlider, GlobalPositionIsTheFrontPanelsSpaceInsideNestedPanels)
{
    FrontPanel front;
    front.setBounds (0, 0, 1000, 1000);
    juce::Component section;
    section.setBounds (100, 50, 500, 500);
    front.addAndMakeVisible (section);
    Slider nested ("Osc1Freq", Slider::KnobSilver, parameters());
    section.addAndMakeVisible (nested);
    nested.setGlobalPosition (300, 200);
    // The section's offset is taken away: 300 - 100 = 200 and 200 - 50 = 150.
    EXPECT_EQ (nested.getPosition(), juce::Point<int> (200, 150));
    // The overlay is a sibling of the knob, not its child, so it has to follow the knob into a new
    // parent.
    EXPECT_EQ (nested.getModulationOverlay().getParentComponent(), &section);

    juce::Component loose;
    Slider local ("Osc1Freq", Slider::KnobSilver, parameters());
    loose.addAndMakeVisible (local);
    local.setGlobalPosition (30, 20);
    // With no TopLevel above it, the position is taken in the parent's own space.
    EXPECT_EQ (local.getPosition(), juce::Point<int> (30, 20));
}

struct Recorder : juce::Component
{
    // Keeps the position as it arrives, already relative to this component.
    void mouseDown (const juce::MouseEvent& e) override { positions.push_back (e.position); }
    std::vector<juce::Point<float>> positions;
};

TEST (MouseForwarder, ResendsEventsRelativeToEachTarget)
{
    juce::Component parent;
    juce::Component owner;
    Recorder target;
    parent.addAndMakeVisible (owner);
    parent.addAndMakeVisible (target);
    owner.setBounds (10, 10, 50, 50);
    target.setBounds (30, 0, 50, 50);
    helpers::MouseForwarder<juce::Component> forwarder (owner);
    forwarder.addForwardTarget (&target);
    // A null target must neither crash nor add an event.
    forwarder.addForwardTarget (nullptr);
    forwarder.mouseDown (test::makeMouseEvent (owner, { 5.0f, 5.0f }));
    ASSERT_EQ (target.positions.size(), 1u);
    // (5, 5) in the owner is (15, 15) in the parent; less the target's origin (30, 0) that gives
    // (-15, 15). Points outside the target are forwarded too.
    EXPECT_EQ (target.positions.front(), juce::Point<float> (-15.0f, 15.0f));
}

TEST_F (KnobSlider, GlobalParameterIsNotReboundButIsTold)
{
    Slider knob ("LayerMode", Slider::KnobWhite, parameters());
    auto told = 0;
    knob.onActiveLayerChanged = [&told] { ++told; };
    selectLayer (2);
    // A parameter without layers keeps its id, yet the callback still runs once per switch.
    EXPECT_EQ (told, 1);
    EXPECT_EQ (knob.getName(), "LayerMode");
}

TEST_F (KnobSlider, LearnTargetFollowsTheLayerSwitch)
{
    Slider knob ("Osc1Freq", Slider::KnobBlackLeft, parameters());
    auto& manager = processor->getMidiCCManager();
    manager.setLearnParameter ("L1Osc1Freq");
    selectLayer (2);
    // The learn target was this knob's id on layer 1, so it moves along when the knob's id becomes
    // the one on layer 2.
    EXPECT_TRUE (manager.isLearnParameter ("L2Osc1Freq"));
}

/** Counts the changes of a slider's value object: a NaN that loops between the slider and its value
    re-posts itself without end. */
struct ValueChangeCounter : juce::Value::Listener
{
    void valueChanged (juce::Value&) override { ++changes; }
    int changes = 0;
};

// A NaN pushed at a knob from every side ends at once: the knob shows the parameter's real value and
// the message thread goes quiet (it used to loop between the slider and its value at full load).
TEST_F (KnobSlider, ANaNPushedAtTheKnobEndsAtOnceAndShowsTheParametersValue)
{
    for (const auto* id : { "FilterCutoff", "ChorusDpth", "MasterVolume" })
    {
        SCOPED_TRACE (id);
        Slider knob (id, Slider::KnobBlackLeft, parameters());
        auto* parameter = parameters().getParameter (id, 1);
        ASSERT_NE (parameter, nullptr);
        // Read before the bad values are pushed, as this is what the knob must show afterwards.
        const auto held = parameter->convertFrom0to1 (parameter->getValue());

        ValueChangeCounter counter;
        knob.getValueObject().addListener (&counter);

        const auto nan = std::numeric_limits<float>::quiet_NaN();
        parameter->setValueNotifyingHost (nan);               // a host's automation
        parameter->sendValueChangedMessageToListeners (nan);  // anything that tells listeners a NaN
        knob.setValue (std::numeric_limits<double>::quiet_NaN(), juce::sendNotificationAsync);
        knob.setValue (std::numeric_limits<double>::infinity(), juce::sendNotificationSync);

        // A loop would keep posting; a quiet queue lets this condition hold and stay.
        int settled = 0;
        // The condition itself pumps for 50 ms and holds only if no further change came in during
        // that time.
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { settled = counter.changes; test::pumpMessagesFor (50); return counter.changes == settled; }));
        // Going quiet is not enough: a long burst of changes that ended by itself would fail here.
        EXPECT_LT (counter.changes, 10);

        EXPECT_TRUE (std::isfinite (knob.getValue()));
        // The tolerance grows with the value: 1e-4 up to a magnitude of 1, and 0.1 for a value of
        // 1000.
        EXPECT_NEAR (knob.getValue(), held, 1.0e-4 * std::max (1.0, std::abs ((double) held)));
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), held);
        // The counter is destroyed before the knob at the end of each pass, so it must be
        // unregistered first.
        knob.getValueObject().removeListener (&counter);
    }
}
} // namespace
} // namespace osmira::testing
