/*
 * Drives a float parameter with its own LFOs and envelopes and queues it again while something
 * still moves it. The constructor creates the sub-parameters and one modulator pair;
 * connectModulators then binds them, and each Amount listener flips an atomic flag that is checked
 * before a modulator runs. Voice events keep a voice count and the latest voice, which decide
 * whether modulation goes on and which modulator feeds the display. The display rings are created
 * on the message thread and published to the audio thread through atomic pointers.
 */
#include "parameters/XmoddedParameterBase.h"

#include "parameters/ParameterKinds.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"

#include <cmath>

namespace osmira
{
// Constructing xmodParameters already places the 22 sub-parameters in the group. One modulator
// pair is made here; a kind that needs one per voice has to add the rest.
XmoddedParameterBase::XmoddedParameterBase (const juce::String& parameterId, const juce::String& parameterName,
                                            juce::NormalisableRange<float> valueRange, float defaultValue,
                                            Parameters& parameters, halvane::ProcessorParameterGroup& group,
                                            dsp::DawSyncHandler& tempoSourceToUse,
                                            std::function<juce::String (float, int)> valueToText,
                                            std::function<float (const juce::String&)> textToValue)
    : ParameterFloat (parameterId, parameterName, valueRange, defaultValue, std::move (valueToText), std::move (textToValue)),
      tempoSource (tempoSourceToUse),
      xmodParameters (group, parameterId, parameterName, parameters)
{
    addModulators (1);
}

XmoddedParameterBase::~XmoddedParameterBase()
{
    // Has to run before the arrays are destroyed, since the modulators are listeners of the tempo
    // source. After an earlier explicit call it does nothing.
    removeTempoListeners();
}

// count is the total wanted, not an increment: after the constructor's 1, a call with 8 adds seven
// pairs, and a smaller count changes nothing.
void XmoddedParameterBase::addModulators (int count)
{
    while (lfos.size() < count)
        lfos.add (new xmod::Xlfo (tempoSource));

    while (envelopes.size() < count)
        envelopes.add (new xmod::Xadsr (tempoSource));
}

xmod::Xlfo* XmoddedParameterBase::getXlfo (int voiceIndex)
{
    // OwnedArray's index operator is bounds-checked, which is where the null for an unknown slot
    // comes from.
    return lfos[voiceIndex];
}

xmod::Xadsr* XmoddedParameterBase::getXadsr (int voiceIndex)
{
    return envelopes[voiceIndex];
}

void XmoddedParameterBase::connectModulators()
{
    const auto lfoParameters = xmodParameters.getLfoParameters();
    const auto adsrParameters = xmodParameters.getAdsrParameters();

    for (auto* lfo : lfos)
        lfo->setSources (lfoParameters);

    for (auto* envelope : envelopes)
        envelope->setSources (adsrParameters);

    // Index 2 is the Amount row of the LFO table. If the lookup came back empty, the index gives
    // null and bindAmount attaches nothing.
    bindAmount (lfoAmountListener, lfoParameters[2], lfoAmount, lfoAmountWasZero, lfoActive);
    bindAmount (envelopeAmountListener, adsrParameters[xmod::Xadsr::Amount], envelopeAmount, envelopeAmountWasZero, envelopeActive);
}

void XmoddedParameterBase::bindAmount (halvane::AsyncAudioParameterListener& listener, juce::AudioProcessorParameter* amount,
                                       ParameterFloat*& amountParameter, bool& wasZero, std::atomic<bool>& active)
{
    amountParameter = dynamic_cast<ParameterFloat*> (amount);

    if (amountParameter == nullptr)
        return;

    // wasZero and active refer to members of this object, so the stored callback may use them
    // after bindAmount has returned.
    listener.attachToParameter (amountParameter, [this, &wasZero, &active] (float amountValue)
    {
        // Amount is signed, so its magnitude is passed: -0.3 counts as 0.3 and switches on like a
        // positive amount. Switching off marks a change too, since the value needs one more update
        // without the modulator.
        callOnZeroTransition (
            wasZero, std::abs (amountValue),
            [this, &active] { markChanged(); active = true; },
            [this, &active] { markChanged(); active = false; });
    });
}

void XmoddedParameterBase::setSampleRate (float newSampleRate)
{
    ParameterFloat::setSampleRate (newSampleRate);

    for (auto* lfo : lfos)
        lfo->setSampleRate (newSampleRate);

    for (auto* envelope : envelopes)
        envelope->setSampleRate (newSampleRate);
}

void XmoddedParameterBase::voiceStarted (int voiceIndex, int, float)
{
    // The post-increment yields the count before this voice, so only the step from 0 to 1 makes
    // first true.
    const auto first = voiceCount++ == 0;
    currentVoiceIndex = voiceIndex;

    // Modulators that rest without voices left the queue with the last one: the first voice brings
    // the parameter back.
    if (first && ! modulatesWithoutVoices() && (lfoActive.load() || envelopeActive.load()))
        markChanged();
}

// A released voice still counts until it stops, so the base has nothing to update here.
void XmoddedParameterBase::voiceReleased (int) {}

void XmoddedParameterBase::voiceStopped (int)
{
    // Lowers the count but never below 0. A failed exchange reloads count and the loop tests it
    // again. A stop without a matching start thus leaves 0, not -1, which would make the next
    // voiceStarted miss its first voice.
    auto count = voiceCount.load();
    while (count > 0 && ! voiceCount.compare_exchange_weak (count, count - 1)) {}
}

float XmoddedParameterBase::advanceBaseValue (int numSamples) noexcept
{
    return getSmoother().advance (numSamples);
}

namespace
{
    /** Hands the ring to the shown modulator and takes it from the others; stores only on a change. */
    template <typename Modulator, typename Ring>
    void routeDisplay (Modulator& modulator, Ring* ring, bool shown) noexcept
    {
        auto* wanted = shown ? ring : nullptr;
        if (modulator.getDisplayRing() != wanted)
            modulator.setDisplayRing (wanted);
    }
} // namespace

void XmoddedParameterBase::setDisplayEnabled (bool shouldDisplay)
{
    // Counts the open views: two on and one off leave 1, so capture goes on; a surplus off stays
    // at 0.
    displayViews = shouldDisplay ? displayViews + 1 : std::max (0, displayViews - 1);
    const auto on = displayViews > 0;

    // One test covers both rings because they are created together. Each ring is complete before
    // its release store, which pairs with the acquire load in runLfo or runEnvelope.
    if (on && lfoDisplayStorage == nullptr)
    {
        lfoDisplayStorage = std::make_unique<xmod::Xlfo::Ring>();
        envelopeDisplayStorage = std::make_unique<xmod::XadsrEnvelope::Ring>();
        lfoDisplayRing.store (lfoDisplayStorage.get(), std::memory_order_release);
        envelopeDisplayRing.store (envelopeDisplayStorage.get(), std::memory_order_release);
    }

    // Switched off before it was ever on: there is no ring to stop.
    if (lfoDisplayStorage == nullptr)
        return;

    // Values left from an earlier capture are stale; the message thread is the rings' only reader.
    if (on && ! lfoDisplayStorage->isCaptureEnabled())
    {
        // Emptied before capture is enabled below, so no fresh value is thrown away; a second view
        // joining a running capture skips this.
        for (float stale; lfoDisplayStorage->pop (stale);) {}
        for (float stale; envelopeDisplayStorage->pop (stale);) {}
    }

    lfoDisplayStorage->setCaptureEnabled (on);
    envelopeDisplayStorage->setCaptureEnabled (on);
}

float XmoddedParameterBase::runLfo (int index, int numSamples) noexcept
{
    if (! lfoActive.load())
        return 0.0f;

    auto* lfo = lfos[index];
    if (lfo == nullptr)
        return 0.0f;

    // Checked on each run because the current voice can change in between. Comparing with the
    // virtual getXlfo also suits a kind that answers with one modulator for every voice. Relaxed
    // order is enough for an index that only picks the display source.
    if (auto* ring = lfoDisplayRing.load (std::memory_order_acquire))
        routeDisplay (*lfo, ring, lfo == getXlfo (currentVoiceIndex.load (std::memory_order_relaxed)));

    return lfo->run (numSamples);
}

float XmoddedParameterBase::runEnvelope (int index, int numSamples) noexcept
{
    if (! envelopeActive.load())
        return 0.0f;

    auto* envelope = envelopes[index];
    if (envelope == nullptr)
        return 0.0f;

    // Here the ring goes to the envelope object inside the Xadsr, not to the Xadsr itself.
    if (auto* ring = envelopeDisplayRing.load (std::memory_order_acquire))
        routeDisplay (envelope->getEnvelope(), ring, envelope == getXadsr (currentVoiceIndex.load (std::memory_order_relaxed)));

    return envelope->run (numSamples);
}

void XmoddedParameterBase::stayQueuedWhileModulating() noexcept
{
    const auto amountRamping = (lfoAmount != nullptr && lfoAmount->getSmoother().isRamping())
                            || (envelopeAmount != nullptr && envelopeAmount->getSmoother().isRamping());

    // An active modulator with no voice counted holds only a kind that modulates without voices in
    // the queue; a ramp of the base value or of an amount holds any kind there.
    const auto modulating = (lfoActive.load() || envelopeActive.load()) && (getVoiceCount() > 0 || modulatesWithoutVoices());
    if (getSmoother().isRamping() || amountRamping || modulating)
        markChanged();
}

void XmoddedParameterBase::seedRandomSources (std::uint64_t seed) noexcept
{
    // Each slot gets a seed derived from its index, so the voices' LFOs do not all start from the
    // same one.
    for (int i = 0; i < lfos.size(); ++i)
        lfos[i]->setRandomSeed (halvane::RandomSource::deriveSeed (seed, (std::uint64_t) i));
}

void XmoddedParameterBase::removeTempoListeners()
{
    if (tempoListenersRemoved)
        return;

    tempoListenersRemoved = true;

    for (auto* lfo : lfos)
        lfo->getTempoSource().removeListener (lfo);

    for (auto* envelope : envelopes)
        envelope->getTempoSource().removeListener (envelope);
}
} // namespace osmira
