#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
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
        juce::String value; // a plain value or one of the parameter's texts
        bool normalised = false;
    };

    /** The longest render, and the latest time a note or event may start or end. */
    static constexpr double maximumSeconds = 3600.0;
    static constexpr double maximumTailSeconds = 600.0;
    static constexpr size_t maximumNotes = 100000;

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
    std::optional<std::uint64_t> seed; // the engine's random seed; without one, fresh randomness
    double tailSeconds = 1.0;
    bool listParameters = false;
    bool showHelp = false;
    bool quiet = false;

    /** Parses argv; on failure returns nullopt and fills error. */
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);

    /** "60:0:1,64:0.5:1.5@0.9" = note:start:length[@velocity][/channel], seconds; every note starts
        and ends within maximumSeconds. */
    static bool parseNoteList (const juce::String& text, std::vector<Note>& notes);

    static juce::String getUsage();
};
