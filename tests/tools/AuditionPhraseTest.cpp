// The phrases the collection's check plays: one per category, in the registers the category lives in.

#include "AuditionPhrase.h"

#include <gtest/gtest.h>

using osmira::factorycheck::AuditionPhrase;

TEST (AuditionPhrase, EveryCategoryHasAPhraseInItsRegister)
{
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
        ASSERT_TRUE (phrase.has_value());
        EXPECT_EQ (phrase->getLowestNote(), item.lowest);

        int highest = 0;
        for (const auto& note : phrase->getNotes())
            highest = std::max (highest, note.note);
        EXPECT_EQ (highest, item.highest);
        EXPECT_GE (phrase->getEnd(), item.shortestSeconds);
    }

    EXPECT_FALSE (AuditionPhrase::forCategory ("Drums").has_value());
    EXPECT_EQ (AuditionPhrase::getCategories().size(), 8);
}

TEST (AuditionPhrase, WithVelocityPlaysTheSameKeysAtOneVelocity)
{
    const auto keys = *AuditionPhrase::forCategory ("Keys");
    const auto soft = keys.withVelocity (0.25f);
    ASSERT_EQ (soft.getNotes().size(), keys.getNotes().size());
    for (size_t i = 0; i < keys.getNotes().size(); ++i)
    {
        EXPECT_EQ (soft.getNotes()[i].note, keys.getNotes()[i].note);
        EXPECT_EQ (soft.getNotes()[i].start, keys.getNotes()[i].start);
        EXPECT_EQ (soft.getNotes()[i].length, keys.getNotes()[i].length);
        EXPECT_EQ (soft.getNotes()[i].velocity, 0.25f);
    }
}
