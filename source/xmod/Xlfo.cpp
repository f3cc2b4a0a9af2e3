#include "xmod/Xlfo.h"

namespace osmira::xmod
{
Xlfo::Xlfo (dsp::DawSyncHandler& tempoSourceToUse)
    : tempoSource (tempoSourceToUse)
{
    tempoSource.addListener (this);
}

float Xlfo::run (int numSamples) noexcept
{
    juce::ignoreUnused (numSamples);
    retriggerRequested = false;
    return 0.0f;
}
} // namespace osmira::xmod
