#pragma once

#include <array>

namespace osmira::synth
{
/** Everything a voice reads of the parameter model, as plain values, filled by the layer once per
    block before the voice renders (audio thread).

    The first group holds this voice's own values of the layer's cross-modulated parameters; the
    second the per-block values of ordinary parameters (switches 0 or 1, integer parameters whole
    numbers, as the parameter model keeps them); modulation holds the voice's modulation-source
    amounts for destinations 0 .. 14. Defaults are a plain sawtooth through an open filter. */
struct VoiceSettings
{
    // Per-voice values (this voice's slot of each cross-modulated parameter).
    float osc1Freq = 0.5f;
    float osc1PulseWidth = 0.5f;
    float mixerOsc1Level = 1.0f;
    float osc2Freq = 0.5f;
    float osc2Fine = 0.0f; // semitones
    float osc2PulseWidth = 0.5f;
    float mixerOsc2Level = 0.0f;
    float mixerNoiseLevel = 0.0f;
    float filterCutoff = 1.0f;
    float filterResonance = 0.0f;
    float filterKeyboard = 0.0f;
    float filterAttack = 0.0f;
    float filterDecay = 0.0f;
    float filterSustain = 1.0f;
    float filterRelease = 0.0f;
    float filterEnvAmount = 0.0f;
    float polyModVolume = 0.0f;
    float polyModOsc2Amount = 0.0f;
    float amplifierAttack = 0.0f;
    float amplifierDecay = 0.0f;
    float amplifierSustain = 1.0f;
    float amplifierRelease = 0.0f;
    float layerVolume = 1.0f;

    // Per-block values.
    float layerPan = 0.0f; // "LayersPanA" for layer A, "LayersPanB" for layer B
    float panMode = 0.0f;
    float panSpread = 0.0f;
    float octaveTranspose = 0.0f;
    float pitchBendLower = 12.0f;
    float pitchBendUpper = 12.0f;
    float osc1Sawtooth = 1.0f;
    float osc1Square = 0.0f;
    float osc1Sync = 0.0f;
    float osc2Sawtooth = 0.0f;
    float osc2Square = 0.0f;
    float osc2Triangle = 0.0f;
    float osc2LowFreq = 0.0f;
    float osc2KeyboardTracking = 1.0f;
    float controlsDetune = 0.0f;
    float controlsGlide = 0.0f;
    float filterRev = 0.0f; // below 0.5: the Rev 1/2 model
    float polyModFilter = 0.0f;
    float polyModFreq1 = 0.0f;
    float polyModPulseWidth1 = 0.0f;
    float controlsPortaGliss = 0.0f;
    float controlsUnison = 0.0f;
    float controlsPolyMode = 0.0f;
    float filterQComp = 0.0f;
    float controlsPoly = 10.0f;

    bool mpeEnabled = false; // the instance setting "enableMpe"

    std::array<float, 15> modulation {}; // destination amounts 0 .. 14

    /** A parameter's base id and the field the layer copies its value into. */
    struct Binding
    {
        const char* parameterId;
        float VoiceSettings::*field;
    };

    /** The cross-modulated parameters read per voice. */
    static constexpr std::array<Binding, 23> perVoiceBindings { {
        { "Osc1Freq", &VoiceSettings::osc1Freq },
        { "Osc1PulseWidth", &VoiceSettings::osc1PulseWidth },
        { "MixerOsc1Level", &VoiceSettings::mixerOsc1Level },
        { "Osc2Freq", &VoiceSettings::osc2Freq },
        { "Osc2Fine", &VoiceSettings::osc2Fine },
        { "Osc2PulseWidth", &VoiceSettings::osc2PulseWidth },
        { "MixerOsc2Level", &VoiceSettings::mixerOsc2Level },
        { "MixerNoiseLevel", &VoiceSettings::mixerNoiseLevel },
        { "FilterCutoff", &VoiceSettings::filterCutoff },
        { "FilterResonance", &VoiceSettings::filterResonance },
        { "FilterKeyboard", &VoiceSettings::filterKeyboard },
        { "FilterAttack", &VoiceSettings::filterAttack },
        { "FilterDecay", &VoiceSettings::filterDecay },
        { "FilterSustain", &VoiceSettings::filterSustain },
        { "FilterRelease", &VoiceSettings::filterRelease },
        { "FilterEnvAmount", &VoiceSettings::filterEnvAmount },
        { "PolyModVolume", &VoiceSettings::polyModVolume },
        { "PolyModOsc2Amount", &VoiceSettings::polyModOsc2Amount },
        { "AmplifierAttack", &VoiceSettings::amplifierAttack },
        { "AmplifierDecay", &VoiceSettings::amplifierDecay },
        { "AmplifierSustain", &VoiceSettings::amplifierSustain },
        { "AmplifierRelease", &VoiceSettings::amplifierRelease },
        { "LayerVolume", &VoiceSettings::layerVolume },
    } };

    /** The ordinary parameters read per block ("LayersPanA"/"LayersPanB" go to layerPan by layer). */
    static constexpr std::array<Binding, 24> perBlockBindings { {
        { "PanMode", &VoiceSettings::panMode },
        { "PanSpread", &VoiceSettings::panSpread },
        { "OctaveTranspose", &VoiceSettings::octaveTranspose },
        { "PitchBendLower", &VoiceSettings::pitchBendLower },
        { "PitchBendUpper", &VoiceSettings::pitchBendUpper },
        { "Osc1Sawtooth", &VoiceSettings::osc1Sawtooth },
        { "Osc1Square", &VoiceSettings::osc1Square },
        { "Osc1Sync", &VoiceSettings::osc1Sync },
        { "Osc2Sawtooth", &VoiceSettings::osc2Sawtooth },
        { "Osc2Square", &VoiceSettings::osc2Square },
        { "Osc2Triangle", &VoiceSettings::osc2Triangle },
        { "Osc2LowFreq", &VoiceSettings::osc2LowFreq },
        { "Osc2KeyboardTracking", &VoiceSettings::osc2KeyboardTracking },
        { "ControlsDetune", &VoiceSettings::controlsDetune },
        { "ControlsGlide", &VoiceSettings::controlsGlide },
        { "FilterRev", &VoiceSettings::filterRev },
        { "PolyModFilter", &VoiceSettings::polyModFilter },
        { "PolyModFreq1", &VoiceSettings::polyModFreq1 },
        { "PolyModPulseWidth1", &VoiceSettings::polyModPulseWidth1 },
        { "ControlsPortaGliss", &VoiceSettings::controlsPortaGliss },
        { "ControlsUnison", &VoiceSettings::controlsUnison },
        { "ControlsPolyMode", &VoiceSettings::controlsPolyMode },
        { "FilterQComp", &VoiceSettings::filterQComp },
        { "ControlsPoly", &VoiceSettings::controlsPoly },
    } };
};
} // namespace osmira::synth
