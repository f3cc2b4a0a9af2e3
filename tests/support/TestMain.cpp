// Test entry point: every suite runs with JUCE initialised and all data roots in a private temporary folder.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("osmira-tests-" + juce::String ((int) getpid()) + "-"
                                                        + juce::String (juce::Time::currentTimeMillis()), {}, false);
    home.createDirectory();
    setenv ("OSMIRA_HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
