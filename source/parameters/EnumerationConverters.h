#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/* Value texts of the instrument's choice parameters (int value to text) and the lookup of typed choice
   texts. A value outside a table gives the empty text. Message thread or host threads only. */
namespace osmira::utils::scaling
{
juce::String selectedLayerStringFromValue (int value, int maximumLength);       // 1 "A", else "B"
juce::String fxSlotStringFromValue (int value, int maximumLength);
juce::String layerModeStringFromValue (int value, int maximumLength);
juce::String voiceModeStringFromValue (int value, int maximumLength);
juce::String glideModeStringFromValue (int value, int maximumLength);
juce::String panModeStringFromValue (int value, int maximumLength);
juce::String lfoSawtoothStringFromValue (int value, int maximumLength);
juce::String filterRevStringFromValue (int value, int maximumLength);
juce::String qCompStringFromValue (int value, int maximumLength);
juce::String phaserPolesStringFromValue (int value, int maximumLength);
juce::String chordPositionStringFromValue (int value, int maximumLength);
juce::String arpPatternStringFromValue (int value, int maximumLength);          // values 1..25
juce::String filterFxModeStringFromValue (int value, int maximumLength);
juce::String tremoloWaveformStringFromValue (int value, int maximumLength);
juce::String distortionTypeStringFromValue (int value, int maximumLength);
juce::String velocityDestinationStringFromValue (int value, int maximumLength);
juce::String releaseVelocityDestinationStringFromValue (int value, int maximumLength);
juce::String timbreDestinationStringFromValue (int value, int maximumLength);
juce::String arpRateStringFromValue (int value, int maximumLength);
juce::String arpModeStringFromValue (int value, int maximumLength);
juce::String chordTypeStringFromValue (int value, int maximumLength);
juce::String xlfoShapeStringFromValue (int value, int maximumLength);

/** The index of the first shape name equal to the text (case-sensitive, untrimmed), -1 when none. */
int xlfoShapeValueFromString (const juce::String& text);

/** A text-to-value over a list of names: the typed text is compared trimmed, lower-cased and without
    blanks; an exact name first, then a short display form of one of these names ("Maj7"), then the
    first name containing the text or contained in it; -1 when nothing matches. */
std::function<float (const juce::String&)> getArrayValueFromString (const juce::StringArray& names);

namespace fx
{
    /** Texts of the reverb panel's preset knob (the instance setting "reverbPreset"). */
    std::function<juce::String (double)> reverbPresetStringFromValue();
    std::function<double (const juce::String&)> reverbPresetValueFromString();
} // namespace fx
} // namespace osmira::utils::scaling
