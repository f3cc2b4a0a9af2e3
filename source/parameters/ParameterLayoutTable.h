#pragma once

#include <juce_core/juce_core.h>

#include <span>
#include <vector>

namespace osmira
{
/** How a parameter is created (which class, and whether it carries cross-modulation). */
enum class ParameterKind
{
    boolean,   // osmira::ParameterBool
    integer,   // osmira::ParameterInt
    metaBool,  // osmira::MetaParameterBool
    metaInt,   // osmira::MetaParameterInt
    real,      // osmira::ParameterFloat, not cross-modulated
    poly,      // osmira::XmoddedParameterPoly, per voice
    global,    // osmira::XmoddedParameterGlobal, per layer in layer groups, plain otherwise
    master     // osmira::XmoddedParameterMaster, outside the layers
};

/** The shape of a float range; integer ranges are always whole numbers from minimum to maximum. */
enum class RangeShape
{
    linear,
    centred,    // skewed so that `centre` sits in the middle of the control
    logarithmic,
    listSized   // integer choice whose maximum is the size of its value-text list minus one
};

/** The value-to-text / text-to-value pair of a parameter. `none` keeps the class defaults. */
enum class ValueText
{
    none,
    percent,
    roundedPercent,
    plainPercent,
    pan,
    gainDecibels,
    hertz,
    milliseconds,
    decibels,
    seconds,
    ratio,
    layerMode,
    distortionType,
    filterFxMode,
    tremoloWaveform,
    phaserPoles,
    filterFxCutoff,
    phaserRate,
    tremoloRate,
    delayTime,
    osc1Frequency,
    osc2Frequency,
    lfoFrequency,
    lfoSawtooth,
    sourceMix,
    cents,
    oscLevel,
    noiseLevel,
    filterRevision,
    qComp,
    filterCutoff,
    attackTime,
    decayTime,
    velocityDestination,
    releaseVelocityDestination,
    timbreDestination,
    glideTime,
    glideMode,
    voiceMode,
    detune,
    arpRate,
    arpMode,
    arpPattern,
    signedNumber,
    chordType,
    chordPosition,
    panMode
};

/** One row of the parameter layout. For per-layer groups `id` is the base id and `name` the base name;
    the layer copies get "L1"/"L2" and "Layer A "/"Layer B " in front. Defaults are plain values. */
struct ParameterSpec
{
    juce::String id;
    juce::String name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float defaultValue;
    ValueText text;
    RangeShape shape = RangeShape::linear;
    float interval = 0.0f;
    float centre = 0.0f;
};

/** One group of the layout, in host order. */
struct GroupSpec
{
    juce::String id;   // per-layer groups: the base id, "L1"/"L2" is appended
    juce::String name; // per-layer groups: the base name, "Layer A "/"Layer B " is put in front
    std::vector<ParameterSpec> parameters;
    bool addsModulationAmounts = false; // followed by the velocity/release/aftertouch/pressure amounts
};

/** The three groups that exist once ("Global", "Layers", "Fx"), in host order. Built on first use. */
const std::vector<GroupSpec>& getGlobalGroupSpecs();

/** The thirteen groups that exist once per layer, in host order (layer A's, then layer B's). */
const std::vector<GroupSpec>& getLayerGroupSpecs();

/** The plain default of the LFO frequency and sample-and-hold rate: the position of 2 Hz. */
float getLfoFrequencyDefault();
} // namespace osmira
