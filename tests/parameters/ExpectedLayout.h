/*
 * Supplies reference data and makes no checks of its own. Two functions return lists of groups,
 * one for the parameters that exist once and one for those repeated on each layer, and two further
 * lists describe the sub-parameters of a cross-modulated parameter. Code that uses the data puts
 * the full id together from its parts: L1 + FilterCutoff + Xlfo + Amnt gives
 * L1FilterCutoffXlfoAmnt. Order is part of what is expected, so moving a row changes the data as
 * much as editing one.
 */
#pragma once

#include <vector>

// The parameter layout as the instrument's documentation lists it, written down independently of the
// layout table in the sources: group order, parameter order, ids, names, ranges and the text each
// parameter shows at its default. Per-layer rows hold the base id and name ("L1"/"Layer A " are added).
namespace osmira::test
{
// The rows below fill these fields by position, without names. A new or moved field therefore has
// to be carried through every row, and swapping two fields of the same type, such as minimum and
// maximum, would still compile.
struct ExpectedParameter
{
    // Ids are compared as text, so case and spelling count. The pointers refer to string literals,
    // which live as long as the program, so copying a row is cheap and needs no ownership.
    const char* id;
    const char* name;
    // True for parameters that can be a cross-modulation target. Osc1Freq is one, which gives it
    // ids such as Osc1FreqXlfoAmnt and Osc1FreqXadsrAtt. Switches and choices such as Osc1Sync are
    // false.
    bool crossModulated;
    // The range is in the parameter's plain units, not in the 0 to 1 form a host sees. ChorusRate
    // runs from 0.1 to 3 and is shown in Hz, while PhaserRate runs from 0 to 1 and turns into Hz
    // only when its text is made.
    float minimum;
    float maximum;
    // The default is kept as text, so comparing it tests the default value and its formatting
    // together. The price is precision: two defaults that differ by less than the last digit shown
    // look the same here.
    const char* defaultText;
};

// The vector's order is the order of the parameters within the group. The id and the name can
// differ, as in PolyMod and Poly-Mod, so neither can be derived from the other.
struct ExpectedGroup
{
    const char* id;
    const char* name;
    std::vector<ExpectedParameter> parameters;
};

// Lists the groups whose ids are used as they stand, without a layer prefix. Parameters that deal
// with both layers from outside, such as LayersPanA and FxSlot1EnableB, belong here and carry the
// layer letter in their own id.
inline const std::vector<ExpectedGroup>& getExpectedGlobalGroups()
{
    // Built on the first call and kept until the program ends. Some default texts depend on
    // another row: PhaserRate shows 2.55 Hz, the middle of the free scale (0.1 + 0.5 * 4.9), only
    // because PhaserSync is Off by default. With sync on, the same position would show a note
    // length. TremoloRate and TremoloSync are tied in the same way, so changing the default of a
    // sync switch means changing the text of its rate too.
    static const std::vector<ExpectedGroup> groups {
        { "Global", "Global", {
            { "MasterVolume", "Master Volume", true, 0, 1, "-6.00 dB" },
            { "GlobalRel", "Release", false, 0, 1, "On" },
            { "GlobalHold", "Hold", false, 0, 1, "Off" },
            { "ModWheel", "Modwheel", false, 0, 1, "0.00%" },
            { "PitchBend", "Pitch Bend", false, -1, 1, "0.00%" },
            { "KeyboardSplitNote", "Keyboard Split Note", false, 0, 127, "60" },
        } },
        { "Layers", "Layers", {
            { "LayerMode", "Layer Mode", false, 0, 4, "A" },
            { "LayersPanA", "Pan A", true, -1, 1, "0.00%" },
            { "LayersPanB", "Pan B", true, -1, 1, "0.00%" },
        } },
        { "Fx", "FX", {
            { "FxSlot1EnableA", "Fx Slot 1 Enable A", false, 0, 1, "Off" },
            { "FxSlot1EnableB", "Fx Slot 1 Enable B", false, 0, 1, "Off" },
            { "FxSlot2EnableA", "Fx Slot 2 Enable A", false, 0, 1, "Off" },
            { "FxSlot2EnableB", "Fx Slot 2 Enable B", false, 0, 1, "Off" },
            { "FxDelayEnableA", "Delay Enable A", false, 0, 1, "Off" },
            { "FxDelayEnableB", "Delay Enable B", false, 0, 1, "Off" },
            { "FxReverbEnableA", "Reverb Enable A", false, 0, 1, "Off" },
            { "FxReverbEnableB", "Reverb Enable B", false, 0, 1, "Off" },
            { "ChorusDpth", "Chorus Depth", true, 0, 1, "0.00%" },
            { "ChorusMode", "Chorus Mode", false, 1, 4, "1" },
            { "ChorusRate", "Chorus Rate", true, 0.1f, 3, "1.00 Hz" },
            { "ChorusMix", "Chorus Mix", true, 0, 1, "0.00%" },
            { "PhaserDepth", "Phaser Depth", true, 0, 1, "0.00%" },
            { "PhaserRate", "Phaser Rate", true, 0, 1, "2.55 Hz" },
            { "PhaserPoles", "Phaser Poles", false, 0, 1, "6" },
            { "PhaserSync", "Phaser Sync", false, 0, 1, "Off" },
            { "PhaserCentre", "Phaser Centre", true, 300, 1000, "560.00 Hz" },
            { "PhaserRes", "Phaser Res", true, 0, 0.99f, "0.00%" },
            { "PhaserMix", "Phaser Mix", true, 0, 1, "0.00%" },
            { "DistDrive", "Distortion Drive", true, 0, 1, "0.00%" },
            { "DistType", "Distortion Type", false, 0, 3, "Soft" },
            { "DistTone", "Distortion Tone", true, 0, 1, "50.00%" },
            { "DistMix", "Distortion Mix", true, 0, 1, "0.00%" },
            { "FilterFxCutoff", "Filter Cutoff", true, 0, 1, "20000 Hz" },
            { "FilterFxMode", "Filter Mode", false, 0, 3, "Low Pass" },
            { "FilterFxResonance", "Filter Resonance", true, 0, 1, "0.00%" },
            { "FilterFxKeyTrack", "Filter KeyTrack", true, 0, 1, "0.00%" },
            { "TremoloDepth", "Tremolo Depth", true, 0, 1, "0.00%" },
            { "TremoloWaveform", "Tremolo Waveform", false, 0, 4, "Sine" },
            { "TremoloSync", "Tremolo Sync", false, 0, 1, "Off" },
            { "TremoloRate", "Tremolo Rate", true, 0, 1, "2.55 Hz" },
            { "TremoloPhase", "Tremolo Phase", true, 0, 1, "0.00%" },
            { "CompressorAttack", "Compressor Attack", true, 1, 500, "50.0 ms" },
            { "CompressorRelease", "Compressor Release", true, 5, 5000, "100.0 ms" },
            { "CompressorRatio", "Compressor Ratio", false, 1, 20, "2.0:1" },
            { "CompressorThreshold", "Compressor Threshold", true, -60, 0, "-6.00 dB" },
            { "CompressorGain", "Compressor Gain", true, -10, 20, "0.00 dB" },
            { "CompressorMix", "Compressor Mix", true, 0, 1, "0.00%" },
            { "DelayTimeL", "Delay Time Left", false, 0.125f, 4, "125 ms" },
            { "DelayTimeR", "Delay Time Right", false, 0.125f, 4, "125 ms" },
            { "DelayModFreq", "Delay Mod Frequency", true, 0.05f, 7, "0.10 Hz" },
            { "DelayModDpth", "Delay Mod Depth", true, 0, 1, "0.00%" },
            { "DelayHp", "Delay High-Pass Filter", true, 0, 1, "0.00%" },
            { "DelayFb", "Delay Feedback", true, 0, 1, "0.00%" },
            { "DelayLevel", "Delay Level", true, 0, 1, "-INF dB" },
            { "DelaySync", "Delay Sync", false, 0, 1, "Off" },
            { "DelayXfeed", "Delay Crossfeed", false, 0, 1, "Off" },
            { "DelayLink", "Delay Link", false, 0, 1, "Off" },
            { "ReverbPredelay", "Reverb Pre Delay", false, 0, 1, "0 s" },
            { "ReverbSize", "Reverb Size", false, 0, 1, "0.00%" },
            { "ReverbModFreq", "Reverb Mod Frequency", true, 0.5f, 5, "0.50 Hz" },
            { "ReverbModDpth", "Reverb Mod Depth", true, 0, 1, "0.00%" },
            { "ReverbDecay", "Reverb Decay", true, 0, 1, "0.00%" },
            { "ReverbFilter", "Reverb Filter", true, -1, 1, "0.00%" },
            { "ReverbLevel", "Reverb Level", true, 0, 1, "-INF dB" },
        } },
    };
    // The caller gets a reference to the one shared list, which stays valid for the rest of the
    // run and cannot be changed through it.
    return groups;
}

// Each group here stands for two in the instrument, one per layer. With the prefixes added, the id
// FilterCutoff becomes L1FilterCutoff, and its name Cutoff becomes Layer A Cutoff.
inline const std::vector<ExpectedGroup>& getExpectedLayerGroups()
{
    // Several ranges must agree with tables elsewhere. Each destination choice has one value per
    // amount row: VelocityDestination runs 0 to 6 for the seven VDA rows,
    // AftertouchTimbreDestination 0 to 8 for the nine ADA rows. ArpPattern counts from 1 to 25,
    // not from 0, and ArpRate ends at 15, which shows 1/32. FilterCutoff shows 8800 Hz at its
    // default because FilterRev is off; with it on, the top of the range shows 8400 Hz.
    static const std::vector<ExpectedGroup> groups {
        { "Osc1", "Osc 1", {
            { "Osc1Freq", "Osc 1 Frequency", true, 0, 1, "0" },
            { "Osc1Sawtooth", "Osc 1 Sawtooth", false, 0, 1, "On" },
            { "Osc1Square", "Osc 1 Square", false, 0, 1, "Off" },
            { "Osc1PulseWidth", "Osc 1 Pulse Width", true, 0, 1, "50.00%" },
            { "Osc1Sync", "Osc 1 Sync", false, 0, 1, "Off" },
        } },
        { "Osc2", "Osc 2", {
            { "Osc2Freq", "Osc 2 Frequency", true, 0, 1, "G4" },
            { "Osc2Fine", "Osc 2 Fine", true, 0, 1, "0 cents" },
            { "Osc2Sawtooth", "Osc 2 Sawtooth", false, 0, 1, "Off" },
            { "Osc2Triangle", "Osc 2 Triangle", false, 0, 1, "Off" },
            { "Osc2Square", "Osc 2 Square", false, 0, 1, "Off" },
            { "Osc2PulseWidth", "Osc 2 Pulse Width", true, 0, 1, "50.00%" },
            { "Osc2LowFreq", "Osc 2 Low Frequency", false, 0, 1, "Off" },
            { "Osc2KeyboardTracking", "Osc 2 Keyboard Tracking", false, 0, 1, "Off" },
        } },
        { "Filter", "Filter", {
            { "FilterRev", "Filter Rev", false, 0, 1, "1/2" },
            { "FilterResonance", "Filter Resonance", true, 0, 1, "0.00%" },
            { "FilterEnvAmount", "Filter Envelope Amount", true, 0, 1, "0.00%" },
            { "FilterKeyboard", "Filter Keyboard", true, 0, 1, "0.00%" },
            { "FilterAttack", "Filter Attack", true, 0, 1, "0.000 ms" },
            { "FilterDecay", "Filter Decay", true, 0, 1, "0.000 ms" },
            { "FilterSustain", "Filter Sustain", true, 0, 1, "0.00 dB" },
            { "FilterRelease", "Filter Release", true, 0, 1, "0.000 ms" },
            { "FilterQComp", "Filter Q Comp", false, 0, 7, "Off" },
            { "FilterCutoff", "Cutoff", true, 0, 1, "8800 Hz" },
        } },
        { "Amplifier", "Amplifier", {
            { "AmplifierAttack", "Amplifier Attack", true, 0, 1, "0.000 ms" },
            { "AmplifierDecay", "Amplifier Decay", true, 0, 1, "0.000 ms" },
            { "AmplifierSustain", "Amplifier Sustain", true, 0, 1, "0.00 dB" },
            { "AmplifierRelease", "Amplifier Release", true, 0, 1, "0.000 ms" },
        } },
        { "Mixer", "Mixer", {
            { "MixerOsc1Level", "Mixer Osc 1 Level", true, 0, 1, "-3.00 dB" },
            { "MixerOsc2Level", "Mixer Osc 2 Level", true, 0, 1, "-3.00 dB" },
            { "MixerNoiseLevel", "Mixer Noise Level", true, 0, 1, "-6.00 dB" },
        } },
        { "Voicing", "Voicing", {
            { "ControlsVintage", "Vintage", true, 0, 1, "0.00%" },
            { "ControlsGlide", "Glide", true, 0, 1, "0.00 ms" },
            { "ControlsPortaGliss", "Portamento/Glissando", false, 0, 3, "Portamento" },
            { "ControlsPolyMode", "Polyphony Mode", false, 0, 2, "Poly" },
            { "ControlsPoly", "Polyphony", false, 1, 10, "5" },
            { "ControlsUnison", "Unison", false, 0, 1, "Off" },
            { "ControlsDetune", "Detune", true, 0, 1, "Off" },
        } },
        { "PolyMod", "Poly-Mod", {
            { "PolyModVolume", "Poly-Mod Filt Env Amount", true, 0, 1, "0.00%" },
            { "PolyModOsc2Amount", "Poly-Mod OSC 2 Amount", true, 0, 1, "0.00%" },
            { "PolyModFreq1", "Poly-Mod Freq 1", false, 0, 1, "Off" },
            { "PolyModPulseWidth1", "Poly-Mod Pulse Width 1", false, 0, 1, "Off" },
            { "PolyModFilter", "Poly-Mod Filter", false, 0, 1, "Off" },
        } },
        { "LFO", "LFO", {
            { "LfoInitialAmount", "LFO Initial Amount", true, 0, 1, "0.00%" },
            { "LfoFrequency", "LFO Frequency", true, 0, 1, "2.00 Hz" },
            { "LfoSawtooth", "LFO Sawtooth", false, 0, 2, "Off" },
            { "LfoTriangle", "LFO Triangle", false, 0, 1, "Off" },
            { "LfoSquare", "LFO Square", false, 0, 1, "Off" },
            { "LfoSh", "LFO Sample & Hold", false, 0, 1, "Off" },
            { "LfoShRate", "LFO S&H Rate", true, 0, 1, "2.00 Hz" },
            { "LfoSync", "LFO Sync", false, 0, 1, "Off" },
        } },
        { "WheelMod", "Wheel-Mod", {
            { "WheelModSourceMix", "Wheel-Mod Source Mix", true, 0, 1, "50.00 / 50.00%" },
            { "WheelModFreq1", "Wheel-Mod Freq 1", false, 0, 1, "Off" },
            { "WheelModFreq2", "Wheel-Mod Freq 2", false, 0, 1, "Off" },
            { "WheelModPulseWidth1", "Wheel-Mod Pulse Width 1", false, 0, 1, "Off" },
            { "WheelModPulseWidth2", "Wheel-Mod Pulse Width 2", false, 0, 1, "Off" },
            { "WheelModFilter", "Wheel-Mod Filter", false, 0, 1, "Off" },
        } },
        { "Modulation", "Modulation", {
            { "VelocityDestination", "Modulation Velocity Destination", false, 0, 6, "Filter Cutoff" },
            { "ReleaseVelocityDestination", "Modulation Release Velocity Destination", false, 0, 6, "Filter Cutoff" },
            { "AftertouchTimbreDestination", "Modulation Aftertouch/Timbre Destination", false, 0, 8, "Filter Cutoff" },
            { "PressureDestination", "Modulation Pressure Destination", false, 0, 6, "Filter Cutoff" },
            { "PressureRise", "Modulation Pressure Rise", false, 0, 1000, "0.0 ms" },
            { "PressureFall", "Modulation Pressure Fall", false, 0, 4000, "0.0 ms" },
            { "VDAmFilterCutoff", "Modulation Velocity Filter Cutoff", false, -1, 1, "0.00%" },
            { "VDAAmp", "Modulation Velocity Amp", false, -1, 1, "0.00%" },
            { "VDAFilterEnvAmount", "Modulation Velocity Filter Envelope Amount", false, -1, 1, "0.00%" },
            { "VDAOsc1Level", "Modulation Velocity Osc 1 Level", false, -1, 1, "0.00%" },
            { "VDAOsc2Level", "Modulation Velocity Osc 2 Level", false, -1, 1, "0.00%" },
            { "VDANoiseLevel", "Modulation Velocity Noise Level", false, -1, 1, "0.00%" },
            { "VDAFilterResonance", "Modulation Velocity Filter Resonance", false, -1, 1, "0.00%" },
            { "RDAFilterCutoff", "Modulation Release Velocity Filter Cutoff", false, -1, 1, "0.00%" },
            { "RDAAmpEnvRelease", "Modulation Release Velocity Amp", false, -1, 1, "0.00%" },
            { "RDAFilterEnvAmount", "Modulation Release Velocity Filter Envelope Amount", false, -1, 1, "0.00%" },
            { "RDAOsc1Level", "Modulation Release Velocity Osc 1 Level", false, -1, 1, "0.00%" },
            { "RDAOsc2Level", "Modulation Release Velocity Osc 2 Level", false, -1, 1, "0.00%" },
            { "RDANoiseLevel", "Modulation Release Velocity Noise Level", false, -1, 1, "0.00%" },
            { "RDAFilterResonance", "Modulation Release Velocity Filter Resonance", false, -1, 1, "0.00%" },
            { "ADAFilterCutoff", "Modulation Aftertouch/Timbre Filter Cutoff", false, -1, 1, "0.00%" },
            { "ADALfo", "Modulation Aftertouch/Timbre LFO Amount", false, -1, 1, "0.00%" },
            { "ADAPolyModFiltEnv", "Modulation Aftertouch/Timbre Poly-Mod Filt Env Amount", false, -1, 1, "0.00%" },
            { "ADAPolyModOsc2", "Modulation Aftertouch/Timbre Poly-Mod Osc 2 Amount", false, -1, 1, "0.00%" },
            { "ADALfoFreq", "Modulation Aftertouch/Timbre LFO Frequency", false, -1, 1, "0.00%" },
            { "ADASourceMix", "Modulation Aftertouch/Timbre Source Mix", false, -1, 1, "0.00%" },
            { "ADAOsc1PulseWidth", "Modulation Aftertouch/Timbre Osc 1 Pulse Width", false, -1, 1, "0.00%" },
            { "ADAOsc2PulseWidth", "Modulation Aftertouch/Timbre Osc 2 Pulse Width", false, -1, 1, "0.00%" },
            { "ADAFilterResonance", "Modulation Aftertouch/Timbre Filter Resonance", false, -1, 1, "0.00%" },
            { "PDAFilterCutoff", "Modulation Pressure Filter Cutoff", false, -1, 1, "0.00%" },
            { "PDAAmp", "Modulation Pressure Amp", false, -1, 1, "0.00%" },
            { "PDAFilterEnvAmount", "Modulation Pressure Filter Envelope Amount", false, -1, 1, "0.00%" },
            { "PDAOsc1Level", "Modulation Pressure Osc 1 Level", false, -1, 1, "0.00%" },
            { "PDAOsc2Level", "Modulation Pressure Osc 2 Level", false, -1, 1, "0.00%" },
            { "PDANoiseLevel", "Modulation Pressure Noise Level", false, -1, 1, "0.00%" },
            { "PDAFilterResonance", "Modulation Pressure Filter Resonance", false, -1, 1, "0.00%" },
        } },
        { "Arp", "Arp", {
            { "ArpEnable", "Arp Enable", false, 0, 1, "Off" },
            { "ArpRate", "Arp Rate", false, 0, 15, "1/4" },
            { "ArpOctave", "Arp Octave", false, -2, 2, "0" },
            { "ArpGateLength", "Arp Gate", false, 0.1f, 1, "50%" },
            { "ArpSwing", "Arp Swing", false, 0, 1, "0%" },
            { "ArpMode", "Arp Mode", false, 0, 4, "Up" },
            { "ArpPattern", "Arp Pattern", false, 1, 25, "1 \xe2\x97\x8f" },
            { "ArpChance", "Arp Chance", false, 0, 1, "100%" },
        } },
        { "Chords", "Chords", {
            { "ChordsEnable", "Chords Enable", false, 0, 1, "Off" },
            { "ChordsMode", "Chords Mode", false, 0, 17, "Major" },
            { "ChordsStrum", "Chords Strum", false, -100, 100, "0%" },
            { "ChordsPosition", "Chords Position", false, 0, 1, "PRE-ARP" },
        } },
        { "Controls", "Controls", {
            { "LayerVolume", "Volume", true, 0, 1, "-6.00 dB" },
            { "PitchBendLower", "Pitch Bend Lower", false, 0, 24, "12" },
            { "PitchBendUpper", "Pitch Bend Upper", false, 0, 24, "12" },
            { "OctaveTranspose", "Octave Transpose", false, -2, 2, "0" },
            { "PanMode", "Pan Mode", false, 0, 1, "Centre" },
            { "PanSpread", "Pan Spread", true, 0, 1, "0.00%" },
        } },
    };
    // As with the global list, this is a reference to a single object created on first use, so it
    // can be asked for at any time, even while other static objects are being set up. The default
    // text of ArpPattern contains bytes outside ASCII, so code that compares it has to read the
    // text as UTF-8 and not byte by byte as characters.
    return groups;
}

/** Suffix, display word and default text of the ten LFO and twelve envelope sub-parameters. */
struct ExpectedSubParameter
{
    // Follows Xlfo or Xadsr in the id. Sync and Amnt occur in both lists, so the suffix alone does
    // not identify a sub-parameter. Some suffixes also begin with another one, such as Sh and Shp,
    // Phs and PhsLck, or Att and AttCrv, so a search has to compare the whole suffix and not just
    // its start.
    const char* suffix;
    // The word for display names. It cannot be worked out from the suffix: Int stands for Intro,
    // and Noi for Noise.
    const char* word;
    // One text serves every target, since these defaults do not depend on the parameter being
    // modulated.
    const char* defaultText;
};

// Being inline, this is one object shared by all sources that include the header. Unlike the lists
// above, it is set up at program start and not on first use, so initialisers of static objects
// elsewhere should not rely on it. Rate and Int show seconds because Sync is Off by default. Amnt
// starts at 0.00%, which is why the LFO part of the cross-modulation panel starts out dimmed.
inline const std::vector<ExpectedSubParameter> expectedLfoSubParameters {
    { "Rtrg", "Retrigger", "Off" }, { "Sync", "Sync", "Off" }, { "Amnt", "Amount", "0.00%" },
    { "Rate", "Rate", "0.500 s" }, { "Shp", "Shape", "Sine" }, { "Int", "Intro", "0.000 s" },
    { "Sh", "S&H", "0.00%" }, { "Noi", "Noise", "0.00%" }, { "Phs", "Phase", "0.00%" },
    { "PhsLck", "Phase Lock", "Off" },
};

// The times Del, Att, Dec and Rel default to zero seconds, again with Sync off, while Sus is a
// level and shows dB. Only attack, decay and release have a curve, and each curve row comes
// directly after its time. The amount is separate from the LFO's, so either section can be on
// while the other has no effect.
inline const std::vector<ExpectedSubParameter> expectedAdsrSubParameters {
    { "Loop", "Loop", "Off" }, { "Sync", "Sync", "Off" }, { "Amnt", "Amount", "0.00%" },
    { "Vel", "Velocity", "0.00%" }, { "Del", "Delay", "0.000 s" }, { "Att", "Attack", "0.000 s" },
    { "AttCrv", "Attack Curve", "0.00%" }, { "Dec", "Decay", "0.000 s" }, { "DecCrv", "Decay Curve", "0.00%" },
    { "Sus", "Sustain", "0.00 dB" }, { "Rel", "Release", "0.000 s" }, { "RelCrv", "Release Curve", "0.00%" },
};
} // namespace osmira::test
