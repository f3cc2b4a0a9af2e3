#include "xmod/Xlfo.h"

#include "parameters/ParameterBase.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"

namespace osmira::xmod
{
namespace
{
// Type code to waveform. Ramp Down is the rising ramp with its sign flipped, and likewise a falling
// half cosine; codes 9 and 10 both name the two-pole noise.
constexpr Xlfo::Waveform waveformsOfCodes[] {
    { LfoCore::sine, 1.0f },           // 0
    { LfoCore::triangle, 1.0f },       // 1
    { LfoCore::square, 1.0f },         // 2
    { LfoCore::saw, 1.0f },            // 3
    { LfoCore::halfCosine, 1.0f },     // 4
    { LfoCore::saw, -1.0f },           // 5
    { LfoCore::halfCosine, -1.0f },    // 6
    { LfoCore::randomSine, 1.0f },     // 7
    { LfoCore::brownNoise, 1.0f },     // 8
    { LfoCore::redNoise, 1.0f },       // 9
    { LfoCore::redNoise, 1.0f },       // 10
    { LfoCore::unipolarSquare, 1.0f }, // 11
};

// Shape index to type code: Sine, Triangle, Ramp Up, Ramp Down, Square, Unipolar Square, Brown Noise,
// Random Sine.
constexpr int shapeCodes[] { 0, 1, 3, 5, 2, 11, 8, 7 };

constexpr int brownNoiseShape = 6;
constexpr float brownNoiseScale = 0.35f; // the filtered noise sits well outside -1..1 unscaled
} // namespace

Xlfo::Waveform Xlfo::waveformOfCode (int typeCode) noexcept
{
    return juce::isPositiveAndBelow (typeCode, (int) std::size (waveformsOfCodes)) ? waveformsOfCodes[typeCode]
                                                                                    : Waveform { LfoCore::sine, 1.0f };
}

int Xlfo::codeOfShape (int index) noexcept
{
    return juce::isPositiveAndBelow (index, (int) std::size (shapeCodes)) ? shapeCodes[index] : -1;
}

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

void Xlfo::setRandomSeed (std::uint64_t seed) noexcept
{
    random.setSeed (static_cast<juce::int64> (halvane::RandomSource::deriveSeed (seed, 0)));
    core.setRandomSeed (halvane::RandomSource::deriveSeed (seed, 1));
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
    const auto waveform = waveformOfCode (codeOfShape (index));
    polarity = waveform.polarity;

    // The same waveform with the other polarity (Ramp Up / Ramp Down) keeps its object and phase.
    if (waveform.type != core.getType())
        core.makeLfoOsc (waveform.type);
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

    const auto scale = shapeIndex == brownNoiseShape ? brownNoiseScale : 1.0f;
    const auto wave = core.getValue() * polarity * scale;
    const auto added = (random.nextFloat() - 0.5f) * noise;
    const auto out = juce::jlimit (-1.0f, 1.0f, (wave + added) * static_cast<float> (fade.getGain()) * amount);
    if (auto* ring = displayRing.load (std::memory_order_acquire))
        ring->offer (out);
    return out;
}

float Xlfo::run (int numSamples) noexcept
{
    updateParameters();
    advance (numSamples - 1);
    return getNextValue();
}
} // namespace osmira::xmod
