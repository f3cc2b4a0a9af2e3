/*
 * Turns one layer's parameters and summed modulation amounts into the settings of its LFO and
 * wheel state. The constructor resolves each parameter once, so the per-block code follows stored
 * pointers and does no lookup by id. In each update the layer source advances first, its three
 * layer-wide amounts are published to the readout, and they are then added to the parameter values
 * handed to the LFO. Voice sources are bound to the same amount table and pressure values, so that
 * table must stay alive while they use it.
 */
#include "synth/LayerModulation.h"

#include "parameters/Identifiers.h"
#include "parameters/ParameterBase.h"
#include "parameters/Parameters.h"
#include "utils/ScalingHelpers.h"

namespace osmira::synth
{
using utils::scaling::controlScale;

LayerModulation::LayerModulation (Parameters& parameterModel, Enums::Layer layer, dsp::DawSyncHandler& tempoHandler)
    : parameters (parameterModel),
      instanceSettings (parameterModel.getInstanceSettings()),
      destinations (parameterModel, (int) layer),
      lfo (tempoHandler),
      readout (parameterModel.getModulationReadout()[layer == Enums::layerB ? 1 : 0])
{
    auto& tree = parameterModel.getValueTreeState();
    pressureRise = tree.getRawParameterValue (parameterModel.getLayerParameterId ("PressureRise", (int) layer));
    pressureFall = tree.getRawParameterValue (parameterModel.getLayerParameterId ("PressureFall", (int) layer));
    // Must follow the two lookups above: bind takes the pointers by value, so binding earlier
    // would hand over nulls.
    source.bind (&destinations, instanceSettings, pressureRise, pressureFall);

    // In a release build a missing id leaves a null pointer, which valueOf reads as 0 and isOn as
    // off.
    const auto find = [&] (const juce::String& id) {
        auto* parameter = dynamic_cast<const ParameterBase*> (parameterModel.getParameter (id, (int) layer));
        jassert (parameter != nullptr); // the layout has every parameter the layer reads
        return parameter;
    };

    sourceMix = find (ids::WheelModSourceMix);
    lfoInitialAmount = find (ids::LfoInitialAmount);
    lfoFrequency = find (ids::LfoFrequency);
    lfoSawtooth = find (ids::LfoSawtooth);
    lfoTriangle = find (ids::LfoTriangle);
    lfoSquare = find (ids::LfoSquare);
    lfoSampleAndHold = find (ids::LfoSh);
    lfoSampleAndHoldRate = find (ids::LfoShRate);
    lfoSync = find (ids::LfoSync);
    // The order matters: update copies switch i to wheel.enabled[i] by index alone.
    wheelSwitches = { find (ids::WheelModFilter), find (ids::WheelModFreq1), find (ids::WheelModPulseWidth1),
                      find (ids::WheelModFreq2), find (ids::WheelModPulseWidth2) };
}

void LayerModulation::bindVoiceSource (ModulationSource& voiceSource)
{
    voiceSource.bind (&destinations, instanceSettings, pressureRise, pressureFall);
}

void LayerModulation::prepare (const juce::dsp::ProcessSpec& spec)
{
    source.prepare (spec.sampleRate);
    lfo.prepare (spec.sampleRate, (int) juce::jmax<juce::uint32> (1, spec.maximumBlockSize));
}

float LayerModulation::valueOf (const ParameterBase* parameter) const noexcept
{
    return parameter != nullptr ? Parameters::getModulatedValue (*parameter) : 0.0f;
}

void LayerModulation::setModWheel (int controllerValue) noexcept
{
    // Out-of-range input is clamped before scaling: 64 gives about 0.504, and 200 gives 1.
    lfo.getWheelModState().modWheel = (float) juce::jlimit (0, 127, controllerValue) / 127.0f;
}

void LayerModulation::update (int numSamples) noexcept
{
    // Comes before the amounts are read, so they belong to this sub-block and not to the previous
    // one.
    source.process (numSamples);

    const auto mix = source.getDestinationAmount (ModulationSource::sourceMix);
    const auto amount = source.getDestinationAmount (ModulationSource::lfoAmount);
    const auto rate = source.getDestinationAmount (ModulationSource::lfoFrequency);
    // Relaxed order is enough because each number is displayed by itself and guards no other data.
    readout[ModulationSource::sourceMix].store (mix, std::memory_order_relaxed);
    readout[ModulationSource::lfoAmount].store (amount, std::memory_order_relaxed);
    readout[ModulationSource::lfoFrequency].store (rate, std::memory_order_relaxed);

    auto& wheel = lfo.getWheelModState();
    // The amount is added in the parameter's own units, then the sum is scaled and clamped, so
    // strong modulation saturates at 0 or 1.
    wheel.sourceMix = juce::jlimit (0.0f, 1.0f, (valueOf (sourceMix) + mix) * controlScale);
    wheel.lfoAmount = juce::jlimit (0.0f, 1.0f, (valueOf (lfoInitialAmount) + amount) * controlScale);
    for (size_t i = 0; i < wheelSwitches.size(); ++i)
        wheel.enabled[i] = isOn (wheelSwitches[i]);

    lfo.setFrequency (valueOf (lfoFrequency) + rate);
    // Passed as a whole number, with any fraction cut off, whereas the plain switches compare with
    // 0.5.
    lfo.setSawMode ((int) valueOf (lfoSawtooth));
    lfo.setTriangle (isOn (lfoTriangle));
    lfo.setSquare (isOn (lfoSquare));
    lfo.setSampleAndHold (isOn (lfoSampleAndHold));
    lfo.setSampleAndHoldRate (valueOf (lfoSampleAndHoldRate));
    lfo.setSync (isOn (lfoSync)); // a change re-applies both rates in the new mode
}
} // namespace osmira::synth
