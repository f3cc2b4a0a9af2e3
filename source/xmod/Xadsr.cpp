#include "xmod/Xadsr.h"

namespace osmira::xmod
{
Xadsr::Xadsr (dsp::DawSyncHandler& tempoSourceToUse)
    : tempoSource (tempoSourceToUse)
{
    tempoSource.addListener (this);
}

void Xadsr::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void Xadsr::noteOn (float newVelocity) noexcept
{
    gate = true;
    velocity = newVelocity;
}

void Xadsr::reset() noexcept
{
    gate = false;
}

float Xadsr::run (int numSamples) noexcept
{
    juce::ignoreUnused (numSamples);
    return 0.0f;
}
} // namespace osmira::xmod
