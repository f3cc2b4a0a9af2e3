#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterGroup.h"

#include <functional>

/* Converters whose text depends on a sibling parameter of the same group (the filter revision, the
   phaser and tremolo sync switches). The returned functions keep a reference to the group, which
   belongs to the parameter tree and outlives its parameters; they read the sibling's atomic value at
   every call. Message thread or host threads only. */
namespace osmira::utils::scaling
{
namespace vcf
{
    /** Cutoff in Hz of the layer filter: 12735 x 2^(10.474 (v - 1)) over 10..8800 Hz, or, while the
        group's "FilterRev" is on (revision 3), 13300 x 2^(10.566 (v - 1)) over 25..8400 Hz; shown
        rounded to the nearest hertz, typed in Hz or kHz. */
    std::function<juce::String (float, int)> getCutoffStringFromValue (halvane::ProcessorParameterGroup& group);
    std::function<float (const juce::String&)> getCutoffValueFromString (halvane::ProcessorParameterGroup& group);
} // namespace vcf

namespace fx
{
    /** Phaser rate: 0.1..5 Hz linear, or one of the 11 phaser note lengths while "PhaserSync" is on. */
    std::function<juce::String (float, int)> getPhaserRateStringFromValue (halvane::ProcessorParameterGroup& group);
    std::function<float (const juce::String&)> getPhaserRateValueFromString (halvane::ProcessorParameterGroup& group);

    /** Tremolo rate: 0.1 + 9.9 v^2 Hz, or one of the 17 effect note lengths while "TremoloSync" is on. */
    std::function<juce::String (float, int)> getTremoloRateStringFromValue (halvane::ProcessorParameterGroup& group);
    std::function<float (const juce::String&)> getTremoloRateValueFromString (halvane::ProcessorParameterGroup& group);

    /** Normalised phaser rate of a rate in Hz (free) or a length in beats (synced; -1/10 when the
        length is not in the table). Pure, any thread. */
    float getPhaserRateNormalised (float rate, bool synced) noexcept;

    /** Normalised tremolo rate of a rate in Hz (free, clamped to 0.1..10) or a length in beats (synced;
        -1/16 when not in the table). Pure, any thread. */
    float getTremoloRateNormalised (float rate, bool synced) noexcept;

    /** The length in beats that a typed synced rate names: a note name ("1/8T", any case and blanks),
        else a whole-note fraction a/b (4a/b beats), else a number of whole notes (x 4). */
    float beatsFromTypedSyncText (const juce::String& text);
} // namespace fx
} // namespace osmira::utils::scaling
