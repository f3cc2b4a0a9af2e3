#pragma once

#include "parameters/LookupTable.h"

#include <vector>

/* The hand-made curves of the instrument over the 0..127 knob scale: envelope times, LFO rate and
   glide time. The tables are built once during static initialisation and never change, so the audio
   thread reads them freely. */
namespace osmira::utils::scaling
{
/** The 33 knob positions shared by the envelope and LFO curves: 0, 4, 7, 11, 15, ... 119, 120, 127. */
const std::vector<float>& getKnobPositions();

/** Forward curve: outputs = the 33 values at the knob positions, domain 0..127. */
LookupTable<float, float> makeVelocityLookupTable (std::vector<float> values);

/** Inverse curve: from a quantity (the 33 ascending values as breakpoints) back to the normalised
    parameter value (knob position / 127). Where the values repeat, the first position wins. */
LookupTable<float, float> makeNormalisedVelocityLookupTable (std::vector<float> values);

/** Times in seconds at knob position (0..127). */
extern const LookupTable<float, float> filterAttackTable;
extern const LookupTable<float, float> filterDecayReleaseTable;
extern const LookupTable<float, float> ampAttackTable;
extern const LookupTable<float, float> ampDecayReleaseTable;

/** Layer LFO rate in Hz at knob position (0..127), and its inverse (Hz to normalised value). The
    inverse is built with 2.941 Hz at position 75 instead of 2.55 Hz. */
extern const LookupTable<float, float> lfoRateTable;
extern const LookupTable<float, float> lfoRateInverseTable;

/** The longest glide, in seconds. */
inline constexpr float maximumGlideSeconds = 5.0f;

/** Glide time in seconds at knob position (0..127), and its inverse over 0..maximumGlideSeconds. */
extern const LookupTable<float, float> glideTimeTable;
extern const LookupTable<float, float> glideTimeInverseTable;

/** Glide time in seconds for a normalised value (clamped to 0..1). Pure, any thread. */
float getGlideTimeFromValue (float value) noexcept;
} // namespace osmira::utils::scaling
