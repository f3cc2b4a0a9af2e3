#include "synth/ModulationSource.h"

namespace osmira::synth
{
namespace
{
    const juce::Identifier enableMpeProperty { "enableMpe" };
    constexpr float initialRiseMilliseconds = 1.0f;
    constexpr float initialFallMilliseconds = 100.0f;
} // namespace

ModulationSource::ModulationSource()
{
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

    settings.removeListener (this);
    settings = std::move (instanceSettings);
    settings.addListener (this);
    // Read at once too: with MPE already on, the sums must use the MPE sources from the first note.
    mpeEnabled.store (settings.isValid() && static_cast<bool> (settings.getProperty (enableMpeProperty, false)));

    riseWatcher = std::make_unique<ParameterValueWatcher> (pressureRise, [this] (float ms) { setRiseTime (ms); });
    fallWatcher = std::make_unique<ParameterValueWatcher> (pressureFall, [this] (float ms) { setFallTime (ms); });
    if (pressureRise != nullptr)
        setRiseTime (pressureRise->load());
    if (pressureFall != nullptr)
        setFallTime (pressureFall->load());
    follower.reset();
}

void ModulationSource::prepare (double sampleRate)
{
    smoothed[velocity].reset (sampleRate, velocityRampSeconds);
    smoothed[releaseVelocity].reset (sampleRate, velocityRampSeconds);
    smoothed[aftertouch].reset (sampleRate, aftertouchRampSeconds);
    smoothed[timbre].reset (sampleRate, aftertouchRampSeconds);

    follower.prepare ({ sampleRate, 1, 1 });
    prepared = true;
}

void ModulationSource::process (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (auto& value : smoothed)
        value.skip (numSamples);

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

    for (int i = 0; i < numSamples; ++i)
        y = follower.processSample (0, x);
    follower.snapToZero();
    pressure = y;
}

float ModulationSource::getDestinationAmount (int k) const noexcept
{
    if (destinations == nullptr || k < 0 || k >= numDestinations)
        return 0.0f;

    const auto& a = *destinations;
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
    if (ramp)
        smoother.setTargetValue (value);
    else
        smoother.setCurrentAndTargetValue (value);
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
    pressureInput = x;
    if (restart)
    {
        follower.reset();
        pressure = x;
    }
}

void ModulationSource::setRiseTime (float milliseconds) noexcept
{
    follower.setAttackTime (milliseconds);
}

void ModulationSource::setFallTime (float milliseconds) noexcept
{
    follower.setReleaseTime (milliseconds);
}

void ModulationSource::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == settings && property == enableMpeProperty)
        mpeEnabled.store (static_cast<bool> (tree.getProperty (property, false)));
}
} // namespace osmira::synth
