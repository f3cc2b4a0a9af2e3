#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** Command-line options of osmira-render. */
struct RenderOptions
{
    struct Note
    {
        int noteNumber = 60;
        double startSeconds = 0.0;
        double lengthSeconds = 1.0;
        float velocity = 0.8f;
        int channel = 1;
    };

    struct Override
    {
        juce::String parameterId;
        float value = 0.0f;
        bool normalised = false;
    };

    juce::File midiFile;
    std::vector<Note> notes;
    juce::File outputFile;
    juce::File stateFile;
    juce::File patchFile;
    std::vector<Override> overrides;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
    std::optional<double> durationSeconds;
    double tailSeconds = 1.0;
    bool listParameters = false;
    bool quiet = false;

    /** Parses argv; on failure returns nullopt and fills error. */
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);

    /** "60:0:1,64:0.5:1.5@0.9" = note:start:length[@velocity][/channel], seconds. */
    static bool parseNoteList (const juce::String& text, std::vector<Note>& notes);

    static juce::String getUsage();
};
