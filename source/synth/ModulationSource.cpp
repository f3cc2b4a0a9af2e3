/*
 * Smooths a note's or layer's performance values and sums them, weighted by the amount table, into
 * one number per destination. Setters only place targets; process moves the ramps and the pressure
 * follower forward by a block, and getDestinationAmount reads wherever they stand. Ramps are
 * linear inside, and an eased move merely bends the value as it is read, so every reader has to go
 * through Smoothed::getCurrentValue. Times and ramp lengths depend on the sample rate, so values
 * jump instead of ramping until prepare has run.
 */
#include "synth/ModulationSource.h"

#include <cmath>

namespace osmira::synth
{
namespace
{
    const juce::Identifier enableMpeProperty { "enableMpe" };
    constexpr float initialRiseMilliseconds = 1.0f;
    constexpr float initialFallMilliseconds = 100.0f;

    // The two velocities use the short ramp, aftertouch and timbre the long one: at 44100 Hz that
    // is 22 and 2205 whole steps.
    double getUsualRampSeconds (ModulationSource::Source source) noexcept
    {
        return source == ModulationSource::velocity || source == ModulationSource::releaseVelocity ? ModulationSource::velocityRampSeconds
                                                                                                     : ModulationSource::aftertouchRampSeconds;
    }
} // namespace

ModulationSource::ModulationSource()
{
    // These times apply until bind supplies the layer's own; a null pointer there leaves them in
    // force.
    follower.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    follower.setAttackTime (initialRiseMilliseconds);
    follower.setReleaseTime (initialFallMilliseconds);
    follower.reset();
}

ModulationSource::~ModulationSource()
{
    settings.removeListener (this);
}

void ModulationSource::bind (const LayerDestinations* table, juce::ValueTree instanceSettings,
                             const std::atomic<float>* pressureRise, const std::atomic<float>* pressureFall)
{
    destinations = table;

    // Detached before the swap, so after a second bind only the new tree's changes reach the MPE
    // flag.
    settings.removeListener (this);
    settings = std::move (instanceSettings);
    settings.addListener (this);
    // Read at once too: with MPE already on, the sums must use the MPE sources from the first note.
    mpeEnabled.store (settings.isValid() && static_cast<bool> (settings.getProperty (enableMpeProperty, false)));

    // The callbacks capture this, so the object must stay at its address. They run from process,
    // when check sees a change.
    riseWatcher = std::make_unique<ParameterValueWatcher> (pressureRise, [this] (float ms) { setRiseTime (ms); });
    fallWatcher = std::make_unique<ParameterValueWatcher> (pressureFall, [this] (float ms) { setFallTime (ms); });
    if (pressureRise != nullptr)
        setRiseTime (pressureRise->load());
    if (pressureFall != nullptr)
        setFallTime (pressureFall->load());
    follower.reset();
}

void ModulationSource::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (const auto source : { velocity, releaseVelocity, aftertouch, timbre })
    {
        auto& value = smoothed[(size_t) source];
        value.ramp.reset (sampleRate, getUsualRampSeconds (source));
        // The ramp now rests at its target, so a leftover easing flag would have nothing to bend.
        value.eased = false;
    }

    // One channel is enough, since pressure is a single control value stepped by hand in process.
    follower.prepare ({ sampleRate, 1, 1 });
    prepared = true;
}

void ModulationSource::process (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (auto& value : smoothed)
        value.ramp.skip (numSamples);

    // Polled ahead of the early returns below, so a time changed while there is no pressure is in
    // place when pressure arrives.
    if (riseWatcher != nullptr)
        riseWatcher->check();
    if (fallWatcher != nullptr)
        fallWatcher->check();

    if (! prepared)
        return;

    const auto x = std::abs (pressureInput);
    auto y = pressure;

    // No pressure and a follower at rest: it would compute exact zeros for every sample.
    if (x == 0.0f && y == 0.0f)
        return;

    // The input is constant over the block, but the follower still steps once per sample, so its
    // rise and fall do not depend on the block size. Only the last value is kept.
    for (int i = 0; i < numSamples; ++i)
        y = follower.processSample (0, x);
    // Clears a tiny remainder in the follower's state, so a long fall does not linger in denormal
    // numbers.
    follower.snapToZero();
    pressure = y;
}

float ModulationSource::getDestinationAmount (int k) const noexcept
{
    if (destinations == nullptr || k < 0 || k >= numDestinations)
        return 0.0f;

    const auto& a = *destinations;
    // Velocity counts in both modes. With MPE off, amounts 40 and 20 for velocity 0.5 and
    // aftertouch 0.25 give 20 + 5 = 25.
    auto sum = a.getAmount (LayerDestinations::velocityBase, k) * smoothed[velocity].getCurrentValue();

    if (isMpeEnabled())
    {
        sum += a.getAmount (LayerDestinations::releaseVelocityBase, k) * smoothed[releaseVelocity].getCurrentValue();
        sum += a.getAmount (LayerDestinations::timbreBase, k) * smoothed[timbre].getCurrentValue();
        sum += a.getAmount (LayerDestinations::pressureBase, k) * pressure;
    }
    else
    {
        sum += a.getAmount (LayerDestinations::aftertouchBase, k) * smoothed[aftertouch].getCurrentValue();
    }

    return sum;
}

void ModulationSource::set (Source source, float value, bool ramp) noexcept
{
    auto& smoother = smoothed[(size_t) source];
    const auto from = ramp && prepared ? smoother.getCurrentValue() : value; // also from inside an eased move
    // During an eased move the ramp's raw value differs from the one being read. Pinning the ramp
    // to the value read lets moveTo start there without a step. With no ramp wanted, from equals
    // value and the move has no distance.
    smoother.ramp.setCurrentAndTargetValue (from);
    smoother.eased = false;
    smoother.moveTo (value, (int) std::floor (getUsualRampSeconds (source) * sampleRate));
}

void ModulationSource::easeTo (Source source, float value, double seconds) noexcept
{
    auto& smoother = smoothed[(size_t) source];
    const auto from = smoother.getCurrentValue();
    const auto steps = prepared ? (int) std::floor (seconds * sampleRate) : 0; // no rate yet: nothing to ease over

    smoother.ramp.setCurrentAndTargetValue (from);
    // Kept because the ramp itself forgets its start, which getCurrentValue needs to work out the
    // progress.
    smoother.easedFrom = from;
    smoother.eased = true;
    smoother.moveTo (value, steps);
}

float ModulationSource::Smoothed::getCurrentValue() const noexcept
{
    const auto linear = ramp.getCurrentValue();
    const auto span = ramp.getTargetValue() - easedFrom;
    // A finished ramp returns its exact target, and the test for a zero span avoids dividing by
    // zero below.
    if (! eased || ! ramp.isSmoothing() || span == 0.0f)
        return linear;

    // Easing from 0.2 to 1.0 with the ramp at 0.4 gives progress 0.25, a cosine weight of about
    // 0.146 and a result of about 0.317.
    const auto progress = (linear - easedFrom) / span;
    return easedFrom + span * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * progress));
}

void ModulationSource::Smoothed::moveTo (float value, int numSteps) noexcept
{
    // LinearSmoothedValue takes a new length only by jumping to its target: keep where it is.
    const auto current = ramp.getCurrentValue();
    ramp.reset (numSteps);
    ramp.setCurrentAndTargetValue (current);
    // With zero steps this jumps straight to value, which is how easeTo acts before prepare.
    ramp.setTargetValue (value);
}

float ModulationSource::getCurrent (Source source) const noexcept
{
    return smoothed[(size_t) source].getCurrentValue();
}

float ModulationSource::getTarget (Source source) const noexcept
{
    return smoothed[(size_t) source].getTargetValue();
}

void ModulationSource::setPressure (float x, bool restart) noexcept
{
    // Only stored here; the follower moves toward it in later process calls.
    pressureInput = x;
    if (restart)
    {
        follower.reset();
        pressure = x;
    }
}

void ModulationSource::setRiseTime (float milliseconds) noexcept
{
    // Changes the speed but not the level reached, so the time can move while pressure is held.
    follower.setAttackTime (milliseconds);
}

void ModulationSource::setFallTime (float milliseconds) noexcept
{
    follower.setReleaseTime (milliseconds);
}

void ModulationSource::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Listeners also hear changes in child trees, so the tree is compared as well as the property.
    // A removed property reads as off.
    if (tree == settings && property == enableMpeProperty)
        mpeEnabled.store (static_cast<bool> (tree.getProperty (property, false)));
}
} // namespace osmira::synth
