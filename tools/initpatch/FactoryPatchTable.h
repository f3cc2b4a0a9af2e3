#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** The factory collection as data: a JSON array with one object per patch,

        { "name": "Fat Saw Bass", "category": "Bass", "types": ["Mono"], "timbres": ["Fat", "Warm"],
          "notes": "...", "tailSeconds": 0.8, "transpose": 12, "settings": { "L1ControlsPolyMode": "Mono", "L1FilterCutoff": "420 Hz" } }

    Each setting names a parameter by its id and its value as the parameter shows it (its own text,
    or a number with the unit it shows). Settings are applied in the order written, because some
    parameters read their text through a sibling (Osc 2's note through its Low Frequency switch, a
    synced rate through its Sync switch). Every parameter not named keeps its default. */
class FactoryPatchTable
{
public:
    struct Patch
    {
        juce::String name;
        juce::String category;
        juce::StringArray types;
        juce::StringArray timbres;
        juce::String notes;
        double tailSeconds = 0.0; // 0 when the table gives none
        double transpose = 0.0;   // semitones between the key and the pitch the patch sounds
        juce::String phrase;      // empty: the category's own
        std::vector<std::pair<juce::String, juce::String>> settings;
    };

    /** Most tags of one kind a patch can carry (the library numbers them 0 to 9). */
    static constexpr int maximumTags = 10;

    /** The patches of a table, or nothing with the reason in error (not JSON, a patch without a name
        or category, a repeated name, more than maximumTags tags, a setting that is not text, a tail
        time that is not a positive number of seconds, a transposition that is not a number of
        semitones within four octaves). */
    static std::optional<std::vector<Patch>> parse (const juce::String& json, juce::String& error);

    /** parse() of a table file, read only when it is a regular file within a size limit. */
    static std::optional<std::vector<Patch>> load (const juce::File& table, juce::String& error);

private:
    static std::optional<Patch> parsePatch (const juce::var& item, int index, juce::String& error);
    static bool readTags (const juce::var& list, juce::StringArray& tags);
};
