#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

/* The static tables of value texts, note names and sync lengths. Built once during static
   initialisation and read-only afterwards, so any thread (the audio thread included) may read them. */
namespace osmira::tables
{
/** Note length in beats (quarter notes) to its name, e.g. 1.0f -> "1/4", 1.5f -> "1/4D", 0 -> "0".
    Triplet keys are the single-precision values of the fractions; look texts up by exact key. */
extern const std::map<float, juce::String> syncNoteNames;

/** The name of a length in beats when it is an exact key of syncNoteNames, else an empty string. */
juce::String findSyncNoteName (float beats);

/** The 18 layer LFO sync lengths in beats, descending (16 ... 0.125). Builds a new array each call. */
juce::Array<float> getSyncNoteLengthsInBeats();

/** The 14 Delay sync lengths in beats, ascending (0.125 ... 4). */
extern const std::vector<float> delaySyncLengths;

extern const juce::StringArray fxSlotTypeNames;
extern const juce::StringArray reverbPresetNames;
extern const juce::StringArray distortionTypeNames;
extern const juce::StringArray tremoloShapeNames;
extern const juce::StringArray filterFxModeNames;
extern const juce::StringArray arpRateNames;
extern const juce::StringArray arpModeNames;
extern const juce::StringArray chordTypeNames;
extern const juce::StringArray velocityDestinationNames;
extern const juce::StringArray releaseVelocityDestinationNames;
extern const juce::StringArray aftertouchDestinationNames;
extern const juce::StringArray xlfoShapeNames;

/** The 25 arpeggiator pattern texts ("1 ●" ... "25 ●○○○●●●●"); entry 0 is pattern value 1. */
extern const juce::StringArray arpPatternNames;

/** Long value text to its short display form (70 pairs), for the editor's value labels. */
extern const std::unordered_map<juce::String, juce::String> shortValueNames;

/** The same 70 pairs {long text, short form} in their fixed insertion order, for parsers that must
    resolve a short form deterministically ("7", "9", "11" and "13" each name two long texts). */
extern const std::vector<std::pair<juce::String, juce::String>> shortValueNamePairs;
} // namespace osmira::tables
