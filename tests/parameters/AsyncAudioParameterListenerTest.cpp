/*
 * Checks when AsyncAudioParameterListener calls back and with which value. A Recorder logs each
 * call, and its count starts at one because attaching already calls back. Changes made on the
 * test's own thread arrive before the setter returns, while those from another thread wait until
 * runMessageLoop dispatches them as one call. Changes to a locked parameter are not reported from
 * either thread.
 */
#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using halvane::AsyncAudioParameterListener;

namespace
{
// Lets posted updates run.
void runMessageLoop()
{
    // Dispatches for 20 ms and has to be called on the message thread, which here is the thread
    // that runs the tests.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

struct Recorder
{
    std::vector<float> values;
    // The returned function keeps a pointer to this Recorder, which must therefore be alive at
    // every delivery.
    std::function<void (float)> callback() { return [this] (float value) { values.push_back (value); }; }
};
} // namespace

TEST (AsyncAudioParameterListener, AttachingCallsAtOnceWithThePlainValue)
{
    osmira::ParameterFloat parameter ("Level", "Level", { 0.0f, 10.0f }, 2.5f, nullptr, nullptr);
    AsyncAudioParameterListener listener;
    Recorder recorder;
    listener.attachToParameter (&parameter, recorder.callback());
    ASSERT_EQ (recorder.values.size(), 1u);
    EXPECT_FLOAT_EQ (recorder.values[0], 2.5f);

    // The call made on attaching must not be followed by a posted copy of the same value.
    runMessageLoop();
    EXPECT_EQ (recorder.values.size(), 1u);
}

TEST (AsyncAudioParameterListener, DeliversTheValueTheParameterHolds)
{
    // 0..4 at 0.625 is 2.5, which the parameter rounds to 2 (halves to even): the listener says 2.
    osmira::ParameterInt choice ("Choice", "Choice", 0, 4, 0, nullptr, nullptr);
    osmira::ParameterInt slot ("Slot", "Slot", 0, 6, 0, nullptr, nullptr);
    osmira::ParameterFloat level ("Level", "Level", { 0.0f, 1.0f }, 0.0f, nullptr, nullptr);
    // Declared after the parameters: it detaches from the last one when it goes, so that one must outlive it.
    AsyncAudioParameterListener listener;
    Recorder recorder;
    listener.attachToParameter (&choice, recorder.callback());

    choice.setValueNotifyingHost (0.625f);
    ASSERT_EQ (recorder.values.size(), 2u);
    EXPECT_FLOAT_EQ (recorder.values.back(), choice.convertFrom0to1 (choice.getValue()));
    EXPECT_FLOAT_EQ (recorder.values.back(), 2.0f);

    listener.attachToParameter (&slot, recorder.callback());
    // 0..6 at 0.25 is 1.5, and halves to even takes that up to 2, just as it took 2.5 down to 2.
    slot.setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (recorder.values.back(), 2.0f);

    listener.attachToParameter (&level, recorder.callback());
    level.setValueNotifyingHost (0.3f);
    EXPECT_FLOAT_EQ (recorder.values.back(), 0.3f);
}

TEST (AsyncAudioParameterListener, MessageThreadChangesEachArriveAtOnce)
{
    osmira::ParameterFloat parameter ("Level", "Level", { 0.0f, 1.0f }, 0.0f, nullptr, nullptr);
    AsyncAudioParameterListener listener;
    Recorder recorder;
    listener.attachToParameter (&parameter, recorder.callback());

    for (int i = 1; i <= 10; ++i)
        parameter.setValueNotifyingHost ((float) i / 10.0f);

    // One call on attaching plus ten changes makes 11, so nothing is merged on this thread.
    ASSERT_EQ (recorder.values.size(), 11u);
    EXPECT_FLOAT_EQ (recorder.values.back(), 1.0f);
}

TEST (AsyncAudioParameterListener, OtherThreadsAreCoalescedIntoOneCallbackWithTheLastValue)
{
    osmira::ParameterFloat parameter ("Level", "Level", { 0.0f, 1.0f }, 0.0f, nullptr, nullptr);
    AsyncAudioParameterListener listener;
    Recorder recorder;
    listener.attachToParameter (&parameter, recorder.callback());

    std::thread audio ([&parameter]
    {
        for (int i = 1; i <= 10; ++i)
            parameter.setValueNotifyingHost ((float) i / 10.0f);
    });
    // After the join all ten changes have been made, so a count that is still 1 shows that they
    // are waiting for the message loop.
    audio.join();

    EXPECT_EQ (recorder.values.size(), 1u) << "nothing arrives before the message loop runs";
    runMessageLoop();
    ASSERT_EQ (recorder.values.size(), 2u);
    EXPECT_FLOAT_EQ (recorder.values.back(), 1.0f);
}

TEST (AsyncAudioParameterListener, LockedParametersAreIgnored)
{
    osmira::ParameterFloat parameter ("Level", "Level", { 0.0f, 1.0f }, 0.0f, nullptr, nullptr);
    AsyncAudioParameterListener listener;
    Recorder recorder;
    listener.attachToParameter (&parameter, recorder.callback());

    parameter.setLocked (true);
    std::thread audio ([&parameter] { parameter.setValueNotifyingHost (0.8f); });
    audio.join();
    parameter.setValueNotifyingHost (0.6f);
    runMessageLoop();

    // Neither the 0.8 from the other thread nor the 0.6 from this one gets through. Unlocking does
    // not catch up on them either: the second entry is the 0.4 set afterwards.
    EXPECT_EQ (recorder.values.size(), 1u);
    EXPECT_FLOAT_EQ (listener.getValue(), 0.0f);

    parameter.setLocked (false);
    parameter.setValueNotifyingHost (0.4f);
    ASSERT_EQ (recorder.values.size(), 2u);
    EXPECT_FLOAT_EQ (recorder.values.back(), 0.4f);
}

TEST (AsyncAudioParameterListener, FollowingAnotherParameterAnnouncesItsValue)
{
    osmira::ParameterFloat first ("A", "A", { 0.0f, 1.0f }, 0.2f, nullptr, nullptr);
    osmira::ParameterFloat second ("B", "B", { 0.0f, 1.0f }, 0.7f, nullptr, nullptr);
    AsyncAudioParameterListener listener;
    Recorder recorder;
    listener.attachToParameter (&first, recorder.callback());
    // No new callback is passed. The one given on attaching stays in use and is called at once
    // with 0.7, the value of the second parameter.
    listener.setParameter (&second);

    ASSERT_EQ (recorder.values.size(), 2u);
    EXPECT_FLOAT_EQ (recorder.values.back(), 0.7f);

    first.setValueNotifyingHost (0.9f);
    EXPECT_EQ (recorder.values.size(), 2u) << "the first parameter is no longer followed";
}
