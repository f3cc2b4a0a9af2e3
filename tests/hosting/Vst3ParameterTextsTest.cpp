// Every parameter reads its own value texts back through the built VST3, the way a host's generic
// editor or a typed entry does: text -> normalised value -> text gives the same text.

#include "HostedOsmira.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace
{
// The loops index 0 to 2417, taking the instrument's parameters as the first entries of the hosted
// list; whatever follows them is not walked. If the instrument gains parameters, raise this
// number, or the last ones go untested without a failure.
constexpr int instrumentParameterCount = 2418;
// Limits the messages of one call to countTextsThatDoNotReadBack, not its count: failures past the
// 25th are still added to the result.
constexpr int maximumReportedFailures = 25;

/** Every step of a stepped parameter; a spread over 0..1 (ends, even steps and a few odd values) for
    a continuous one. */
std::vector<float> valuesToWalk (const juce::AudioProcessorParameter& parameter)
{
    std::vector<float> values;
    const auto steps = parameter.getNumSteps();

    // More than one step is required because the division below uses steps - 1. A parameter with
    // over 256 steps is sampled like a continuous one, which keeps the walk short.
    if (steps > 1 && steps <= 256)
    {
        // Dividing by steps - 1 puts the last step exactly on 1: three steps give 0, 0.5 and 1.
        for (int step = 0; step < steps; ++step)
            values.push_back ((float) step / (float) (steps - 1));
        return values;
    }

    // Twenty-one values, 0, 0.05 and so on up to 1, both ends included.
    for (int i = 0; i <= 20; ++i)
        values.push_back ((float) i / 20.0f);

    // These fall between the twentieths above, so the shown text usually has to round them. With
    // them a continuous parameter is walked at 30 values.
    for (const auto odd : { 0.0013f, 0.0137f, 0.1234f, 0.3333f, 0.4567f, 0.7071f, 0.8765f, 0.9913f, 0.9999f })
        values.push_back (odd);

    return values;
}

/** Walks the instrument's parameters and returns how many texts did not survive the round trip. */
int countTextsThatDoNotReadBack (juce::AudioPluginInstance& instance, const juce::String& state, int& checked)
{
    const auto& parameters = instance.getParameters();
    int failures = 0;

    // The index is not checked against the list here. The caller has to make sure that the list
    // holds more than instrumentParameterCount entries, since JUCE's array gives null past its end
    // and the next line dereferences it.
    for (int index = 0; index < instrumentParameterCount; ++index)
    {
        auto& parameter = *parameters[index];

        for (const auto value : valuesToWalk (parameter))
        {
            // Texts are asked for a given value, so the walk sets no parameter and the siblings
            // keep the state the caller prepared. The generous length keeps long texts from being
            // cut, which could make two different texts look equal.
            const auto text = parameter.getText (value, 1024);
            const auto parsed = parameter.getValueForText (text);
            // The texts are compared, not value and parsed: a rounded text cannot give back the
            // exact value, only one that shows the same text.
            const auto again = parameter.getText (parsed, 1024);
            // Counts walked values; the neighbour checks below do not add to it.
            ++checked;

            // The increment runs only when the texts differ, and the limit is tested after it, so
            // every failure is counted and the first 25 are printed.
            if (again != text && ++failures <= maximumReportedFailures)
                ADD_FAILURE() << state << ": " << parameter.getName (1024) << " at " << value << " shows \"" << text
                              << "\", which reads back as " << parsed << " and shows \"" << again << "\"";

            // Inside the text's interval, not on its edge: the neighbouring values show the same text.
            if (again == text && parameter.getNumSteps() > 256 && parsed > 0.0f && parsed < 1.0f)
                for (const auto neighbour : { std::nextafter (parsed, 0.0f), std::nextafter (parsed, 1.0f) })
                    if (const auto next = parameter.getText (neighbour, 1024); next != text && ++failures <= maximumReportedFailures)
                        ADD_FAILURE() << state << ": " << parameter.getName (1024) << " reads \"" << text << "\" as " << parsed
                                      << " on the edge of its text: " << neighbour << " shows \"" << next << "\"";
        }
    }

    // A value adds one failure when its text changes, or up to two when the text holds but its
    // neighbours show another one.
    return failures;
}
} // namespace

TEST (Vst3ParameterTexts, EveryParameterReadsItsOwnTextsBack)
{
    auto instance = osmira::test::loadOsmiraVst3();
    ASSERT_NE (instance, nullptr);
    // Strictly greater: the hosted list must hold more than the instrument's own parameters. A
    // fatal assertion, because the walk would otherwise index past the end.
    ASSERT_GT (instance->getParameters().size(), instrumentParameterCount);

    int checked = 0;
    EXPECT_EQ (countTextsThatDoNotReadBack (*instance, "defaults", checked), 0);

    // Every two-way switch on: the sync switches, the filter revision, low frequency and keyboard
    // tracking change how their siblings show and read their values.
    for (int index = 0; index < instrumentParameterCount; ++index)
        if (auto* parameter = instance->getParameters()[index]; parameter->getNumSteps() == 2)
            parameter->setValueNotifyingHost (1.0f);

    // Runs on the same instance, so it sees the parameters as the loop above left them. The first
    // walk's check is not fatal, so a failure there still lets this one report.
    EXPECT_EQ (countTextsThatDoNotReadBack (*instance, "switches on", checked), 0);
    // Guards against a walk that passes by testing too little. Both passes add to the count: 20
    // values for each parameter would give 2 x 2418 x 20 = 96720, so the average has to be above
    // that.
    EXPECT_GT (checked, 100000);
}

namespace
{
// One row of the table below: the text typed for a parameter and the full text it must show
// afterwards, which may differ in unit, case or decimals ("0.5 s" shows as "500 ms").
struct TypedText
{
    const char* parameterName;
    const char* typed;
    const char* shown;
};

// Compares the whole name, case included, and returns the first match; null when no parameter has
// that name. The instance keeps ownership.
juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace

TEST (Vst3ParameterTexts, WhatUsersTypeShowsAsTyped)
{
    // The rows run in order on one instance and each value stays set, so a parameter whose text
    // depends on a sibling sees what earlier rows left. Keep that in mind when adding or moving
    // rows.
    static const TypedText cases[] = {
        { "Layer A Cutoff", "1000 Hz", "1000 Hz" },
        { "Layer A Cutoff", "1000", "1000 Hz" },
        { "Layer A Cutoff", "1 kHz", "1000 Hz" },
        { "Layer A Cutoff", "2.5kHz", "2500 Hz" },
        { "Layer A Cutoff", "8800 Hz", "8800 Hz" },
        { "Layer Mode", "Split", "Split" },
        { "Layer Mode", "stack", "Stack" },
        { "Layer Mode", " B ", "B" },
        { "Layer A Polyphony Mode", "mono", "Mono" },
        { "Layer A Polyphony Mode", "LEGATO", "Legato" },
        { "Master Volume", "-3 dB", "-3.00 dB" },
        { "Master Volume", "-3", "-3.00 dB" },
        { "Master Volume", "-inf", "-INF dB" },
        { "Layer A Arp Rate", "1/16", "1/16" },
        { "Layer A Arp Rate", "1/8t", "1/8T" },
        { "Layer A Arp Mode", "up/down", "Up/Down" },
        { "Layer A Chords Mode", "maj7", "Major 7th" },
        { "Layer A Arp Pattern", "3", "3 \xe2\x97\x8f\xe2\x97\x8b\xe2\x97\x8b" },
        { "Layer A Chords Position", "post-arp", "POST-ARP" },
        { "Layer A Pan Mode", "random", "Random" },
        { "Layer A Arp Octave", "1", "+1" },
        { "Layer A Arp Octave", "-2", "-2" },
        { "Layer A Portamento/Glissando", "glissando", "Glissando" },
        { "Layer A Filter Rev", "3", "3" },
        { "Layer A Filter Q Comp", "off", "Off" },
        { "Layer A LFO Sawtooth", "down", "Down" },
        { "Layer A Modulation Velocity Destination", "amp", "Amp" },
        { "Layer A Modulation Aftertouch/Timbre Destination", "source mix", "Source Mix" },
        { "Distortion Type", "hard", "Hard" },
        { "Filter Mode", "band pass", "Band Pass" },
        { "Tremolo Waveform", "ramp down", "Ramp Down" },
        { "Phaser Poles", "12", "12" },
        { "Filter Cutoff", "1 kHz", "1000 Hz" },
        { "Chorus Rate", "2.5 Hz", "2.50 Hz" },
        { "Pan A", "50 L", "-50.00% L" },
        { "Pan A", "25% R", "25.00% R" },
        { "Layer A Osc 1 Frequency", "+7", "+7" },
        { "Layer A Osc 2 Frequency", "C5", "C5" },
        { "Layer A Osc 2 Frequency", "60", "C5" },
        { "Layer A Amplifier Attack", "117 ms", "117 ms" },
        { "Layer A Amplifier Attack", "1 ms", "1 ms" },
        { "Layer A Amplifier Attack", "0.5 s", "500 ms" },
        { "Layer A Amplifier Release", "2 s", "2000 ms" },
        { "Layer A Glide", "250 ms", "250 ms" },
        { "Layer A LFO Frequency", "2 Hz", "2.00 Hz" },
        { "Delay Time Left", "250 ms", "250 ms" },
        { "Delay Time Left", "0.3 s", "300 ms" },
        { "Reverb Pre Delay", "120 ms", "0.12 s" },
        { "Compressor Attack", "20 ms", "20.0 ms" },
        { "Compressor Release", "1 s", "1000.0 ms" },
        { "Compressor Threshold", "-20 dB", "-20.00 dB" },
        { "Compressor Ratio", "4:1", "4.0:1" },
        { "Layer A Modulation Pressure Rise", "0.2 s", "200.0 ms" },
        { "Layer A Unison", "on", "On" },
        { "Release", "Off", "Off" },
        { "Layer A Cutoff XLFO Shape", "random sine", "Random Sine" },
        { "Layer A Cutoff XLFO Rate", "250 ms", "0.250 s" },
        { "Layer A Cutoff XADSR Sustain", "-6 dB", "-6.00 dB" },
    };

    auto instance = osmira::test::loadOsmiraVst3();
    ASSERT_NE (instance, nullptr);

    for (const auto& entry : cases)
    {
        auto* parameter = findByName (*instance, entry.parameterName);
        // A renamed parameter ends the test here, with the name that was not found.
        ASSERT_NE (parameter, nullptr) << entry.parameterName;

        // The value the host sets from the text, as the host's double reaches the plug-in.
        const auto value = parameter->getValueForText (juce::String::fromUTF8 (entry.typed));
        // Sets the value for real, so the text below is the one for the parameter's current value
        // and not only a conversion of the parsed number.
        parameter->setValueNotifyingHost (value);
        // Some expected texts hold bytes outside ASCII, so they have to be read as UTF-8 before
        // the comparison.
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String::fromUTF8 (entry.shown))
            << entry.parameterName << " typed \"" << entry.typed << "\"";

        // Inside the shown number's interval, not on its edge: the neighbouring values show it too.
        if (parameter->getNumSteps() > 256 && value > 0.0f && value < 1.0f)
            for (const auto neighbour : { std::nextafter (value, 0.0f), std::nextafter (value, 1.0f) })
                EXPECT_EQ (parameter->getText (neighbour, 1024), juce::String::fromUTF8 (entry.shown))
                    << entry.parameterName << " typed \"" << entry.typed << "\", next to " << value;
    }
}
