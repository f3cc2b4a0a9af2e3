/*
 * Converts between the integer value of a choice parameter and the text shown for it. Towards
 * text, short choices are spelled out in the function and longer ones are looked up in the shared
 * tables, so the order of a table defines what a stored value means. Towards values,
 * getArrayValueFromString builds a matcher for typed text that tries its strictest test first. The
 * reverb preset pair works on doubles and falls back to the first preset instead of reporting a
 * failure.
 */
#include "parameters/EnumerationConverters.h"

#include "parameters/ValueTextTables.h"

#include <cmath>

namespace osmira::utils::scaling
{
namespace
{
    juce::String entry (const juce::StringArray& names, int index)
    {
        return names[index]; // empty outside the table
    }

    // Must be applied to both sides of a comparison, since it also drops the blanks inside a name:
    // " Legato Porta " becomes "legatoporta".
    juce::String normalised (const juce::String& text)
    {
        return text.trim().toLowerCase().removeCharacters (" \t");
    }
} // namespace

juce::String selectedLayerStringFromValue (int value, int) { return value == 1 ? "A" : "B"; }
juce::String fxSlotStringFromValue (int value, int) { return entry (tables::fxSlotTypeNames, value); }

juce::String layerModeStringFromValue (int value, int)
{
    static const juce::StringArray names { "A", "B", "Stack", "Split" };
    // Values 0 to 3 index the list; anything else, negative numbers included, reads as
    // "Alternate".
    return juce::isPositiveAndBelow (value, names.size()) ? names[value] : "Alternate";
}

juce::String voiceModeStringFromValue (int value, int) { return value == 0 ? "Poly" : (value == 1 ? "Mono" : "Legato"); }

juce::String glideModeStringFromValue (int value, int)
{
    static const juce::StringArray names { "Portamento", "Legato Porta", "Glissando" };
    return juce::isPositiveAndBelow (value, names.size()) ? names[value] : "Legato Gliss";
}

juce::String panModeStringFromValue (int value, int) { return value == 0 ? "Centre" : "Random"; }
juce::String lfoSawtoothStringFromValue (int value, int) { return value == 0 ? "Off" : (value == 1 ? "Up" : "Down"); }
juce::String filterRevStringFromValue (int value, int) { return value == 0 ? "1/2" : "3"; }
juce::String qCompStringFromValue (int value, int) { return value == 0 ? juce::String ("Off") : juce::String (value); }
juce::String phaserPolesStringFromValue (int value, int) { return value == 0 ? "6" : "12"; }
juce::String chordPositionStringFromValue (int value, int) { return value == 0 ? "PRE-ARP" : "POST-ARP"; }
// Pattern values count from 1 while the table counts from 0: value 1 reads entry 0, and value 0
// asks for entry -1, which gives an empty text.
juce::String arpPatternStringFromValue (int value, int) { return entry (tables::arpPatternNames, value - 1); }
juce::String filterFxModeStringFromValue (int value, int) { return entry (tables::filterFxModeNames, value); }
juce::String tremoloWaveformStringFromValue (int value, int) { return entry (tables::tremoloShapeNames, value); }
juce::String distortionTypeStringFromValue (int value, int) { return entry (tables::distortionTypeNames, value); }
juce::String velocityDestinationStringFromValue (int value, int) { return entry (tables::velocityDestinationNames, value); }
juce::String releaseVelocityDestinationStringFromValue (int value, int) { return entry (tables::releaseVelocityDestinationNames, value); }
juce::String timbreDestinationStringFromValue (int value, int) { return entry (tables::aftertouchDestinationNames, value); }
juce::String arpRateStringFromValue (int value, int) { return entry (tables::arpRateNames, value); }
juce::String arpModeStringFromValue (int value, int) { return entry (tables::arpModeNames, value); }
juce::String chordTypeStringFromValue (int value, int) { return entry (tables::chordTypeNames, value); }
juce::String xlfoShapeStringFromValue (int value, int) { return entry (tables::xlfoShapeNames, value); }

int xlfoShapeValueFromString (const juce::String& text)
{
    return tables::xlfoShapeNames.indexOf (text, false);
}

std::function<float (const juce::String&)> getArrayValueFromString (const juce::StringArray& names)
{
    // The list is captured by value, so the returned function stays usable after the caller's
    // array is gone.
    return [names] (const juce::String& text)
    {
        const auto key = normalised (text);

        // Exact names need a pass of their own before the containment test: in a list "Legato
        // Porta", "Legato", the typed "legato" must give 1, while containment alone would stop at
        // 0.
        for (int i = 0; i < names.size(); ++i)
            if (normalised (names[i]) == key)
                return static_cast<float> (i);

        // Short display forms, in their fixed order, and only those of names in this list, so "7" finds the
        // chord "Dominant 7th" in the chord list instead of an arpeggiator pattern.
        for (const auto& [longText, shortText] : tables::shortValueNamePairs)
        {
            if (normalised (shortText) != key)
                continue;

            // This lookup is case-sensitive and keeps blanks, so a pair only counts when its long
            // text is spelled exactly as in the list; otherwise the search moves on to the next
            // pair.
            const auto index = names.indexOf (longText);
            if (index >= 0)
                return static_cast<float> (index);
        }

        // List order decides between several partial matches. Typed "gliss" finds "Glissando", and
        // "glissando mode" finds it too because the key contains the name. Blank text that gets
        // this far selects entry 0.
        for (int i = 0; i < names.size(); ++i)
        {
            const auto name = normalised (names[i]);
            if (key.isEmpty() || name.isEmpty() || name.contains (key) || key.contains (name))
                return static_cast<float> (i);
        }

        return -1.0f;
    };
}

namespace fx
{
    std::function<juce::String (double)> reverbPresetStringFromValue()
    {
        return [] (double value)
        {
            const auto last = tables::reverbPresetNames.size() - 1;
            // The limit of a million either way comes before the cast because converting a double
            // beyond the int range is undefined. The outer limit then picks a table entry: 2.6
            // gives 3, -4 gives 0 and 1e12 gives the last one. NaN and infinities give 0.
            const auto index = std::isfinite (value) ? juce::jlimit (0, last, static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, std::round (value)))) : 0;
            return tables::reverbPresetNames[index];
        };
    }

    std::function<double (const juce::String&)> reverbPresetValueFromString()
    {
        return [] (const juce::String& text)
        {
            // An unknown name yields -1, which jmax turns into the first preset. Case is ignored,
            // but blanks inside the name must match, unlike in getArrayValueFromString.
            return static_cast<double> (juce::jmax (0, tables::reverbPresetNames.indexOf (text.trim(), true)));
        };
    }
} // namespace fx
} // namespace osmira::utils::scaling
