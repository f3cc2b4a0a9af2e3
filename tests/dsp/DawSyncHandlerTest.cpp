/*
 * Checks how DawSyncHandler accepts tempi from callers, play heads and saved state, and how it
 * passes them on to listeners. A synchronous change is announced inside setTempo; an asynchronous
 * one stays pending until processPlayHead is given a play head. RecordingListener keeps what it
 * was told and can act from within the callback, which lets the tests change the handler in the
 * middle of an announcement. Listeners are removed before they are destroyed, and the last test
 * does this while a second thread keeps announcing.
 */
#include "dsp/DawSyncHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using osmira::dsp::DawSyncHandler;

namespace
{
struct RecordingListener : DawSyncHandler::Listener
{
    void tempoChanged (double bpm) override
    {
        // Recorded before onChange runs, so the entry exists even when the callback removes this
        // listener or sets another tempo.
        heard.push_back (bpm);
        if (onChange)
            onChange (bpm);
    }

    std::vector<double> heard;
    // Optional: tempoChanged checks it first, because calling an empty std::function throws.
    std::function<void (double)> onChange;
};

class FixedPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedPlayHead (std::optional<double> bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        // A position is returned even without a tempo, so the handler sees a host that is present
        // but silent about tempo, which differs from a null play head.
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

    std::optional<double> bpm;
};
} // namespace

TEST (DawSyncHandler, StartsAt120AndIgnoresChangesWithinTheTolerance)
{
    DawSyncHandler handler;
    RecordingListener listener;
    handler.addListener (&listener);

    // Doubles near 120 are about 1.4e-14 apart, so this argument really is the next value above
    // 120. The exact comparison below shows that it was ignored, not stored.
    handler.setTempo (120.0 + 1.0e-14, juce::sendNotificationSync);
    EXPECT_EQ (handler.getTempo(), 120.0);
    EXPECT_TRUE (listener.heard.empty());

    handler.setTempo (121.0, juce::sendNotificationSync);
    ASSERT_EQ (listener.heard.size(), 1u);
    EXPECT_EQ (listener.heard[0], 121.0);
    EXPECT_EQ (listener.tempo.load(), 121.0);
    handler.removeListener (&listener);
}

TEST (DawSyncHandler, RejectsTempiThatAreNotFiniteOrOutOfRange)
{
    DawSyncHandler handler;
    RecordingListener listener;
    handler.addListener (&listener);

    // 0.5 and 1000.0 are finite and positive but outside the range, while 999.0 is accepted below.
    // NaN needs care because every ordered comparison with it is false, so a test for too low or
    // too high would let it through.
    for (const double bad : { 0.0, -120.0, 0.5, 1000.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity() })
    {
        handler.setTempo (bad, juce::sendNotificationSync);
        EXPECT_EQ (handler.getTempo(), 120.0) << bad;
    }

    EXPECT_TRUE (listener.heard.empty());

    handler.setTempo (1.0, juce::sendNotificationSync);
    handler.setTempo (999.0, juce::sendNotificationSync);
    EXPECT_EQ (handler.getTempo(), 999.0);
    handler.removeListener (&listener);
}

TEST (DawSyncHandler, AsynchronousChangeWaitsForABlockWithAPlayHead)
{
    DawSyncHandler handler;
    RecordingListener listener;
    handler.addListener (&listener);

    handler.setTempo (90.0, juce::sendNotificationAsync);
    EXPECT_TRUE (listener.heard.empty());
    EXPECT_TRUE (handler.isTempoChangePending());

    handler.processPlayHead (nullptr);
    EXPECT_TRUE (listener.heard.empty());
    EXPECT_TRUE (handler.isTempoChangePending());

    // The play head only has to exist: one that reports no tempo still triggers the pending
    // announcement.
    FixedPlayHead noTempo (std::nullopt);
    handler.processPlayHead (&noTempo);
    ASSERT_EQ (listener.heard.size(), 1u);
    EXPECT_EQ (listener.heard[0], 90.0);
    EXPECT_FALSE (handler.isTempoChangePending());
    EXPECT_EQ (handler.getTempo(), 90.0); // a host without tempo leaves it alone
    handler.removeListener (&listener);
}

TEST (DawSyncHandler, HostTempoIsAnnouncedAtOnce)
{
    DawSyncHandler handler;
    RecordingListener listener;
    handler.addListener (&listener);

    FixedPlayHead host (140.0);
    handler.processPlayHead (&host);
    // The second block reports the same tempo, which is no change, so the listener hears 140 once.
    handler.processPlayHead (&host);
    ASSERT_EQ (listener.heard.size(), 1u);
    EXPECT_EQ (listener.heard[0], 140.0);

    // A host's tempo is held to the same limits as a caller's: 0 is dropped and 140 stays.
    FixedPlayHead broken (0.0);
    handler.processPlayHead (&broken);
    EXPECT_EQ (handler.getTempo(), 140.0);
    handler.removeListener (&listener);
}

TEST (DawSyncHandler, WithoutListenersNothingStaysPending)
{
    DawSyncHandler handler;
    // With nobody to tell there is nothing to wait for; a flag left set could announce an old
    // change to a listener added later.
    handler.setTempo (100.0, juce::sendNotificationAsync);
    EXPECT_EQ (handler.getTempo(), 100.0);
    EXPECT_FALSE (handler.isTempoChangePending());
}

TEST (DawSyncHandler, AChangeMadeDuringTheAnnouncementIsNotLost)
{
    DawSyncHandler handler;
    RecordingListener listener;
    handler.addListener (&listener);

    // Another thread's asynchronous change lands while the listeners are being told of the first one.
    listener.onChange = [&] (double bpm)
    {
        // The test for 90 keeps the listener from setting a tempo again when 95 is announced. This
        // call runs inside processPlayHead, so the pending flag must be cleared before the
        // listeners are called; cleared afterwards, it would wipe out the request for 95.
        if (bpm == 90.0)
            handler.setTempo (95.0, juce::sendNotificationAsync);
    };

    handler.setTempo (90.0, juce::sendNotificationAsync);
    FixedPlayHead noTempo (std::nullopt);
    handler.processPlayHead (&noTempo);
    EXPECT_TRUE (handler.isTempoChangePending());
    handler.processPlayHead (&noTempo);

    ASSERT_EQ (listener.heard.size(), 2u);
    EXPECT_EQ (listener.heard[1], 95.0);
    handler.removeListener (&listener);
}

TEST (DawSyncHandler, AddingTwiceRegistersOnceWithoutACallback)
{
    DawSyncHandler handler;
    // Set before the listener exists: on being added it receives 133 in its own tempo member,
    // without a callback.
    handler.setTempo (133.0, juce::sendNotificationSync);

    RecordingListener listener;
    handler.addListener (&listener);
    handler.addListener (&listener);
    EXPECT_EQ (handler.getNumListeners(), 1);
    EXPECT_EQ (listener.registrationCount, 1);
    EXPECT_EQ (listener.tempo.load(), 133.0);
    EXPECT_TRUE (listener.heard.empty());

    handler.removeListener (&listener);
    // The second removal must do nothing: the registration count ends at 0, not at -1.
    handler.removeListener (&listener);
    EXPECT_EQ (listener.registrationCount, 0);
    EXPECT_EQ (handler.getNumListeners(), 0);
}

TEST (DawSyncHandler, AListenerMayRemoveItselfWhileBeingNotified)
{
    DawSyncHandler handler;
    RecordingListener first, second;
    handler.addListener (&first);
    handler.addListener (&second);
    // The removal happens while the handler is going through its listeners, and the second one
    // must still be reached in the same round.
    first.onChange = [&] (double) { handler.removeListener (&first); };

    handler.setTempo (80.0, juce::sendNotificationSync);
    EXPECT_EQ (first.heard.size(), 1u);
    EXPECT_EQ (second.heard.size(), 1u);

    handler.setTempo (81.0, juce::sendNotificationSync);
    EXPECT_EQ (first.heard.size(), 1u);
    EXPECT_EQ (second.heard.size(), 2u);
    handler.removeListener (&second);
}

TEST (DawSyncHandler, StateRoundTripsAndInvalidStateKeepsTheTempo)
{
    DawSyncHandler source;
    source.setTempo (87.5, juce::sendNotificationSync);

    juce::ValueTree hostState ("state");
    hostState.appendChild (source.getState(), nullptr);
    EXPECT_EQ (source.getState().getType().toString(), "dawSyncHandler");

    DawSyncHandler restored;
    RecordingListener listener;
    restored.addListener (&listener);
    // setState is handed the whole host state and finds the handler's own tree among its children.
    restored.setState (hostState);
    EXPECT_EQ (restored.getTempo(), 87.5);
    EXPECT_TRUE (listener.heard.empty()); // told at the next block with a play head

    // The void value stands for a missing property and is not written at all; the others are
    // present but zero, text that is no number, and beyond the range.
    for (const juce::var& bad : { juce::var(), juce::var (0.0), juce::var ("abc"), juce::var (5000.0) })
    {
        juce::ValueTree state ("dawSyncHandler");
        if (! bad.isVoid())
            state.setProperty ("tempo", bad, nullptr);
        restored.setState (state);
        EXPECT_EQ (restored.getTempo(), 87.5) << bad.toString();
    }

    restored.removeListener (&listener);
}

TEST (DawSyncHandler, MessageThreadMayAddAndRemoveWhileTheAudioThreadNotifies)
{
    DawSyncHandler handler;
    std::atomic<bool> running { true };
    std::atomic<int> calls { 0 };

    struct CountingListener : DawSyncHandler::Listener
    {
        explicit CountingListener (std::atomic<int>& c) : count (c) {}
        void tempoChanged (double) override { count.fetch_add (1); }
        std::atomic<int>& count;
    };

    std::thread audio ([&]
    {
        double bpm = 100.0;
        while (running.load())
        {
            // Runs from 101 up to 201 and then restarts at 100. Each value is in range and at
            // least 1 away from the last, so no call is ignored as unchanged.
            bpm = bpm > 200.0 ? 100.0 : bpm + 1.0;
            handler.setTempo (bpm, juce::sendNotificationSync);
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // Each listener is destroyed right after removal: a late call would touch freed memory.
        auto listener = std::make_unique<CountingListener> (calls);
        handler.addListener (listener.get());
        // Once this returns, no call to the listener may still be running on the other thread,
        // because the unique_ptr deletes it at the end of the iteration.
        handler.removeListener (listener.get());
    }

    running.store (false);
    // The thread uses the handler and the flag by reference, so it must have ended before they go
    // out of scope.
    audio.join();
    EXPECT_EQ (handler.getNumListeners(), 0);
}
