/*
 * Describes the parameters as tables of rows, each giving an id, name, kind, range, default and
 * text conversion, and creates no parameter itself. One builder fills the groups that exist once,
 * the other the groups repeated for each layer. Each accessor runs its builder on the first call
 * and then hands out the same constant list. The lists are in host order, so moving a row or a
 * group changes the order the host sees. Defaults that come from a decibel figure or a curve are
 * computed by small helpers, so the rows hold plain range values, not display values.
 */
#include "parameters/ParameterLayoutTable.h"

#include "parameters/Identifiers.h"
#include "parameters/ScalingCurves.h"

#include <cmath>

namespace osmira
{
namespace
{
using K = ParameterKind;
using T = ValueText;
using S = RangeShape;

// -6 dB as a gain factor, computed in single precision as the engine does.
float minusSixDecibels() { return std::pow (10.0f, -0.3f); }

// The mixer levels: 127/120 of the range reads 0 dB, so the defaults carry the factor 120/127.
float oscillatorLevelDefault() { return std::pow (10.0f, -0.15f) * 0.9448819f; }
// Mathematically equal to the oscillator default, because the square root of 10^-0.3 is 10^-0.15:
// both give about 0.7079 * 0.9449 = 0.6689. The route through sqrt can round differently in the
// last bit, so swapping one expression for the other may shift the default very slightly.
float noiseLevelDefault() { return std::sqrt (std::pow (10.0f, -0.3f)) * 0.9448819f; }

// The normalised tremolo rate whose free-running text is 2.55 Hz (the text squares the value).
float tremoloRateDefault() { return std::sqrt ((2.55f - 0.1f) / 9.9f); }

// Rows are filled by position: id, name, kind, minimum, maximum, default, text, then optionally
// shape, interval and centre. A row that stops after the text gets a linear range with interval 0
// and centre 0. Because nothing is named, swapping two numbers still compiles, so check a new row
// against the field order of ParameterSpec. These ids are used without a layer prefix.
std::vector<GroupSpec> makeGlobalGroups()
{
    using namespace ids;

    // The default must lie in the row's own range: 0.5012 for the master volume is a gain on 0 to
    // 1, which the text conversion turns into about -6 dB. The split note is a whole number from 0
    // to 127. Release starts on and Hold starts off.
    GroupSpec global { "Global", "Global", {
        { MasterVolume,      "Master Volume",       K::master,  0, 1,   minusSixDecibels(), T::gainDecibels },
        { GlobalRel,         "Release",             K::boolean, 0, 1,   1,  T::none },
        { GlobalHold,        "Hold",                K::boolean, 0, 1,   0,  T::none },
        { ModWheel,          "Modwheel",            K::real,    0, 1,   0,  T::percent },
        { PitchBend,         "Pitch Bend",          K::real,   -1, 1,   0,  T::percent },
        { KeyboardSplitNote, "Keyboard Split Note", K::integer, 0, 127, 60, T::none },
    } };

    // Layer Mode takes the five whole numbers 0 to 4. Its maximum is a fixed number in the row,
    // not marked as listSized, so it has to be kept in step with the layerMode texts by hand. The
    // two pans are separate rows with their own ids, since this group is not repeated per layer.
    GroupSpec layers { "Layers", "Layers", {
        { LayerMode,  "Layer Mode", K::integer, 0, 4, 0, T::layerMode },
        { LayersPanA, "Pan A",      K::master, -1, 1, 0, T::pan },
        { LayersPanB, "Pan B",      K::master, -1, 1, 0, T::pan },
    } };

    // The group exists once, so a K::global row here is plain and gets no layer prefix; the A and
    // B switches are spelled out as separate rows. A listSized maximum is the text count minus
    // one, so 3 for Distortion Type stands for four entries. A centred row needs its centre
    // strictly inside the range: Compressor Attack runs from 1 to 500 but reads 64 ms at
    // mid-travel, where a linear range would read 250.5. The logarithmic delay times need a
    // minimum above 0; 0.125 to 4 spans five doublings.
    GroupSpec fx { "Fx", "FX", {
        // Effect switches: the only effect settings that exist per layer.
        { FxSlot1EnableA,  "Fx Slot 1 Enable A", K::boolean, 0, 1, 0, T::none },
        { FxSlot1EnableB,  "Fx Slot 1 Enable B", K::boolean, 0, 1, 0, T::none },
        { FxSlot2EnableA,  "Fx Slot 2 Enable A", K::boolean, 0, 1, 0, T::none },
        { FxSlot2EnableB,  "Fx Slot 2 Enable B", K::boolean, 0, 1, 0, T::none },
        { FxDelayEnableA,  "Delay Enable A",     K::boolean, 0, 1, 0, T::none },
        { FxDelayEnableB,  "Delay Enable B",     K::boolean, 0, 1, 0, T::none },
        { FxReverbEnableA, "Reverb Enable A",    K::boolean, 0, 1, 0, T::none },
        { FxReverbEnableB, "Reverb Enable B",    K::boolean, 0, 1, 0, T::none },

        // Chorus
        { ChorusDpth, "Chorus Depth", K::master,  0,   1, 0, T::percent },
        { ChorusMode, "Chorus Mode",  K::integer, 1,   4, 1, T::none },
        { ChorusRate, "Chorus Rate",  K::master,  0.1f, 3, 1, T::hertz },
        { ChorusMix,  "Chorus Mix",   K::master,  0,   1, 0, T::percent },

        // Phaser
        { PhaserDepth,  "Phaser Depth",  K::master,  0,   1,     0,    T::percent },
        { PhaserRate,   "Phaser Rate",   K::master,  0,   1,     0.5f, T::phaserRate },
        { PhaserPoles,  "Phaser Poles",  K::integer, 0,   1,     0,    T::phaserPoles },
        { PhaserSync,   "Phaser Sync",   K::boolean, 0,   1,     0,    T::none },
        { PhaserCentre, "Phaser Centre", K::master,  300, 1000,  560,  T::hertz },
        { PhaserRes,    "Phaser Res",    K::master,  0,   0.99f, 0,    T::percent },
        { PhaserMix,    "Phaser Mix",    K::master,  0,   1,     0,    T::percent },

        // Distortion
        { DistDrive, "Distortion Drive", K::master,  0, 1, 0,    T::percent },
        { DistType,  "Distortion Type",  K::integer, 0, 3, 0,    T::distortionType, S::listSized },
        { DistTone,  "Distortion Tone",  K::master,  0, 1, 0.5f, T::percent },
        { DistMix,   "Distortion Mix",   K::master,  0, 1, 0,    T::percent },

        // Filter effect
        { FilterFxCutoff,    "Filter Cutoff",    K::global,  0, 1, 1, T::filterFxCutoff },
        { FilterFxMode,      "Filter Mode",      K::integer, 0, 3, 0, T::filterFxMode, S::listSized },
        { FilterFxResonance, "Filter Resonance", K::global,  0, 1, 0, T::percent },
        { FilterFxKeyTrack,  "Filter KeyTrack",  K::global,  0, 1, 0, T::percent },

        // Tremolo
        { TremoloDepth,    "Tremolo Depth",    K::global,  0, 1, 0, T::percent },
        { TremoloWaveform, "Tremolo Waveform", K::integer, 0, 4, 0, T::tremoloWaveform, S::listSized },
        { TremoloSync,     "Tremolo Sync",     K::boolean, 0, 1, 0, T::none },
        { TremoloRate,     "Tremolo Rate",     K::global,  0, 1, tremoloRateDefault(), T::tremoloRate },
        { TremoloPhase,    "Tremolo Phase",    K::global,  0, 1, 0, T::percent },

        // Compressor
        { CompressorAttack,    "Compressor Attack",    K::global,  1,   500,  50,  T::milliseconds, S::centred, 0.01f, 64 },
        { CompressorRelease,   "Compressor Release",   K::global,  5,   5000, 100, T::milliseconds, S::centred, 0.01f, 630 },
        { CompressorRatio,     "Compressor Ratio",     K::real,    1,   20,   2,   T::ratio,        S::centred, 0.1f,  5 },
        { CompressorThreshold, "Compressor Threshold", K::global, -60,  0,   -6,   T::decibels,     S::centred, 0.01f, -12 },
        { CompressorGain,      "Compressor Gain",      K::global, -10,  20,   0,   T::decibels,     S::centred, 0.01f, 6 },
        { CompressorMix,       "Compressor Mix",       K::global,  0,   1,    0,   T::percent },

        // Delay: the times are seconds while free and beats while synced, on one range.
        { DelayTimeL,   "Delay Time Left",        K::real,    0.125f, 4, 0.125f, T::delayTime, S::logarithmic },
        { DelayTimeR,   "Delay Time Right",       K::real,    0.125f, 4, 0.125f, T::delayTime, S::logarithmic },
        { DelayModFreq, "Delay Mod Frequency",    K::master,  0.05f,  7, 0.1f,   T::hertz },
        { DelayModDpth, "Delay Mod Depth",        K::master,  0,      1, 0,      T::percent },
        { DelayHp,      "Delay High-Pass Filter", K::master,  0,      1, 0,      T::percent },
        { DelayFb,      "Delay Feedback",         K::master,  0,      1, 0,      T::percent },
        { DelayLevel,   "Delay Level",            K::master,  0,      1, 0,      T::gainDecibels },
        { DelaySync,    "Delay Sync",             K::boolean, 0,      1, 0,      T::none },
        { DelayXfeed,   "Delay Crossfeed",        K::boolean, 0,      1, 0,      T::none },
        { DelayLink,    "Delay Link",             K::boolean, 0,      1, 0,      T::none },

        // Reverb
        { ReverbPredelay, "Reverb Pre Delay",     K::real,    0,    1, 0,    T::seconds },
        { ReverbSize,     "Reverb Size",          K::real,    0,    1, 0,    T::percent },
        { ReverbModFreq,  "Reverb Mod Frequency", K::master,  0.5f, 5, 0.5f, T::hertz },
        { ReverbModDpth,  "Reverb Mod Depth",     K::master,  0,    1, 0,    T::percent },
        { ReverbDecay,    "Reverb Decay",         K::master,  0,    1, 0,    T::percent },
        { ReverbFilter,   "Reverb Filter",        K::master, -1,    1, 0,    T::percent },
        { ReverbLevel,    "Reverb Level",         K::master,  0,    1, 0,    T::gainDecibels },
    } };

    // This sequence is the host order of the groups. The moves spare a copy into the initializer
    // list, but the vector still copies its elements out of that list; the cost is paid once,
    // because the accessor keeps the result.
    return { std::move (global), std::move (layers), std::move (fx) };
}

// Ids and names here are base forms shared by both layers. The row Osc1Freq, for example, becomes
// L1Osc1Freq, "Layer A Osc 1 Frequency", and L2Osc1Freq, "Layer B Osc 1 Frequency". An edit to a
// range or default therefore reaches both layers. In this table K::global means one
// cross-modulated parameter per layer, while K::poly works per voice.
std::vector<GroupSpec> makeLayerGroups()
{
    using namespace ids;
    // Looked up once so that LFO Frequency and LFO S&H Rate start from exactly the same position.
    const auto lfoDefault = getLfoFrequencyDefault();

    // The frequency row spells its id as a literal where the rows around it use constants, so a
    // search for an ids constant will not find it. Sawtooth is the one waveform switch of the two
    // oscillators that starts on.
    GroupSpec osc1 { "Osc1", "Osc 1", {
        { "Osc1Freq",     "Osc 1 Frequency",   K::poly,    0, 1, 0.5f, T::osc1Frequency },
        { Osc1Sawtooth,   "Osc 1 Sawtooth",    K::boolean, 0, 1, 1,    T::none },
        { Osc1Square,     "Osc 1 Square",      K::boolean, 0, 1, 0,    T::none },
        { Osc1PulseWidth, "Osc 1 Pulse Width", K::poly,    0, 1, 0.5f, T::percent },
        { Osc1Sync,       "Osc 1 Sync",        K::boolean, 0, 1, 0,    T::none },
    } };

    // Frequency and Fine are separate cross-modulated rows, each a position from 0 to 1 that its
    // own text conversion turns into a reading. Frequency starts in the middle of its range, Fine
    // at the bottom.
    GroupSpec osc2 { "Osc2", "Osc 2", {
        { Osc2Freq,             "Osc 2 Frequency",         K::poly,    0, 1, 0.5f, T::osc2Frequency },
        { Osc2Fine,             "Osc 2 Fine",              K::poly,    0, 1, 0,    T::cents },
        { Osc2Sawtooth,         "Osc 2 Sawtooth",          K::boolean, 0, 1, 0,    T::none },
        { Osc2Triangle,         "Osc 2 Triangle",          K::boolean, 0, 1, 0,    T::none },
        { Osc2Square,           "Osc 2 Square",            K::boolean, 0, 1, 0,    T::none },
        { Osc2PulseWidth,       "Osc 2 Pulse Width",       K::poly,    0, 1, 0.5f, T::percent },
        { Osc2LowFreq,          "Osc 2 Low Frequency",     K::boolean, 0, 1, 0,    T::none },
        { Osc2KeyboardTracking, "Osc 2 Keyboard Tracking", K::boolean, 0, 1, 0,    T::none },
    } };

    // The cutoff is named by its short name alone.
    GroupSpec filter { "Filter", "Filter", {
        { FilterRev,       "Filter Rev",             K::integer, 0, 1, 0, T::filterRevision },
        { FilterResonance, "Filter Resonance",       K::poly,    0, 1, 0, T::percent },
        { FilterEnvAmount, "Filter Envelope Amount", K::poly,    0, 1, 0, T::percent },
        { FilterKeyboard,  "Filter Keyboard",        K::poly,    0, 1, 0, T::percent },
        { FilterAttack,    "Filter Attack",          K::poly,    0, 1, 0, T::attackTime },
        { FilterDecay,     "Filter Decay",           K::poly,    0, 1, 0, T::decayTime },
        { FilterSustain,   "Filter Sustain",         K::poly,    0, 1, 1, T::gainDecibels },
        { FilterRelease,   "Filter Release",         K::poly,    0, 1, 0, T::decayTime },
        { FilterQComp,     "Filter Q Comp",          K::integer, 0, 7, 0, T::qComp },
        { FilterCutoff,    "Cutoff",                 K::poly,    0, 1, 1, T::filterCutoff },
    } };

    // The times are stored as positions from 0 to 1; attackTime and decayTime only convert them
    // for display and text entry. Sustain starts at 1, which is full gain or 0 dB. With 22
    // sub-parameters entering ahead of each poly parameter, these four rows add 4 * 23 = 92
    // parameters per layer.
    GroupSpec amplifier { "Amplifier", "Amplifier", {
        { AmplifierAttack,  "Amplifier Attack",  K::poly, 0, 1, 0, T::attackTime },
        { AmplifierDecay,   "Amplifier Decay",   K::poly, 0, 1, 0, T::decayTime },
        { AmplifierSustain, "Amplifier Sustain", K::poly, 0, 1, 1, T::gainDecibels },
        { AmplifierRelease, "Amplifier Release", K::poly, 0, 1, 0, T::decayTime },
    } };

    // All three defaults come to about 0.6689, not 0.7079, because the mixer text reads 0 dB at
    // 120/127 of the range. Changing that scaling in the texts would mean changing the factor in
    // both helpers too.
    GroupSpec mixer { "Mixer", "Mixer", {
        { MixerOsc1Level,  "Mixer Osc 1 Level",  K::poly, 0, 1, oscillatorLevelDefault(), T::oscLevel },
        { MixerOsc2Level,  "Mixer Osc 2 Level",  K::poly, 0, 1, oscillatorLevelDefault(), T::oscLevel },
        { MixerNoiseLevel, "Mixer Noise Level",  K::poly, 0, 1, noiseLevelDefault(),      T::noiseLevel },
    } };

    // Polyphony Mode and Unison use the meta kinds, which tell the host that changing them can
    // change other parameters as well. Polyphony counts from 1, so its lowest setting is one
    // voice, not none.
    GroupSpec voicing { "Voicing", "Voicing", {
        { ControlsVintage,    "Vintage",              K::global,   0, 1, 0, T::percent },
        { ControlsGlide,      "Glide",                K::global,   0, 1, 0, T::glideTime },
        { ControlsPortaGliss, "Portamento/Glissando", K::integer,  0, 3, 0, T::glideMode },
        { ControlsPolyMode,   "Polyphony Mode",       K::metaInt,  0, 2, 0, T::voiceMode },
        { ControlsPoly,       "Polyphony",            K::integer,  1, 10, 5, T::none },
        { ControlsUnison,     "Unison",               K::metaBool, 0, 1, 0, T::none },
        { ControlsDetune,     "Detune",               K::global,   0, 1, 0, T::detune },
    } };

    // Only the two amounts can be cross-modulated; the three destinations are plain switches that
    // start off.
    GroupSpec polyMod { "PolyMod", "Poly-Mod", {
        { PolyModVolume,      "Poly-Mod Filt Env Amount", K::poly,    0, 1, 0, T::percent },
        { PolyModOsc2Amount,  "Poly-Mod OSC 2 Amount",    K::poly,    0, 1, 0, T::percent },
        { PolyModFreq1,       "Poly-Mod Freq 1",          K::boolean, 0, 1, 0, T::none },
        { PolyModPulseWidth1, "Poly-Mod Pulse Width 1",   K::boolean, 0, 1, 0, T::none },
        { PolyModFilter,      "Poly-Mod Filter",          K::boolean, 0, 1, 0, T::none },
    } };

    // Sawtooth is an integer with three states, 0 to 2, unlike the on/off Triangle, Square and
    // Sample & Hold, so code that reads it must not treat it as a boolean.
    GroupSpec lfo { "LFO", "LFO", {
        { LfoInitialAmount, "LFO Initial Amount", K::global,  0, 1, 0,          T::percent },
        { LfoFrequency,     "LFO Frequency",      K::global,  0, 1, lfoDefault, T::lfoFrequency },
        { LfoSawtooth,      "LFO Sawtooth",       K::integer, 0, 2, 0,          T::lfoSawtooth },
        { LfoTriangle,      "LFO Triangle",       K::boolean, 0, 1, 0,          T::none },
        { LfoSquare,        "LFO Square",         K::boolean, 0, 1, 0,          T::none },
        { LfoSh,            "LFO Sample & Hold",  K::boolean, 0, 1, 0,          T::none },
        { LfoShRate,        "LFO S&H Rate",       K::global,  0, 1, lfoDefault, T::lfoFrequency },
        { LfoSync,          "LFO Sync",           K::boolean, 0, 1, 0,          T::none },
    } };

    // Source Mix starts at 0.5, the exact middle of its range, while the five destinations start
    // off.
    GroupSpec wheelMod { "WheelMod", "Wheel-Mod", {
        { WheelModSourceMix,   "Wheel-Mod Source Mix",    K::global,  0, 1, 0.5f, T::sourceMix },
        { WheelModFreq1,       "Wheel-Mod Freq 1",        K::boolean, 0, 1, 0,    T::none },
        { WheelModFreq2,       "Wheel-Mod Freq 2",        K::boolean, 0, 1, 0,    T::none },
        { WheelModPulseWidth1, "Wheel-Mod Pulse Width 1", K::boolean, 0, 1, 0,    T::none },
        { WheelModPulseWidth2, "Wheel-Mod Pulse Width 2", K::boolean, 0, 1, 0,    T::none },
        { WheelModFilter,      "Wheel-Mod Filter",        K::boolean, 0, 1, 0,    T::none },
    } };

    // The destination amounts follow these six (Parameters::addModulationAmounts).
    GroupSpec modulation { "Modulation", "Modulation", {
        { VelocityDestination,         "Modulation Velocity Destination",         K::integer, 0, 6, 0, T::velocityDestination,        S::listSized },
        { ReleaseVelocityDestination,  "Modulation Release Velocity Destination", K::integer, 0, 6, 0, T::releaseVelocityDestination, S::listSized },
        { AftertouchTimbreDestination, "Modulation Aftertouch/Timbre Destination", K::integer, 0, 8, 0, T::timbreDestination,         S::listSized },
        { PressureDestination,         "Modulation Pressure Destination",         K::integer, 0, 6, 0, T::velocityDestination,        S::listSized },
        { PressureRise,                "Modulation Pressure Rise",                K::real,    0, 1000, 0, T::milliseconds },
        { PressureFall,                "Modulation Pressure Fall",                K::real,    0, 4000, 0, T::milliseconds },
    }, true };

    // Arp Rate is an index into its text list, so 0 to 15 means sixteen entries and the default 6
    // is the seventh. Inserting an entry would shift what a stored index refers to. Arp Pattern
    // counts from 1 to 25 instead of from 0, and the gate cannot go below 0.1, so its length is
    // never zero.
    GroupSpec arp { "Arp", "Arp", {
        { ArpEnable,     "Arp Enable",  K::boolean, 0,    1,  0,    T::none },
        { ArpRate,       "Arp Rate",    K::integer, 0,    15, 6,    T::arpRate, S::listSized },
        { ArpOctave,     "Arp Octave",  K::integer, -2,   2,  0,    T::signedNumber },
        { ArpGateLength, "Arp Gate",    K::real,    0.1f, 1,  0.5f, T::roundedPercent },
        { ArpSwing,      "Arp Swing",   K::real,    0,    1,  0,    T::roundedPercent },
        { ArpMode,       "Arp Mode",    K::integer, 0,    4,  0,    T::arpMode, S::listSized },
        { ArpPattern,    "Arp Pattern", K::integer, 1,    25, 1,    T::arpPattern },
        { ArpChance,     "Arp Chance",  K::real,    0,    1,  1,    T::roundedPercent },
    } };

    // Chords Mode indexes a list of eighteen entries, 0 to 17. Strum is a signed whole number with
    // 0 in the middle, so its sign carries meaning.
    GroupSpec chords { "Chords", "Chords", {
        { ChordsEnable,   "Chords Enable",   K::boolean, 0,    1,   0, T::none },
        { ChordsMode,     "Chords Mode",     K::integer, 0,    17,  0, T::chordType, S::listSized },
        { ChordsStrum,    "Chords Strum",    K::integer, -100, 100, 0, T::plainPercent },
        { ChordsPosition, "Chords Position", K::integer, 0,    1,   0, T::chordPosition },
    } };

    // Both bend ranges are whole numbers from 0 to 24, so Lower holds a positive size and its
    // direction is not part of the value. Volume is per voice and starts at the same 0.5012 gain
    // as the master volume.
    GroupSpec controls { "Controls", "Controls", {
        { LayerVolume,     "Volume",           K::poly,    0,  1,  minusSixDecibels(), T::gainDecibels },
        { PitchBendLower,  "Pitch Bend Lower", K::integer, 0,  24, 12, T::none },
        { PitchBendUpper,  "Pitch Bend Upper", K::integer, 0,  24, 12, T::none },
        { OctaveTranspose, "Octave Transpose", K::integer, -2, 2,  0,  T::signedNumber },
        { PanMode,         "Pan Mode",         K::integer, 0,  1,  0,  T::panMode },
        { PanSpread,       "Pan Spread",       K::global,  0,  1,  0,  T::percent },
    } };

    // Thirteen groups in host order, which differs from neither the order of the blocks above nor
    // that promised by the header. A new group has to be added here as well, or it never reaches
    // the layout.
    return { std::move (osc1), std::move (osc2), std::move (filter), std::move (amplifier), std::move (mixer),
             std::move (voicing), std::move (polyMod), std::move (lfo), std::move (wheelMod), std::move (modulation),
             std::move (arp), std::move (chords), std::move (controls) };
}
} // namespace

// Turns 2 Hz into the matching position on the LFO rate control, because the rows store positions
// and lfoFrequency shows the rate. Deriving it from the inverse table keeps the default at 2 Hz
// when the curve is changed.
float getLfoFrequencyDefault()
{
    // The inverse curve clamps its input to the curve's range.
    return utils::scaling::lfoRateInverseTable.processSample (2.0f);
}

// The reference stays valid until the program shuts down, so callers may keep it or pointers to
// its rows.
const std::vector<GroupSpec>& getGlobalGroupSpecs()
{
    // A function-local static is built once even if several threads arrive together. The first
    // call allocates strings and vectors; later calls only return the reference.
    static const auto groups = makeGlobalGroups();
    return groups;
}

// Returns one list for both layers, not one per layer, so a caller adds the layer prefix to its
// own copy of an id or name.
const std::vector<GroupSpec>& getLayerGroupSpecs()
{
    // Building on first use also delays the LFO curve lookup until a caller asks for the layout.
    static const auto groups = makeLayerGroups();
    return groups;
}
} // namespace osmira
