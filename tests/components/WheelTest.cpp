/*
 * Checks the pitch and modulation wheels against the factory pictures: their size, and what
 * happens to their value once the user lets go. Type 0 springs back to 0 on mouse release, or
 * through a return timer after scrolling, while type 1 keeps its value. The wheel's own value
 * changes at once, but the parameter may follow on the message loop, so the return tests wait for
 * it there.
 */
#include "components/Wheel.h"
#include "FactoryArtFixture.h"
#include "GuiTestSupport.h"

#include <chrono>
#include <thread>

namespace osmira::testing
{
namespace
{
using components::Wheel;

class Wheels : public FactoryArtFixture
{
public:
    // Sends one wheel step at a fixed point inside the wheel. Only deltaY is set, and the tests
    // use positive values, which raise the wheel.
    static void scroll (Wheel& wheel, float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        // the framework takes one wheel step per event time
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        wheel.mouseWheelMove (test::makeMouseEvent (wheel, {10.0f, 10.0f}, juce::ModifierKeys()), details);
    }

    float value (const juce::String& id) { return plainValue (id, 0); }
};

TEST_F (Wheels, TakeTheSizeOfOneFrameOfTheirStrip)
{
    for (const auto type : {0, 1})
    {
        Wheel wheel (type == 0 ? "PitchBend" : "ModWheel", type, parameters());
        wheel.setTopLeftPosition (2, 781);
        const auto strip = loadGuiImage (Wheel::getWheelImageName (type));
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (wheel.getWidth(), strip.getWidth());
        // Multiplying the frame height instead of dividing the strip height makes leftover rows
        // fail the test.
        EXPECT_EQ (wheel.getHeight() * 127, strip.getHeight());
        EXPECT_EQ (wheel.getStrip().getNumFrames(), 127);
        EXPECT_EQ (wheel.getPosition(), juce::Point<int> (2, 781));
    }
    EXPECT_EQ (Wheel::getWheelImageName (2), "");
}

TEST_F (Wheels, ThePitchWheelReturnsToTheCentreWhenReleased)
{
    Wheel wheel ("PitchBend", 0, parameters());
    EXPECT_EQ (wheel.getName(), "PitchBend");
    const auto at = juce::Point<float> (40.0f, 150.0f);
    wheel.mouseDown (test::makeMouseEvent (wheel, at));
    // Stands in for the drag between press and release, so the exact value 0.7 can be checked.
    wheel.setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR (value ("PitchBend"), 0.7f, 1e-6f);
    wheel.mouseUp (test::makeMouseEvent (wheel, at));
    EXPECT_EQ (wheel.getValue(), 0.0);
    // The wheel already reads 0 here, while the parameter is given up to a second to follow.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return value ("PitchBend") == 0.0f; }, 1000));
}

TEST_F (Wheels, ThePitchWheelReturns100msAfterTheLastScrollStep)
{
    Wheel wheel ("PitchBend", 0, parameters());
    scroll (wheel, 0.5f);
    EXPECT_GT (value ("PitchBend"), 0.0f) << "scrolling moves it";
    EXPECT_TRUE (wheel.getReturnTimer().isTimerRunning());
    EXPECT_EQ (wheel.getReturnTimer().getTimerInterval(), Wheel::returnDelayMs);

    // the timer's tick jumps back once and stops
    wheel.getReturnTimer().timerCallback();
    EXPECT_FALSE (wheel.getReturnTimer().isTimerRunning());
    EXPECT_EQ (wheel.getValue(), 0.0);

    // every step starts the 100 ms countdown again; the value holds until the timer ticks
    for (int step = 0; step < 3; ++step)
    {
        scroll (wheel, 0.5f);
        EXPECT_TRUE (wheel.getReturnTimer().isTimerRunning());
        EXPECT_EQ (wheel.getReturnTimer().getTimerInterval(), Wheel::returnDelayMs);
        // A value other than 0 shows that the wheel has not jumped back between steps.
        EXPECT_NE (wheel.getValue(), 0.0);
    }

    // and on the message loop the framework's timer brings it back
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return value ("PitchBend") == 0.0f; }, 2000));
    EXPECT_FALSE (wheel.getReturnTimer().isTimerRunning());
}

TEST_F (Wheels, TheModulationWheelStaysWhereItIsLeft)
{
    Wheel wheel ("ModWheel", 1, parameters());
    const auto at = juce::Point<float> (40.0f, 150.0f);
    wheel.mouseDown (test::makeMouseEvent (wheel, at));
    wheel.setValue (0.6, juce::sendNotificationSync);
    wheel.mouseUp (test::makeMouseEvent (wheel, at));
    scroll (wheel, 0.25f);
    EXPECT_FALSE (wheel.getReturnTimer().isTimerRunning());
    // Waits longer than the 100 ms return delay, so a late return would show. The value must stay
    // above 0.6 because the upward scroll added to it.
    test::pumpMessagesFor (150);
    EXPECT_GT (value ("ModWheel"), 0.6f);
}
} // namespace
} // namespace osmira::testing
