/*
 * Defines the texts by which parameters, settings and stored trees are addressed, as inline
 * constants so that the whole program shares one object for each. Parameter ids are juce::String
 * because longer ids are joined from them: a layer prefix in front, or a modulation scope and
 * suffix behind. Tree types and property keys are juce::Identifier, the type that juce::ValueTree
 * looks up by. The destination lists copy constants declared further up, so those declarations
 * must stay above the lists to be initialised first.
 */
#pragma once

#include <juce_core/juce_core.h>

/* The instrument's vocabulary. Every text below is persistent: it is written into patch files, the host
   state, the props file and controller maps and matched when they are read back, so each is spelled
   exactly as stored, irregular spellings included. Constants are named after their texts. */
namespace osmira::ids
{
// Parameter base ids (per-layer ids are "L" + layer number + base id).

// Global
inline const juce::String MasterVolume { "MasterVolume" };
inline const juce::String GlobalRel { "GlobalRel" };
inline const juce::String GlobalHold { "GlobalHold" };
inline const juce::String ModWheel { "ModWheel" };
// Also the opening of PitchBendLower and PitchBendUpper, so ids have to be compared whole; a test
// for a leading "PitchBend" would catch all three.
inline const juce::String PitchBend { "PitchBend" };
inline const juce::String KeyboardSplitNote { "KeyboardSplitNote" };

// Internal processor (hidden) parameters
inline const juce::String PreviousPreset { "PreviousPreset" };
inline const juce::String NextPreset { "NextPreset" };
// Its values are not a zero-based index: selectedLayerStringFromValue shows 1 as "A" and anything
// else, 0 included, as "B".
inline const juce::String SelectedLayer { "SelectedLayer" };

// Poly-mod
inline const juce::String PolyModVolume { "PolyModVolume" };
inline const juce::String PolyModOsc2Amount { "PolyModOsc2Amount" };
inline const juce::String PolyModFreq1 { "PolyModFreq1" };
inline const juce::String PolyModPulseWidth1 { "PolyModPulseWidth1" };
// The aftertouch ids do not mirror this group by prefix alone. "PolyModOsc2Amount" here stands
// beside "ADAPolyModOsc2" there, and "PolyModFilter" beside "ADAPolyModFiltEnv", so one id cannot
// be computed from the other.
inline const juce::String PolyModFilter { "PolyModFilter" };

// LFO
inline const juce::String LfoInitialAmount { "LfoInitialAmount" };
inline const juce::String LfoFrequency { "LfoFrequency" };
// Not a plain on/off switch like its text might suggest: lfoSawtoothStringFromValue tells three
// states apart, 0 "Off", 1 "Up" and any other value "Down".
inline const juce::String LfoSawtooth { "LfoSawtooth" };
inline const juce::String LfoTriangle { "LfoTriangle" };
inline const juce::String LfoSquare { "LfoSquare" };
inline const juce::String LfoSh { "LfoSh" };
// Begins with the whole text of LfoSh, so a search or replacement on "LfoSh" in stored data would
// also hit this id.
inline const juce::String LfoShRate { "LfoShRate" };
inline const juce::String LfoSync { "LfoSync" };

// Wheel-mod
inline const juce::String WheelModSourceMix { "WheelModSourceMix" };
inline const juce::String WheelModFreq1 { "WheelModFreq1" };
inline const juce::String WheelModFreq2 { "WheelModFreq2" };
inline const juce::String WheelModPulseWidth1 { "WheelModPulseWidth1" };
inline const juce::String WheelModPulseWidth2 { "WheelModPulseWidth2" };
inline const juce::String WheelModFilter { "WheelModFilter" };

// Oscillator 1 (its frequency id "Osc1Freq" is written as text by the oscillator builder)
inline const juce::String Osc1Sawtooth { "Osc1Sawtooth" };
inline const juce::String Osc1Square { "Osc1Square" };
inline const juce::String Osc1PulseWidth { "Osc1PulseWidth" };
inline const juce::String Osc1Sync { "Osc1Sync" };

// Oscillator 2
inline const juce::String Osc2Freq { "Osc2Freq" };
inline const juce::String Osc2Fine { "Osc2Fine" };
inline const juce::String Osc2Sawtooth { "Osc2Sawtooth" };
inline const juce::String Osc2Triangle { "Osc2Triangle" };
inline const juce::String Osc2Square { "Osc2Square" };
inline const juce::String Osc2PulseWidth { "Osc2PulseWidth" };
inline const juce::String Osc2LowFreq { "Osc2LowFreq" };
// Keyboard tracking is spelled in three ways across the ids: "KeyboardTracking" here,
// "FilterKeyboard" for the filter and "FilterFxKeyTrack" for the filter effect. A text search for
// one of them misses the others.
inline const juce::String Osc2KeyboardTracking { "Osc2KeyboardTracking" };

// Mixer
inline const juce::String MixerOsc1Level { "MixerOsc1Level" };
inline const juce::String MixerOsc2Level { "MixerOsc2Level" };
inline const juce::String MixerNoiseLevel { "MixerNoiseLevel" };

// Filter
inline const juce::String FilterRev { "FilterRev" };
// The normalised value alone does not fix the frequency shown, because the converter also reads
// FilterRev of the same group. By the formulas in EffectRateConverters.h, 0.5 reads as about 338
// Hz with FilterRev off and about 342 Hz with it on. Code that turns a frequency into a value
// therefore needs the right FilterRev in place first.
inline const juce::String FilterCutoff { "FilterCutoff" };
inline const juce::String FilterResonance { "FilterResonance" };
inline const juce::String FilterEnvAmount { "FilterEnvAmount" };
inline const juce::String FilterKeyboard { "FilterKeyboard" };
inline const juce::String FilterAttack { "FilterAttack" };
inline const juce::String FilterDecay { "FilterDecay" };
inline const juce::String FilterSustain { "FilterSustain" };
inline const juce::String FilterRelease { "FilterRelease" };
// The value doubles as its own text: qCompStringFromValue shows 0 as "Off" and any other value as
// the number itself, so 2 reads "2".
inline const juce::String FilterQComp { "FilterQComp" };

// Velocity (the lower-case m of VDAmFilterCutoff is stored in patches and maps)
inline const juce::String VelocityDestination { "VelocityDestination" };
inline const juce::String VDAmFilterCutoff { "VDAmFilterCutoff" };
inline const juce::String VDAAmp { "VDAAmp" };
inline const juce::String VDAFilterEnvAmount { "VDAFilterEnvAmount" };
inline const juce::String VDAOsc1Level { "VDAOsc1Level" };
inline const juce::String VDAOsc2Level { "VDAOsc2Level" };
inline const juce::String VDANoiseLevel { "VDANoiseLevel" };
inline const juce::String VDAFilterResonance { "VDAFilterResonance" };

// Release velocity
inline const juce::String ReleaseVelocityDestination { "ReleaseVelocityDestination" };
// Swapping the prefix of a velocity id does not lead here: "VDAmFilterCutoff" would turn into
// "RDAmFilterCutoff", which is no id in this vocabulary. Use the constants or the destination
// lists instead of building such ids.
inline const juce::String RDAFilterCutoff { "RDAFilterCutoff" };
inline const juce::String RDAAmpEnvRelease { "RDAAmpEnvRelease" };
inline const juce::String RDAFilterEnvAmount { "RDAFilterEnvAmount" };
inline const juce::String RDAOsc1Level { "RDAOsc1Level" };
inline const juce::String RDAOsc2Level { "RDAOsc2Level" };
inline const juce::String RDANoiseLevel { "RDANoiseLevel" };
inline const juce::String RDAFilterResonance { "RDAFilterResonance" };

// Aftertouch and timbre
inline const juce::String AftertouchTimbreDestination { "AftertouchTimbreDestination" };
inline const juce::String ADAFilterCutoff { "ADAFilterCutoff" };
inline const juce::String ADALfo { "ADALfo" };
inline const juce::String ADAPolyModFiltEnv { "ADAPolyModFiltEnv" };
inline const juce::String ADAPolyModOsc2 { "ADAPolyModOsc2" };
inline const juce::String ADALfoFreq { "ADALfoFreq" };
inline const juce::String ADASourceMix { "ADASourceMix" };
inline const juce::String ADAOsc1PulseWidth { "ADAOsc1PulseWidth" };
inline const juce::String ADAOsc2PulseWidth { "ADAOsc2PulseWidth" };
inline const juce::String ADAFilterResonance { "ADAFilterResonance" };

// Pressure
inline const juce::String PressureDestination { "PressureDestination" };
// Differs from the settings key keys::pressureRise only in the case of its first letter. Both
// juce::String and juce::Identifier compare case-sensitively, so the parameter and the setting
// stay apart as long as neither text is folded to one case. The same holds for PressureFall.
inline const juce::String PressureRise { "PressureRise" };
inline const juce::String PressureFall { "PressureFall" };
inline const juce::String PDAFilterCutoff { "PDAFilterCutoff" };
inline const juce::String PDAAmp { "PDAAmp" };
inline const juce::String PDAFilterEnvAmount { "PDAFilterEnvAmount" };
inline const juce::String PDAOsc1Level { "PDAOsc1Level" };
inline const juce::String PDAOsc2Level { "PDAOsc2Level" };
inline const juce::String PDANoiseLevel { "PDANoiseLevel" };
inline const juce::String PDAFilterResonance { "PDAFilterResonance" };

// Amplifier
inline const juce::String AmplifierAttack { "AmplifierAttack" };
inline const juce::String AmplifierDecay { "AmplifierDecay" };
inline const juce::String AmplifierSustain { "AmplifierSustain" };
inline const juce::String AmplifierRelease { "AmplifierRelease" };

// Voicing
inline const juce::String ControlsVintage { "ControlsVintage" };
inline const juce::String ControlsGlide { "ControlsGlide" };
inline const juce::String ControlsPortaGliss { "ControlsPortaGliss" };
inline const juce::String ControlsPoly { "ControlsPoly" };
// Contains all of ControlsPoly, so these two must be told apart by full equality and not by their
// opening letters.
inline const juce::String ControlsPolyMode { "ControlsPolyMode" };
inline const juce::String ControlsUnison { "ControlsUnison" };
inline const juce::String ControlsDetune { "ControlsDetune" };

// Layers
inline const juce::String LayerMode { "LayerMode" };
// The pan ids start with "Layers", while LayerMode and LayerVolume start with "Layer". Here the
// layer is named by a closing letter, not by the "L" and number that open a per-layer id.
inline const juce::String LayersPanA { "LayersPanA" };
inline const juce::String LayersPanB { "LayersPanB" };
inline const juce::String LayerVolume { "LayerVolume" };

// Controls
inline const juce::String PitchBendLower { "PitchBendLower" };
inline const juce::String PitchBendUpper { "PitchBendUpper" };
inline const juce::String OctaveTranspose { "OctaveTranspose" };
inline const juce::String PanMode { "PanMode" };
inline const juce::String PanSpread { "PanSpread" };

// Arpeggiator
inline const juce::String ArpEnable { "ArpEnable" };
inline const juce::String ArpRate { "ArpRate" };
inline const juce::String ArpOctave { "ArpOctave" };
inline const juce::String ArpSwing { "ArpSwing" };
inline const juce::String ArpGateLength { "ArpGateLength" };
inline const juce::String ArpMode { "ArpMode" };
inline const juce::String ArpPattern { "ArpPattern" };
inline const juce::String ArpChance { "ArpChance" };

// Chords
inline const juce::String ChordsEnable { "ChordsEnable" };
inline const juce::String ChordsMode { "ChordsMode" };
inline const juce::String ChordsStrum { "ChordsStrum" };
inline const juce::String ChordsPosition { "ChordsPosition" };

// Effect slots and per-layer enables
inline const juce::String FxSlot1 { "FxSlot1" };
// The enable ids carry their layer as the last letter, and the text in front of it is the id of
// the slot itself. Cutting off "EnableA" gives "FxSlot1" back, but the delay and reverb enables
// leave "FxDelay" and "FxReverb", which are not ids of their own.
inline const juce::String FxSlot1EnableA { "FxSlot1EnableA" };
inline const juce::String FxSlot1EnableB { "FxSlot1EnableB" };
inline const juce::String FxSlot2 { "FxSlot2" };
inline const juce::String FxSlot2EnableA { "FxSlot2EnableA" };
inline const juce::String FxSlot2EnableB { "FxSlot2EnableB" };
inline const juce::String FxDelayEnableA { "FxDelayEnableA" };
inline const juce::String FxDelayEnableB { "FxDelayEnableB" };
inline const juce::String FxReverbEnableA { "FxReverbEnableA" };
inline const juce::String FxReverbEnableB { "FxReverbEnableB" };

// Chorus
inline const juce::String ChorusDpth { "ChorusDpth" };
inline const juce::String ChorusMode { "ChorusMode" };
inline const juce::String ChorusRate { "ChorusRate" };
inline const juce::String ChorusMix { "ChorusMix" };

// Phaser
inline const juce::String PhaserDepth { "PhaserDepth" };
// One normalised value has two readings, chosen by PhaserSync. While sync is off, 0.5 means 0.1 +
// 4.9 x 0.5 = 2.55 Hz; while it is on, the 11 note lengths lie 1/10 apart and 0.5 means the entry
// at index 5. Changing PhaserSync thus changes what an untouched rate stands for.
inline const juce::String PhaserRate { "PhaserRate" };
// Holds a choice and not a number of poles: phaserPolesStringFromValue shows 0 as "6" and any
// other value as "12", so a stored 6 would read "12".
inline const juce::String PhaserPoles { "PhaserPoles" };
inline const juce::String PhaserSync { "PhaserSync" };
inline const juce::String PhaserCentre { "PhaserCentre" };
inline const juce::String PhaserRes { "PhaserRes" };
inline const juce::String PhaserMix { "PhaserMix" };

// Filter effect
inline const juce::String FilterFxCutoff { "FilterFxCutoff" };
inline const juce::String FilterFxMode { "FilterFxMode" };
inline const juce::String FilterFxResonance { "FilterFxResonance" };
inline const juce::String FilterFxKeyTrack { "FilterFxKeyTrack" };

// Distortion
inline const juce::String DistDrive { "DistDrive" };
inline const juce::String DistType { "DistType" };
inline const juce::String DistTone { "DistTone" };
inline const juce::String DistMix { "DistMix" };

// Compressor
inline const juce::String CompressorAttack { "CompressorAttack" };
inline const juce::String CompressorRelease { "CompressorRelease" };
inline const juce::String CompressorRatio { "CompressorRatio" };
inline const juce::String CompressorThreshold { "CompressorThreshold" };
inline const juce::String CompressorGain { "CompressorGain" };
inline const juce::String CompressorMix { "CompressorMix" };

// Tremolo
inline const juce::String TremoloDepth { "TremoloDepth" };
inline const juce::String TremoloWaveform { "TremoloWaveform" };
inline const juce::String TremoloSync { "TremoloSync" };
inline const juce::String TremoloRate { "TremoloRate" };
inline const juce::String TremoloPhase { "TremoloPhase" };

// Delay
inline const juce::String DelayTimeL { "DelayTimeL" };
inline const juce::String DelayTimeR { "DelayTimeR" };
inline const juce::String DelayModFreq { "DelayModFreq" };
// "Dpth" is the spelling in the chorus, delay and reverb ids, whereas the phaser and tremolo ids
// have "Depth". Making them alike would cut the link to values already stored under the old text.
inline const juce::String DelayModDpth { "DelayModDpth" };
inline const juce::String DelayHp { "DelayHp" };
inline const juce::String DelayFb { "DelayFb" };
inline const juce::String DelayLevel { "DelayLevel" };
inline const juce::String DelaySync { "DelaySync" };
inline const juce::String DelayXfeed { "DelayXfeed" };
inline const juce::String DelayLink { "DelayLink" };

// Reverb
inline const juce::String ReverbPredelay { "ReverbPredelay" };
inline const juce::String ReverbSize { "ReverbSize" };
inline const juce::String ReverbModFreq { "ReverbModFreq" };
inline const juce::String ReverbModDpth { "ReverbModDpth" };
inline const juce::String ReverbDecay { "ReverbDecay" };
inline const juce::String ReverbFilter { "ReverbFilter" };
inline const juce::String ReverbLevel { "ReverbLevel" };

/** Cross-modulation sub-parameter ids are the target id + scope + suffix, e.g. "Osc1FreqXlfoRate". */
inline const juce::String Xlfo { "Xlfo" };
// The scope has to stay in the joined id because the suffixes overlap: "Osc1FreqXlfoSync" and
// "Osc1FreqXadsrSync" differ in nothing else.
inline const juce::String Xadsr { "Xadsr" };

/** Suffixes of the cross-modulation LFO sub-parameters. */
namespace xlfo
{
    inline const juce::String Rtrg { "Rtrg" };
    inline const juce::String Sync { "Sync" };
    inline const juce::String Amnt { "Amnt" };
    inline const juce::String Rate { "Rate" };
    inline const juce::String Shp { "Shp" };
    inline const juce::String Int { "Int" };
    // A prefix of Shp, as Phs is of PhsLck. Code that takes a joined id apart must compare all the
    // text after the scope, or "Osc1FreqXlfoShp" would be taken for an "Sh" parameter.
    inline const juce::String Sh { "Sh" };
    inline const juce::String Noi { "Noi" };
    inline const juce::String Phs { "Phs" };
    inline const juce::String PhsLck { "PhsLck" };
} // namespace xlfo

/** Suffixes of the cross-modulation envelope sub-parameters ("Sync" and "Amnt" share texts with xlfo). */
namespace xadsr
{
    inline const juce::String Loop { "Loop" };
    inline const juce::String Sync { "Sync" };
    inline const juce::String Amnt { "Amnt" };
    inline const juce::String Vel { "Vel" };
    inline const juce::String Del { "Del" };
    inline const juce::String Att { "Att" };
    // The curve ids extend the stage ids Att, Dec and Rel by "Crv", so a stage is identified only
    // by a suffix that ends right after its three letters.
    inline const juce::String AttCrv { "AttCrv" };
    inline const juce::String Dec { "Dec" };
    inline const juce::String DecCrv { "DecCrv" };
    inline const juce::String Sus { "Sus" };
    inline const juce::String Rel { "Rel" };
    inline const juce::String RelCrv { "RelCrv" };
} // namespace xadsr

/** Modulation-destination amount ids in the order of the destination-name lists (not the engine's slot
    order; see LayerDestinations). The aftertouch list serves timbre as well. */
inline const juce::StringArray velocityDestinationIds { VDAmFilterCutoff, VDAAmp, VDAFilterEnvAmount, VDAOsc1Level,
                                                        VDAOsc2Level, VDANoiseLevel, VDAFilterResonance };
// Position is the only link between an id and its name, so inserting or moving an entry means
// doing the same in the name list. Index 1 is the amplifier envelope release here but the
// amplifier level in the velocity list, so an index must not be carried from one list to the
// other.
inline const juce::StringArray releaseVelocityDestinationIds { RDAFilterCutoff, RDAAmpEnvRelease, RDAFilterEnvAmount, RDAOsc1Level,
                                                               RDAOsc2Level, RDANoiseLevel, RDAFilterResonance };
// Nine entries against seven in the other lists, in an order of its own: index 4 is ADALfoFreq
// here and VDAOsc2Level in the velocity list. A loop over several lists has to take its bound from
// each list's own size.
inline const juce::StringArray aftertouchDestinationIds { ADAFilterCutoff, ADALfo, ADAPolyModFiltEnv, ADAPolyModOsc2, ADALfoFreq,
                                                          ADASourceMix, ADAOsc1PulseWidth, ADAOsc2PulseWidth, ADAFilterResonance };
// Follows the velocity list target by target, from cutoff at index 0 to resonance at index 6, so a
// change of order in one of them ends that match.
inline const juce::StringArray pressureDestinationIds { PDAFilterCutoff, PDAAmp, PDAFilterEnvAmount, PDAOsc1Level,
                                                        PDAOsc2Level, PDANoiseLevel, PDAFilterResonance };

/** Group separator of the hidden internal processor's parameter tree. */
inline const juce::String internalGroupSeparator { " > " };

/** File extension of controller-map files. */
inline const juce::String controllerMapFileExtension { ".hvcc" };

/** Value-tree types and property keys of the settings trees, the host state and the controller map. */
namespace keys
{
    inline const juce::Identifier userSettings { "userSettings" };
    // An Identifier keeps its text in a shared pool and compares by address, so these ready-made
    // constants spare a pool lookup at each property access. The text must not be empty.
    inline const juce::Identifier instanceSettings { "instanceSettings" };
    inline const juce::Identifier activeMidiChannel { "activeMidiChannel" };
    // The capital T belongs to the key: lookups are case-sensitive, and a "timeoutLength" would be
    // a different property that reads as absent.
    inline const juce::Identifier TimeoutLength { "TimeoutLength" };
    inline const juce::Identifier ptbFontSize { "ptbFontSize" };
    inline const juce::Identifier extendedMode { "extendedMode" };
    inline const juce::Identifier scaleFactor { "scaleFactor" };
    inline const juce::Identifier enableMpeByDefault { "enableMpeByDefault" };
    inline const juce::Identifier voiceAllocationMode { "voiceAllocationMode" };
    inline const juce::Identifier macroAmountAdjustmentModifier { "macroAmountAdjustmentModifier" };
    inline const juce::Identifier steppedVcoTuneModifier { "steppedVcoTuneModifier" };
    inline const juce::Identifier isBrowserVisible { "isBrowserVisible" };
    inline const juce::Identifier lfoSampleAndHoldVisible { "lfoSampleAndHoldVisible" };
    inline const juce::Identifier referenceToneTuning { "referenceToneTuning" };
    inline const juce::Identifier performanceView { "performanceView" };
    inline const juce::Identifier velocityTab { "velocityTab" };
    inline const juce::Identifier aftertouchTab { "aftertouchTab" };
    inline const juce::Identifier keyboardSideTab { "keyboardSideTab" };
    inline const juce::Identifier soloedLayer { "soloedLayer" };
    inline const juce::Identifier pitchBendLock { "pitchBendLock" };
    // The lock numbers run to 4, but only FxSlot1 and FxSlot2 exist as slot ids, so a slot id
    // cannot be formed from the lock number beyond 2.
    inline const juce::Identifier lockFx1 { "lockFx1" };
    inline const juce::Identifier lockFx2 { "lockFx2" };
    inline const juce::Identifier lockFx3 { "lockFx3" };
    inline const juce::Identifier lockFx4 { "lockFx4" };
    inline const juce::Identifier selectedXmodParamId { "selectedXmodParamId" };
    inline const juce::Identifier pressureRise { "pressureRise" };
    inline const juce::Identifier pressureFall { "pressureFall" };
    inline const juce::Identifier enableMpe { "enableMpe" };
    // Kept as a number that the reverb preset converters round to a table index, so 2.4 reads as
    // the preset at index 2. Reordering the preset names would change what a stored number
    // selects.
    inline const juce::Identifier reverbPreset { "reverbPreset" };
    inline const juce::Identifier layerAEdited { "layerAEdited" };
    inline const juce::Identifier layerBEdited { "layerBEdited" };
    // The only key here with an underscore; it has to be kept as it is for the stored tree to be
    // found again.
    inline const juce::Identifier internal_parameters { "internal_parameters" };
    inline const juce::Identifier dawSyncHandler { "dawSyncHandler" };
    inline const juce::Identifier tempo { "tempo" };
    inline const juce::Identifier instrument { "instrument" };
    // This key and several after it are everyday words such as id and param. Write them with their
    // keys:: qualifier, since a using-directive would let them clash with or be hidden by local
    // variables.
    inline const juce::Identifier name { "name" };
    inline const juce::Identifier learn { "learn" };
    inline const juce::Identifier param { "param" };
    inline const juce::Identifier id { "id" };
    inline const juce::Identifier cc { "cc" };
    inline const juce::Identifier modWheelSensitivity { "modWheelSensitivity" };
} // namespace keys
} // namespace osmira::ids
