#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace osmira::synth
{
/** The one sound of a layer: it applies to every note and every channel. */
class Sound : public juce::SynthesiserSound
{
public:
    explicit Sound (int layerNumber) : layer (layerNumber) {}

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    int getLayer() const noexcept { return layer; }

private:
    const int layer;
};
} // namespace osmira::synth
