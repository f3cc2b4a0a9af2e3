/*
 * Builds the short note sequences that stand in for a player at the keyboard, one per patch
 * category, plus single-key and repeated-key tests. Each category phrase is written as a table of
 * chords, which one helper flattens into separate notes, and the category name selects the table.
 * The results are plain data with times in seconds, and the end time and lowest note are worked
 * out from the notes on request.
 */
#include "AuditionPhrase.h"

#include <algorithm>

namespace osmira::factorycheck
{
namespace
{
    using Note = AuditionPhrase::Note;

    /** Keys struck together, held for length seconds. */
    struct Chord
    {
        std::vector<int> keys;
        double start, length;
        float velocity;
    };

    // Notes come out in the order the chords are written, with no sorting, so the tables keep
    // their chords in order of start time.
    std::vector<Note> play (std::initializer_list<Chord> chords)
    {
        std::vector<Note> notes;
        for (const auto& chord : chords)
            for (auto key : chord.keys)
                notes.push_back ({ key, chord.start, chord.length, chord.velocity });
        return notes;
    }

    std::vector<Note> bassRiff()
    {
        // Eighths at 120 BPM between C1 (24) and F2 (41), ending on a held C1.
        return play ({ { { 24 }, 0.00, 0.20, 0.90f }, { { 36 }, 0.25, 0.20, 0.70f }, { { 24 }, 0.50, 0.20, 0.85f },
                       { { 31 }, 0.75, 0.20, 0.70f }, { { 34 }, 1.00, 0.20, 0.85f }, { { 36 }, 1.25, 0.20, 0.70f },
                       { { 24 }, 1.50, 0.45, 0.90f }, { { 39 }, 2.00, 0.20, 0.70f }, { { 41 }, 2.25, 0.20, 0.80f },
                       { { 31 }, 2.50, 0.20, 0.70f }, { { 24 }, 2.75, 1.00, 0.90f } });
    }

    // One key at a time: at least 0.05 s separates each release from the next strike, so notes
    // never overlap.
    std::vector<Note> leadLine()
    {
        return play ({ { { 60 }, 0.0, 0.35, 0.85f }, { { 63 }, 0.4, 0.35, 0.75f }, { { 67 }, 0.8, 0.35, 0.85f },
                       { { 70 }, 1.2, 0.30, 0.75f }, { { 72 }, 1.6, 0.80, 0.90f }, { { 70 }, 2.5, 0.35, 0.75f },
                       { { 67 }, 2.9, 1.20, 0.85f } });
    }

    // The second chord starts at 2.5 s, exactly when the first is let go; keys 60 and 64 are in
    // both, so they are released and struck again at that moment.
    std::vector<Note> heldChords()
    {
        return play ({ { { 48, 55, 60, 64 }, 0.0, 2.5, 0.8f }, { { 45, 52, 57, 60, 64 }, 2.5, 2.0, 0.8f } });
    }

    std::vector<Note> brassStabs()
    {
        return play ({ { { 55, 60, 64 }, 0.0, 0.45, 0.9f }, { { 53, 57, 60, 65 }, 0.75, 0.45, 0.8f },
                       { { 55, 59, 62, 67 }, 1.5, 2.0, 0.9f } });
    }

    // The first and last chords hold the same keys at velocities 1.0 and 0.5, so one voicing can
    // be compared at both.
    std::vector<Note> keysAtTwoVelocities()
    {
        return play ({ { { 48, 60, 64, 67 }, 0.0, 0.9, 1.0f }, { { 53, 60, 65, 69 }, 1.0, 0.9, 0.5f },
                       { { 43, 59, 62, 67 }, 2.0, 0.9, 1.0f }, { { 48, 60, 64, 67 }, 3.0, 1.0, 0.5f } });
    }

    std::vector<Note> heldArpeggioChord()
    {
        return play ({ { { 48, 55, 60, 63 }, 0.0, 4.0, 0.9f } });
    }

    std::vector<Note> heldEffectNote()
    {
        return play ({ { { 60 }, 0.0, 3.0, 0.9f } });
    }
} // namespace

juce::StringArray AuditionPhrase::getCategories()
{
    return { "Bass", "Lead", "Pad", "Keys", "Brass", "Strings", "Arpeggio", "Effects" };
}

// Names must match exactly, including case. A name added to getCategories needs a branch here too,
// or it yields nothing.
std::optional<AuditionPhrase> AuditionPhrase::forCategory (const juce::String& category)
{
    if (category == "Bass")
        return AuditionPhrase (bassRiff());
    if (category == "Lead")
        return AuditionPhrase (leadLine());
    if (category == "Pad" || category == "Strings")
        return AuditionPhrase (heldChords());
    if (category == "Keys")
        return AuditionPhrase (keysAtTwoVelocities());
    if (category == "Brass")
        return AuditionPhrase (brassStabs());
    if (category == "Arpeggio")
        return AuditionPhrase (heldArpeggioChord());
    if (category == "Effects")
        return AuditionPhrase (heldEffectNote());
    return std::nullopt;
}

AuditionPhrase AuditionPhrase::singleKey (int note, double length, float velocity)
{
    return AuditionPhrase ({ { note, 0.0, length, velocity } });
}

// The second strike starts at the instant of the first release: a length of 0.5 gives notes at 0
// to 0.5 and 0.5 to 1.0.
AuditionPhrase AuditionPhrase::struckAgain (int note, double length, float firstVelocity, float secondVelocity)
{
    return AuditionPhrase ({ { note, 0.0, length, firstVelocity }, { note, length, length, secondVelocity } });
}

int AuditionPhrase::getSingleKey (const juce::String& category)
{
    return category == "Bass" ? 48 : 60;
}

double AuditionPhrase::getEnd() const
{
    // Takes the maximum because the last note in the list need not be the last to end; without
    // notes the result is 0.
    double end = 0.0;
    for (const auto& note : notes)
        end = std::max (end, note.getEnd());
    return end;
}

int AuditionPhrase::getLowestNote() const
{
    // Starts from the highest MIDI note, which is also the result when there are no notes.
    int lowest = 127;
    for (const auto& note : notes)
        lowest = std::min (lowest, note.note);
    return lowest;
}
} // namespace osmira::factorycheck
