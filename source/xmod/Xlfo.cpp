#include "xmod/Xlfo.h"

#include "parameters/ParameterBase.h"

namespace osmira::xmod
{
namespace
{
struct ShapeCode
{
    int type;
    float polarity;
    float scale;
};

// Shape index to waveform: Sine, Triangle, Ramp Up, Ramp Down, Square, Unipolar Square, Brown Noise,
// Random Sine. Ramp Down is the rising ramp with its sign flipped; brown noise is scaled to sit in range.
constexpr ShapeCode shapeCodes[] {
    { LfoCore::sine,           1.0f, 1.0f },
    { LfoCore::triangle,       1.0f, 1.0f },
    { LfoCore::saw,            1.0f, 1.0f },
    { LfoCore::saw,           -1.0f, 1.0f },
    { LfoCore::square,         1.0f, 1.0f },
    { LfoCore::unipolarSquare, 1.0f, 1.0f },
    { LfoCore::brownNoise,     1.0f, 0.35f },
    { LfoCore::randomSine,     1.0f, 1.0f },
};

constexpr int numShapes = static_cast<int> (std::size (shapeCodes));
} // namespace

Xlfo::Xlfo (dsp::DawSyncHandler& tempoSourceToUse)
    : tempoSource (tempoSourceToUse)
{
    tempoSource.addListener (this);
    core.setSampleRate (44100.0f);
    fade.setSampleRate (44100.0f);
    setRate (0.5f);
    setShape (0);
    setIntro (0.0001f);
}

void Xlfo::setSources (const juce::Array<juce::AudioProcessorParameter*>& newSources)
{
    sources = newSources;
    allBound = true;

    for (size_t i = 0; i < inlets.size(); ++i)
    {
        inlets[i] = dynamic_cast<const ParameterBase*> (sources[(int) i]);
        allBound = allBound && inlets[i] != nullptr;
    }
}

void Xlfo::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    core.setSampleRate (newSampleRate);
    fade.setSampleRate (newSampleRate);
}

float Xlfo::valueOf (Inlets inlet) const noexcept
{
    return inlets[(size_t) inlet]->getBlockValue();
}

float Xlfo::toSeconds (float value) const noexcept
{
    // Synced values are note lengths in beats; a tempo below 1 BPM is not one the host can send.
    return syncOn ? value * 60.0f / juce::jmax (1.0f, currentTempo) : value;
}

void Xlfo::setRate (float normalisedRate) noexcept
{
    const auto seconds = toSeconds (Ranges::Rate::fromNormalised (normalisedRate, syncOn));

    if (juce::approximatelyEqual (seconds, lastCycleTime))
        return;

    lastCycleTime = seconds;
    core.setCycleTime (seconds);
}

void Xlfo::setShape (int index) noexcept
{
    if (index == shapeIndex)
        return;

    shapeIndex = index;
    const auto& code = shapeCodes[juce::isPositiveAndBelow (index, numShapes) ? index : 0];
    polarity = code.polarity;
    core.setType (code.type); // keeps the waveform and its phase when only the polarity changes
}

void Xlfo::setIntro (float normalisedIntro) noexcept
{
    const auto seconds = toSeconds (Ranges::Intro::fromNormalised (normalisedIntro, syncOn));

    if (seconds != fade.getTime())
        fade.setTime (seconds);
}

void Xlfo::setSampleAndHold (float fractionOfCycle) noexcept
{
    if (fractionOfCycle != core.getSampleAndHold())
        core.setSampleAndHold (fractionOfCycle);
}

void Xlfo::updateParameters() noexcept
{
    if (allBound)
    {
        retriggerOn = valueOf (Retrigger) != 0.0f;
        syncOn = valueOf (Sync) != 0.0f;
        amount = valueOf (Amount);
        setRate (valueOf (Rate));
        setShape (static_cast<int> (valueOf (Shape)));
        setIntro (valueOf (Intro));
        setSampleAndHold (valueOf (SampleAndHold));
        noise = valueOf (Noise);
        phase = valueOf (Phase);
    }

    if (retriggerRequested)
    {
        if (retriggerOn)
            core.setPhase (phase);

        // The fade-in runs at every note start, also without retrigger.
        fade.restart();
        retriggerRequested = false;
    }
}

void Xlfo::advance (int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    fade.advance (numSamples);
    core.advanceSplit (numSamples);
}

float Xlfo::getNextValue() noexcept
{
    advance (1);

    if (juce::approximatelyEqual (amount, 0.0f))
        return 0.0f;

    const auto scale = shapeCodes[juce::isPositiveAndBelow (shapeIndex, numShapes) ? shapeIndex : 0].scale;
    const auto wave = core.getValue() * polarity * scale;
    const auto added = (random.nextFloat() - 0.5f) * noise;
    const auto out = (wave + added) * static_cast<float> (fade.getGain()) * amount;
    return juce::jlimit (-1.0f, 1.0f, out);
}

float Xlfo::run (int numSamples) noexcept
{
    updateParameters();
    advance (numSamples - 1);
    return getNextValue();
}
} // namespace osmira::xmod
