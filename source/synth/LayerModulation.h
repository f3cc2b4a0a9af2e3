#pragma once

#include "dsp/LFO.h"
#include "parameters/LayerDestinations.h"
#include "synth/ModulationSource.h"
#include "utils/Enums.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace osmira
{
class Parameters;
class ParameterBase;
} // namespace osmira

namespace osmira::synth
{
/** A layer's own modulation: its amount table, the layer-wide modulation source (velocity of the last
    note, aftertouch or MPE pressure and timbre of the layer), the layer LFO with its wheel-modulation
    state, and the parameters that set them.

    Once per sub-block, before the voices render, the layer calls update (the source advances, the
    layer-wide amounts for LFO amount, LFO rate and wheel source mix are published, the wheel state and
    the LFO settings refreshed) and then renderLfo. Construction and binding on the message thread;
    prepare never concurrently with a block; the rest on the audio thread. */
class LayerModulation
{
public:
    using Readout = std::array<std::atomic<float>, ModulationSource::numDestinations>;

    LayerModulation (Parameters& parameters, Enums::Layer layer, dsp::DawSyncHandler& tempoHandler);

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The layer source advances by numSamples; then the layer-wide amounts, wheel state and LFO follow
        the parameters. */
    void update (int numSamples) noexcept;

    /** The LFO's values for the sub-block, which the voices read by sample index. */
    void renderLfo (int numSamples) noexcept { lfo.render (numSamples); }

    /** Controller 1, 0 .. 127. */
    void setModWheel (int controllerValue) noexcept;

    /** A voice's source reads the same amounts, MPE switch and pressure times as the layer's. */
    void bindVoiceSource (ModulationSource& voiceSource);

    dsp::LFO& getLfo() noexcept { return lfo; }
    ModulationSource& getSource() noexcept { return source; }
    /** The display record of the layer's fifteen destinations. */
    Readout& getReadout() noexcept { return readout; }

private:
    float valueOf (const ParameterBase* parameter) const noexcept;
    bool isOn (const ParameterBase* parameter) const noexcept { return valueOf (parameter) > 0.5f; }

    Parameters& parameters;
    juce::ValueTree instanceSettings;
    LayerDestinations destinations;
    const std::atomic<float>* pressureRise = nullptr;
    const std::atomic<float>* pressureFall = nullptr;
    ModulationSource source;
    dsp::LFO lfo;
    Readout& readout;

    const ParameterBase *sourceMix = nullptr, *lfoInitialAmount = nullptr, *lfoFrequency = nullptr,
                        *lfoSawtooth = nullptr, *lfoTriangle = nullptr, *lfoSquare = nullptr, *lfoSampleAndHold = nullptr,
                        *lfoSampleAndHoldRate = nullptr, *lfoSync = nullptr;
    /** Wheel destination switches in the order of dsp::WheelDestination. */
    std::array<const ParameterBase*, dsp::WheelModState::numDestinations> wheelSwitches {};

    JUCE_DECLARE_NON_COPYABLE (LayerModulation)
};
} // namespace osmira::synth
