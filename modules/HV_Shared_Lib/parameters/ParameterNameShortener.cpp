/*
 * Shortens a parameter name to a character limit by trying rougher and rougher forms and returning
 * the first that fits. shorten() splits the name into words once, and each step works on the list
 * the previous step left, so abbreviations are still in effect when the spaces go.
 * keepFirstAndLastWords is reached when even the abbreviated words run together are too long. No
 * state is kept, so the same name and limit give the same result.
 */
#include "HV_Shared_Lib/parameters/ParameterNameShortener.h"

#include <utility>

namespace halvane
{
namespace
{
    // Each word has one abbreviation, so a shortened name reads the same way wherever it appears.
    constexpr std::pair<const char*, const char*> wordAbbreviations[] {
        { "Aftertouch/Timbre", "AT/Timbre" },
        { "Amount", "Amt" },
        { "Amplifier", "Amp" },
        { "Attack", "Atk" },
        { "Chorus", "Chor" },
        { "Compressor", "Comp" },
        { "Curve", "Crv" },
        { "Cutoff", "Cut" },
        { "Decay", "Dec" },
        { "Delay", "Dly" },
        { "Depth", "Dpth" },
        { "Destination", "Dest" },
        { "Detune", "Detn" },
        { "Distortion", "Dist" },
        { "Envelope", "Env" },
        { "Feedback", "Fdbk" },
        { "Filter", "Filt" },
        { "Frequency", "Freq" },
        { "Initial", "Init" },
        { "Keyboard", "Kbd" },
        { "Level", "Lvl" },
        { "Mixer", "Mix" },
        { "Modulation", "Mod" },
        { "Noise", "Nse" },
        { "OSC", "Osc" },
        { "Oscillator", "Osc" },
        { "Phase", "Phs" },
        { "Phaser", "Phsr" },
        { "Poly-Mod", "PM" },
        { "Polyphony", "Poly" },
        { "Portamento/Glissando", "Port/Gliss" },
        { "Position", "Pos" },
        { "Pressure", "Press" },
        { "Pulse", "Pls" },
        { "Release", "Rel" },
        { "Resonance", "Reso" },
        { "Retrigger", "Retrig" },
        { "Reverb", "Rvb" },
        { "Shape", "Shp" },
        { "Source", "Src" },
        { "Spread", "Sprd" },
        { "Sustain", "Sus" },
        { "Threshold", "Thresh" },
        { "Transpose", "Transp" },
        { "Tremolo", "Trem" },
        { "Velocity", "Vel" },
        { "Vintage", "Vint" },
        { "Volume", "Vol" },
        { "Waveform", "Wave" },
        { "Wheel-Mod", "WhlMod" },
        { "Width", "Wdth" },
    };

    juce::String abbreviate (const juce::String& word)
    {
        // The match is case-sensitive and covers the whole word; words are split at spaces alone,
        // so an entry such as "Poly-Mod" can match.
        for (const auto& [full, abbreviation] : wordAbbreviations)
            if (word == full)
                return abbreviation;

        return word;
    }

    // "Layer A Cutoff" -> "A Cutoff": the layer's letter is what tells the two layers apart.
    void dropLayerWord (juce::StringArray& words)
    {
        // More than two words are required so that a bare "Layer A" keeps both of its words.
        if (words.size() > 2 && words[0] == "Layer" && words[1].length() == 1)
            words.remove (0);
    }

    // The first word (the layer's letter, or what the name is of) and as many words from the end as
    // fit: the end names what the parameter is among its kind ("... Rel Crv"), so it outlasts the middle.
    juce::String keepFirstAndLastWords (const juce::StringArray& words, int maximumLength)
    {
        // The list holds at least one word here: a name made of spaces has already been returned
        // as an empty string by shorten().
        const auto& first = words[0];
        const auto& last = words[words.size() - 1];

        if (words.size() == 1)
            return first.substring (0, maximumLength);

        juce::String end;
        // With the words A, Filt, Env, Rel, Crv and a limit of 8, "Crv" makes 4 characters and
        // "Rel" makes 7, but "Env" would make 10, so the result is "ARelCrv". The loop stops at
        // the first word that does not fit, so the kept words are an unbroken run from the end.
        for (int i = words.size() - 1; i > 0 && first.length() + end.length() + words[i].length() <= maximumLength; --i)
            end = words[i] + end;

        if (end.isNotEmpty())
            return first + end;

        // Not even the last word fits beside the first. If it fills the limit by itself, its final
        // characters are kept.
        if (last.length() >= maximumLength)
            return last.substring (last.length() - maximumLength);

        // The first word gets the room the last one leaves: "Reso" and "Thresh" with a limit of 8
        // give "ReThresh".
        return first.substring (0, maximumLength - last.length()) + last;
    }
} // namespace

juce::String ParameterNameShortener::shorten (const juce::String& name, int maximumLength)
{
    if (maximumLength <= 0)
        return {};

    if (name.length() <= maximumLength)
        return name;

    auto words = juce::StringArray::fromTokens (name, " ", "");
    words.removeEmptyStrings();

    dropLayerWord (words);
    if (const auto shorter = words.joinIntoString (" "); shorter.length() <= maximumLength)
        return shorter;

    // All words are abbreviated together, not just as many as needed: "Filter Envelope Amount"
    // with a limit of 20 becomes "Filt Env Amt", although shortening "Filter" alone would fit.
    for (auto& word : words)
        word = abbreviate (word);
    if (const auto shorter = words.joinIntoString (" "); shorter.length() <= maximumLength)
        return shorter;

    if (const auto joined = words.joinIntoString ({}); joined.length() <= maximumLength)
        return joined;

    return keepFirstAndLastWords (words, maximumLength);
}
} // namespace halvane
