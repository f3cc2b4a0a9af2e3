#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace osmira::factorycheck
{
/** What a sound designer plays to judge a patch of a category: a bass riff between C1 and C2, a
    lead line around C4, held chords for pads and strings, chords and stabs for brass, chords at two
    velocities for keys, a held chord for an arpeggio, a held note for an effect. Times in seconds at
    the instrument's own tempo of 120 BPM; note 60 is middle C. */
class AuditionPhrase
{
public:
    struct Note
    {
        int note;
        double start, length;
        float velocity;

        double getEnd() const noexcept { return start + length; }
    };

    /** The phrase of a category ("Bass", "Lead", "Pad", "Keys", "Brass", "Strings", "Arpeggio",
        "Effects"), or nothing for a category without one. */
    static std::optional<AuditionPhrase> forCategory (const juce::String& category);

    /** One key struck at a velocity (0 to 1) and held for length seconds from time 0. */
    static AuditionPhrase singleKey (int note, double length, float velocity);

    /** One key struck at firstVelocity, let go after length seconds and struck again at once at
        secondVelocity, held for length seconds more. */
    static AuditionPhrase struckAgain (int note, double length, float firstVelocity, float secondVelocity);

    /** The key a single-key test plays for a category: C3 for a bass, middle C for the rest. */
    static int getSingleKey (const juce::String& category);

    /** The categories that have a phrase, in the order a browser lists them. */
    static juce::StringArray getCategories();

    const std::vector<Note>& getNotes() const noexcept { return notes; }

    /** When the last key is let go. */
    double getEnd() const;

    /** The lowest note played. */
    int getLowestNote() const;

private:
    explicit AuditionPhrase (std::vector<Note> phraseNotes) : notes (std::move (phraseNotes)) {}

    std::vector<Note> notes;
};
} // namespace osmira::factorycheck
