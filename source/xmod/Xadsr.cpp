/*
 * Turns the sub-parameters, the host tempo and the note events into one modulation offset per
 * block. A run applies the sub-parameters first, then moves the envelope to the block's last
 * sample and scales the shaped level by amount and velocity. Tempo and sync changes only raise
 * flags, and the next update then recomputes all four stage times. Until every source is bound, an
 * update changes nothing.
 */
#include "xmod/Xadsr.h"

#include "parameters/ParameterBase.h"

namespace osmira::xmod
{
Xadsr::Xadsr (dsp::DawSyncHandler& tempoSourceToUse)
    : tempoSource (tempoSourceToUse)
{
    tempoSource.addListener (this);
}

void Xadsr::setSources (const juce::Array<juce::AudioProcessorParameter*>& newSources)
{
    sources = newSources;
    allBound = true;

    for (size_t i = 0; i < inlets.size(); ++i)
    {
        // juce::Array answers null for an index past its end, so a list that is too short stays
        // unbound, as does one with a parameter of another type.
        inlets[i] = dynamic_cast<const ParameterBase*> (sources[(int) i]);
        allBound = allBound && inlets[i] != nullptr;
    }
}

float Xadsr::valueOf (Inlets inlet) const noexcept
{
    return inlets[(size_t) inlet]->getBlockValue();
}

void Xadsr::tempoChanged (double bpm)
{
    currentTempo = static_cast<float> (bpm);
    tempoHasChanged = true;
}

void Xadsr::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    envelope.setSampleRate (newSampleRate);
    reset();
}

void Xadsr::noteOn (float newVelocity) noexcept
{
    gate = true;
    velocity = newVelocity;
    envelope.noteOn();
}

void Xadsr::noteOff() noexcept
{
    gate = false;
    envelope.noteOff();
}

void Xadsr::reset() noexcept
{
    gate = false;
    envelope.reset();
}

void Xadsr::updateParameters() noexcept
{
    if (! allBound)
        return;

    envelope.setLoop (valueOf (Loop) != 0.0f);
    const auto sync = valueOf (Sync) != 0.0f;
    syncChanged = syncChanged || sync != syncOn;
    syncOn = sync;
    amount = valueOf (Amount);
    velocitySensitivity = valueOf (Velocity);
    updateTimeParameters();

    const auto sustain = valueOf (Sustain);
    if (! juce::approximatelyEqual (sustain, envelope.getSustainTarget()))
        envelope.setSustainLevel (sustain);

    envelope.setAttackCurve (valueOf (AttackCurve) * 6.0f);
    envelope.setDecayCurve (valueOf (DecayCurve) * 6.0f);
    envelope.setReleaseCurve (valueOf (ReleaseCurve) * 6.0f);
}

void Xadsr::updateTimeParameters() noexcept
{
    static constexpr Inlets timeInlets[] { Delay, Attack, Decay, Release };

    for (size_t i = 0; i < lastTimes.size(); ++i)
    {
        const auto position = valueOf (timeInlets[i]);

        // lastTimes starts at -1, outside 0..1, so the first update sets all four times. A tempo
        // or sync change bypasses the comparison because the same position then means another
        // time.
        if (! (syncChanged || tempoHasChanged) && juce::approximatelyEqual (position, lastTimes[i]))
            continue;

        lastTimes[i] = position;
        // When synced this is in beats: 1 beat at 120 BPM becomes 60 / 120 = 0.5 s. The floor of 1
        // BPM prevents a division by zero.
        auto seconds = Range::fromNormalised (position, syncOn);

        if (syncOn)
            seconds *= 60.0f / juce::jmax (1.0f, currentTempo);

        if (timeInlets[i] == Delay)
            envelope.setDelayTime (seconds);
        else if (timeInlets[i] == Attack)
            envelope.setAttackTime (seconds);
        else if (timeInlets[i] == Decay)
            envelope.setDecayTime (seconds);
        else
            envelope.setReleaseTime (seconds);
    }

    syncChanged = false;
    tempoHasChanged = false;
}

float Xadsr::getNextValue() noexcept
{
    if (juce::approximatelyEqual (amount, 0.0f))
    {
        // Still shaped, so a later note-off falls from the level the envelope really has.
        envelope.getNextValue();
        return 0.0f;
    }

    const auto shaped = envelope.getNextValue();
    // Sensitivity 0 gives a velocity factor of 1, sensitivity 1 the velocity itself; velocity 0.5
    // at sensitivity 0.5 gives -0.5 * 0.5 + 1 = 0.75.
    return ((velocity - 1.0f) * velocitySensitivity + 1.0f) * (shaped * amount);
}

float Xadsr::run (int numSamples) noexcept
{
    updateParameters();
    envelope.process (numSamples - 1);
    return getNextValue();
}
} // namespace osmira::xmod
