// Every parameter's name, as hosts read it from the built plug-ins: VST2 hosts get at most 32
// characters through effGetParamName (JUCE's VST2 wrapper asks the parameter for that length), VST3
// hosts the whole name. In both, no two parameters may read the same, or a host's automation list
// shows several lanes under one name.

#include "HostedOsmira.h"
#include "HostedVst2Module.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace
{
constexpr int instrumentParameterCount = 2418;
constexpr int vst2NameLength = 32;

/** The names of the instrument's parameters in host order (a host may add its own after them). */
juce::StringArray readNames (juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    const auto& parameters = instance.getParameters();

    for (int index = 0; index < std::min (instrumentParameterCount, parameters.size()); ++index)
        names.add (parameters[index]->getName (1024));

    return names;
}

/** Every name that more than one parameter reads, with how many read it. */
std::map<juce::String, int> sharedNames (const juce::StringArray& names)
{
    std::map<juce::String, int> counts;
    for (const auto& name : names)
        ++counts[name];

    std::erase_if (counts, [] (const auto& entry) { return entry.second < 2; });
    return counts;
}

std::string describe (const std::map<juce::String, int>& shared)
{
    std::string text;
    for (const auto& [name, count] : shared)
        text += "\n  " + std::to_string (count) + " x \"" + name.toStdString() + "\"";
    return text;
}
} // namespace

TEST (HostParameterNames, Vst3HostsReadEveryWholeNameOnce)
{
    auto instance = osmira::test::loadOsmiraVst3();
    ASSERT_NE (instance, nullptr);

    const auto names = readNames (*instance);
    ASSERT_EQ (names.size(), instrumentParameterCount);

    const auto shared = sharedNames (names);
    EXPECT_TRUE (shared.empty()) << shared.size() << " names are shared:" << describe (shared);

    // The whole name: the longest ones are not cut.
    EXPECT_TRUE (names.contains ("Layer A Modulation Aftertouch/Timbre Poly-Mod Filt Env Amount"));
}

TEST (HostParameterNames, Vst2HostsReadEveryNameOnceWithin32Characters)
{
    osmira::test::HostedVst2Module vst2 (OSMIRA_VST2_MODULE);
    ASSERT_TRUE (vst2.isOpen());
    ASSERT_EQ (vst2.getNumParameters(), instrumentParameterCount);
    auto vst3 = osmira::test::loadOsmiraVst3();
    ASSERT_NE (vst3, nullptr);

    juce::StringArray names;
    for (int index = 0; index < instrumentParameterCount; ++index)
        names.add (vst2.getParameterName (index));

    const auto wholeNames = readNames (*vst3);
    ASSERT_EQ (wholeNames.size(), instrumentParameterCount);

    const auto shared = sharedNames (names);
    EXPECT_TRUE (shared.empty()) << shared.size() << " names are shared:" << describe (shared);

    int shortened = 0;
    for (int index = 0; index < instrumentParameterCount; ++index)
    {
        const auto& name = names[index];
        const auto& whole = wholeNames[index];
        EXPECT_TRUE (name.isNotEmpty()) << index;
        EXPECT_LE (name.length(), vst2NameLength) << name;

        // A name that fits is read whole; a shortened one keeps its layer's letter in front.
        if (whole.length() <= vst2NameLength)
        {
            EXPECT_EQ (name, whole) << index;
            continue;
        }

        ++shortened;
        if (whole.startsWith ("Layer A ") || whole.startsWith ("Layer B "))
            EXPECT_TRUE (name.startsWith (whole.substring (6, 8))) << whole << " reads \"" << name << "\"";
    }

    EXPECT_GT (shortened, 1000);
}
