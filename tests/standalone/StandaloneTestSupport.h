#pragma once

#include "TestHome.h"

#include <juce_data_structures/juce_data_structures.h>

namespace osmira::testing
{
/** A settings file of the standalone program's kind in a fresh test home. */
struct ScopedStandaloneSettings
{
    ScopedTestHome home;
    juce::PropertiesFile settings{home.getFolder().getChildFile ("Osmira.settings"), makeOptions()};

    static juce::PropertiesFile::Options makeOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1; // written only when asked
        return options;
    }
};
} // namespace osmira::testing
