/*
 * Checks how GlobalTuningProvider stores a tuning frequency and a reference tone switch and hands
 * changes to its listeners. A setter marks a change as pending if the value differs, and
 * deliverPendingChange later passes the state to the registered listeners on the calling thread.
 * The tests follow that path with a listener that records its calls, first on one thread and then
 * with changes, deliveries and registrations running at once. Listeners are removed before they go
 * out of scope, since the provider is given their addresses.
 */
#include "processor/GlobalTuningProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
struct RecordingListener : GlobalTuningProvider::Listener
{
    void tuningChanged (GlobalTuningProvider::TuningState state) override
    {
        received.push_back (state);
        if (onCall)
            onCall();
    }

    std::vector<GlobalTuningProvider::TuningState> received;
    // Runs inside the callback, so a test can change the listener list in the middle of a
    // delivery.
    std::function<void()> onCall;
};
} // namespace

TEST (GlobalTuningProvider, StartsAt440WithTheToneOff)
{
    GlobalTuningProvider provider;
    EXPECT_FLOAT_EQ (provider.getState().frequency, 440.0f);
    EXPECT_FALSE (provider.getState().referenceToneOn);
    EXPECT_FALSE (provider.hasPendingChange());
}

TEST (GlobalTuningProvider, SettingTheCurrentValueRaisesNoChange)
{
    GlobalTuningProvider provider;
    RecordingListener listener;
    provider.addListener (&listener);

    // 440 and off are the starting values, so neither call may leave anything to deliver.
    provider.setTuning (440.0f);
    provider.setReferenceToneOn (false);
    EXPECT_FALSE (provider.hasPendingChange());
    EXPECT_FALSE (provider.deliverPendingChange());
    EXPECT_TRUE (listener.received.empty());

    provider.setTuning (442.0f);
    ASSERT_TRUE (provider.deliverPendingChange());
    ASSERT_EQ (listener.received.size(), 1u);
    EXPECT_FLOAT_EQ (listener.received[0].frequency, 442.0f);
    EXPECT_FALSE (provider.deliverPendingChange()) << "delivered once only";
    provider.removeListener (&listener);
}

TEST (GlobalTuningProvider, ANewListenerSeesTheCurrentStateButIsCalledOnlyOnTheNextChange)
{
    GlobalTuningProvider provider;
    provider.setTuning (432.0f);
    // Clears the pending change while nobody listens, so a later call to the new listener cannot
    // stem from it.
    provider.deliverPendingChange();

    RecordingListener listener;
    provider.addListener (&listener);
    EXPECT_FLOAT_EQ (listener.getLastState().frequency, 432.0f);
    EXPECT_EQ (listener.getRegistrationCount(), 1);
    EXPECT_TRUE (listener.received.empty());

    provider.addListener (&listener);
    EXPECT_EQ (listener.getRegistrationCount(), 1) << "a listener is held once";

    provider.setReferenceToneOn (true);
    provider.deliverPendingChange();
    ASSERT_EQ (listener.received.size(), 1u);
    EXPECT_TRUE (listener.received[0].referenceToneOn);
    EXPECT_TRUE (listener.getLastState().referenceToneOn);

    provider.removeListener (&listener);
    EXPECT_EQ (listener.getRegistrationCount(), 0);
}

TEST (GlobalTuningProvider, RejectsNonFiniteAndClampsOutOfRangeFrequencies)
{
    struct Case
    {
        float requested, expected;
    };
    // Non-finite requests leave the value as it was, so INFINITY gives 440 and not maxFrequency;
    // finite ones are clamped, so 1.0e9 gives maxFrequency.
    const Case cases[] = { { std::nanf (""), 440.0f },
                           { INFINITY, 440.0f },
                           { -INFINITY, 440.0f },
                           { 0.0f, GlobalTuningProvider::minFrequency },
                           { -5.0f, GlobalTuningProvider::minFrequency },
                           { 1.0e9f, GlobalTuningProvider::maxFrequency },
                           { 415.3f, 415.3f } };

    for (const auto& c : cases)
    {
        // A new provider per case makes 440 the value a rejected request must leave.
        GlobalTuningProvider provider;
        provider.setTuning (c.requested);
        EXPECT_FLOAT_EQ (provider.getState().frequency, c.expected) << c.requested;
    }
}

TEST (GlobalTuningProvider, AListenerRemovingAnotherDuringDeliverySkipsIt)
{
    GlobalTuningProvider provider;
    RecordingListener first, second, third;
    provider.addListener (&first);
    provider.addListener (&second);
    provider.addListener (&third);

    // Removes the listener that is next in line; third must still get its call, so the removal may
    // not shift the delivery past it.
    first.onCall = [&] { provider.removeListener (&second); };
    second.onCall = [&] { provider.removeListener (&second); };

    provider.setTuning (450.0f);
    provider.deliverPendingChange();

    EXPECT_EQ (first.received.size(), 1u);
    EXPECT_TRUE (second.received.empty());
    EXPECT_EQ (third.received.size(), 1u);

    provider.removeListener (&first);
    provider.removeListener (&third);
}

// A change made while the audio thread delivers must never be lost, and listeners may come and go on
// another thread at the same time (an editor opening during playback).
TEST (GlobalTuningProvider, ConcurrentChangesAndRegistrationsLoseNothing)
{
    GlobalTuningProvider provider;
    RecordingListener steady;
    provider.addListener (&steady);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        while (! stop.load())
            provider.deliverPendingChange();
    });

    std::thread editor ([&] {
        for (int i = 0; i < 2000; ++i)
        {
            // Lives for one round of the loop, so the delivering thread must not touch it once
            // removeListener has returned.
            RecordingListener transient;
            provider.addListener (&transient);
            provider.removeListener (&transient);
        }
    });

    for (int i = 0; i < 2000; ++i)
        provider.setTuning (400.0f + (float) (i % 80));

    // The loop ends with i = 1999, and 1999 % 80 = 79 gives 479, so 477 is a real change and not a
    // repeat that raises nothing.
    provider.setTuning (477.0f);
    editor.join();

    // Wait (bounded) for the audio side to deliver the last change.
    for (int i = 0; i < 2000 && provider.hasPendingChange(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    stop.store (true);
    audio.join();
    // Delivers what may still be pending. The audio thread has been joined, so the listener is
    // used by this thread alone from here on.
    provider.deliverPendingChange();

    EXPECT_FLOAT_EQ (steady.getLastState().frequency, 477.0f);
    provider.removeListener (&steady);
}
