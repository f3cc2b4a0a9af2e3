// The phrases the collection's check plays: one per category, in the registers the category lives in.

#include "AuditionPhrase.h"

#include <gtest/gtest.h>

using osmira::factorycheck::AuditionPhrase;

TEST (AuditionPhrase, EveryCategoryHasAPhraseInItsRegister)
{
    // The outermost notes must match exactly, while the length is only a lower limit.
    struct Case
    {
        const char* category;
        int lowest, highest;
        double shortestSeconds;
    };

    for (const auto& item : { Case { "Bass", 24, 41, 3.0 }, Case { "Lead", 60, 72, 3.0 }, Case { "Pad", 45, 64, 4.0 },
                              Case { "Strings", 45, 64, 4.0 }, Case { "Keys", 43, 69, 3.0 }, Case { "Brass", 53, 67, 3.0 },
                              Case { "Arpeggio", 48, 63, 4.0 }, Case { "Effects", 60, 60, 3.0 } })
    {
        SCOPED_TRACE (item.category);
        const auto phrase = AuditionPhrase::forCategory (item.category);
        // Fatal, because the optional is dereferenced on the next lines.
        ASSERT_TRUE (phrase.has_value());
        EXPECT_EQ (phrase->getLowestNote(), item.lowest);

        // The highest note is gathered from the notes themselves; 0 is a valid start because no
        // MIDI note lies below it.
        int highest = 0;
        for (const auto& note : phrase->getNotes())
            highest = std::max (highest, note.note);
        EXPECT_EQ (highest, item.highest);
        EXPECT_GE (phrase->getEnd(), item.shortestSeconds);
    }

    // An unknown category gives an empty optional. The count of 8 equals the rows above, so a
    // ninth category fails here until it gets a row too.
    EXPECT_FALSE (AuditionPhrase::forCategory ("Drums").has_value());
    EXPECT_EQ (AuditionPhrase::getCategories().size(), 8);
}

TEST (AuditionPhrase, ASingleKeyIsStruckAtTimeZeroAndHeld)
{
    const auto hit = AuditionPhrase::singleKey (60, 0.25, 30.0f / 127.0f);
    ASSERT_EQ (hit.getNotes().size(), 1u);
    EXPECT_EQ (hit.getNotes().front().note, 60);
    EXPECT_EQ (hit.getNotes().front().start, 0.0);
    EXPECT_EQ (hit.getEnd(), 0.25);
    // The velocity is a fraction of 127, so 30 / 127 has to come back as MIDI byte 30.
    EXPECT_EQ (juce::MidiMessage::floatValueToMidiByte (hit.getNotes().front().velocity), 30);

    EXPECT_EQ (AuditionPhrase::getSingleKey ("Bass"), 48) << "C3";
    for (const auto* category : { "Lead", "Pad", "Keys", "Effects" })
        EXPECT_EQ (AuditionPhrase::getSingleKey (category), 60) << category;
}

// Both strikes last 0.3 s: the first runs from 0 to 0.3, the second from 0.3 to 0.6. The first end
// and second start are compared exactly, so neither a gap nor an overlap is allowed between them.
TEST (AuditionPhrase, AKeyStruckAgainIsLetGoAndStruckAtOnceAtItsSecondVelocity)
{
    const auto twice = AuditionPhrase::struckAgain (48, 0.3, 1.0f, 30.0f / 127.0f);
    ASSERT_EQ (twice.getNotes().size(), 2u);
    const auto& first = twice.getNotes()[0];
    const auto& second = twice.getNotes()[1];
    EXPECT_EQ (first.note, 48);
    EXPECT_EQ (second.note, 48);
    EXPECT_EQ (first.getEnd(), second.start);
    EXPECT_EQ (second.start, 0.3);
    EXPECT_EQ (juce::MidiMessage::floatValueToMidiByte (first.velocity), 127);
    EXPECT_EQ (juce::MidiMessage::floatValueToMidiByte (second.velocity), 30);
    EXPECT_EQ (twice.getEnd(), 0.6);
}
