/*
 * Checks that a wrapped atomic value can be the type of a juce::CachedValue, which needs
 * conversion to and from the tree's var. Changes go both ways: an edit of the tree shows up in the
 * cached value, and an assignment to the cached value lands in the tree.
 */
#include "HV_Shared_Lib/utils/AtomicWrapper.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

TEST (AtomicWrapper, CachedValueFollowsTheTreeAndWritesBack)
{
    juce::ValueTree settings ("userSettings");
    settings.setProperty ("activeMidiChannel", 3, nullptr);

    juce::CachedValue<halvane::AtomicWrapper<int>> channel;
    channel.referTo (settings, "activeMidiChannel", nullptr, 0);
    EXPECT_EQ (channel.get().get(), 3);

    settings.setProperty ("activeMidiChannel", 7, nullptr);
    EXPECT_EQ (channel.get().get(), 7);

    // Removing the property falls back to the 0 passed to referTo, not to the last value of 7.
    settings.removeProperty ("activeMidiChannel", nullptr);
    EXPECT_EQ (channel.get().get(), 0) << "the default when the property is missing";

    channel = halvane::AtomicWrapper<int> (11);
    EXPECT_EQ ((int) settings["activeMidiChannel"], 11);
}

TEST (AtomicWrapper, BoolCachedValueReadsTheTreeValue)
{
    juce::ValueTree settings ("instanceSettings");
    settings.setProperty ("enableMpe", true, nullptr);

    juce::CachedValue<halvane::AtomicWrapper<bool>> mpe (settings, "enableMpe", nullptr, false);
    EXPECT_TRUE (mpe.get().get());

    settings.setProperty ("enableMpe", false, nullptr);
    EXPECT_FALSE (mpe.get().get());
}
