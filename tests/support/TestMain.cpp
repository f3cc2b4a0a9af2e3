// Test entry point: every suite runs with JUCE initialised and all data roots (the trash too) in a private temporary folder.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    // The fuzz loops allocate and free a few hundred kilobytes (zlib's state, buffers) thousands of
    // times; glibc would give that memory back to the system at each free and fault it in again at
    // each allocation, which costs more than the work tested. Test processes keep it instead.
    mallopt (M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("osmira-tests-" + juce::String ((int) getpid()) + "-"
                                                        + juce::String (juce::Time::currentTimeMillis()), {}, false);
    home.createDirectory();
    setenv ("OSMIRA_HOME", home.getFullPathName().toRawUTF8(), 1);
    // The desktop's trash lies below the XDG data folder: a deleted test patch never reaches the user's.
    setenv ("XDG_DATA_HOME", home.getChildFile ("xdg-data").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
