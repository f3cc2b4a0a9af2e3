#include "dsp/DawSyncHandler.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/Identifiers.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace osmira::dsp
{
namespace
{
    // Depth of notifications running on this thread: a listener that unregisters from inside its own
    // tempoChanged must not wait for the walk it is part of.
    thread_local int notificationDepth = 0;

    bool isAcceptableTempo (double bpm) noexcept
    {
        return std::isfinite (bpm) && bpm >= DawSyncHandler::minimumTempo && bpm <= DawSyncHandler::maximumTempo;
    }
} // namespace

DawSyncHandler::DawSyncHandler()
{
    publish (std::make_unique<Snapshot>());
}

DawSyncHandler::~DawSyncHandler()
{
    listeners.store (nullptr);
}

void DawSyncHandler::setTempo (double bpm, juce::NotificationType notification)
{
    if (! isAcceptableTempo (bpm))
        return;

    if (halvane::approximatelyEqual (bpm, tempo.load()))
        return;

    tempo.store (bpm);

    if (getNumListeners() == 0)
        return;

    if (notification == juce::sendNotificationSync)
        notifyListeners();
    else
        tempoChangePending.store (1);
}

int DawSyncHandler::getNumListeners() const noexcept
{
    activeReaders.fetch_add (1);
    const auto* snapshot = listeners.load();
    const auto count = snapshot != nullptr ? static_cast<int> (snapshot->size()) : 0;
    activeReaders.fetch_sub (1);
    return count;
}

void DawSyncHandler::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock scope (writerLock);
    listener->tempo.store (tempo.load());

    if (std::find (currentSnapshot->begin(), currentSnapshot->end(), listener) != currentSnapshot->end())
        return;

    ++listener->registrationCount;
    auto next = std::make_unique<Snapshot> (*currentSnapshot);
    next->push_back (listener);
    publish (std::move (next));
}

void DawSyncHandler::removeListener (Listener* listener)
{
    const juce::ScopedLock scope (writerLock);

    const auto found = std::find (currentSnapshot->begin(), currentSnapshot->end(), listener);
    if (found == currentSnapshot->end())
        return;

    --listener->registrationCount;
    auto next = std::make_unique<Snapshot> (*currentSnapshot);
    next->erase (next->begin() + (found - currentSnapshot->begin()));
    publish (std::move (next));
}

void DawSyncHandler::publish (std::unique_ptr<Snapshot> next)
{
    listeners.store (next.get());

    if (currentSnapshot != nullptr)
        retiredSnapshots.push_back (std::move (currentSnapshot));

    currentSnapshot = std::move (next);

    if (notificationDepth > 0)
        return; // freed by a later change, once the walk we are inside has finished

    // Every notification that may still hold a retired snapshot counted itself in before loading it;
    // one that starts now sees the new snapshot. Notifications are short, so this wait is brief.
    while (activeReaders.load() != 0)
        std::this_thread::yield();

    retiredSnapshots.clear();
}

void DawSyncHandler::notifyListeners()
{
    activeReaders.fetch_add (1);
    ++notificationDepth;

    if (const auto* snapshot = listeners.load())
    {
        const auto bpm = tempo.load();

        for (auto* listener : *snapshot)
        {
            listener->tempo.store (bpm);
            listener->tempoChanged (bpm);
        }
    }

    --notificationDepth;
    activeReaders.fetch_sub (1);
}

void DawSyncHandler::processPlayHead (juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return;

    if (const auto position = playHead->getPosition())
        if (const auto bpm = position->getBpm())
            setTempo (*bpm, juce::sendNotificationSync);

    // Clear before announcing, so a change made meanwhile stays pending instead of being lost.
    if (tempoChangePending.exchange (0) != 0)
        notifyListeners();
}

juce::ValueTree DawSyncHandler::getState() const
{
    juce::ValueTree state (ids::keys::dawSyncHandler);
    state.setProperty (ids::keys::tempo, getTempo(), nullptr);
    return state;
}

void DawSyncHandler::setState (const juce::ValueTree& state)
{
    const auto own = state.hasType (ids::keys::dawSyncHandler) ? state : state.getChildWithName (ids::keys::dawSyncHandler);

    if (! own.isValid() || ! own.hasProperty (ids::keys::tempo))
        return;

    setTempo (static_cast<double> (own.getProperty (ids::keys::tempo)), juce::sendNotificationAsync);
}
} // namespace osmira::dsp
