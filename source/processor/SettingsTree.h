#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace osmira
{
/** Setters for settings trees. Settings never go through an undo manager, and the framework's
    setProperty notifies listeners only when the value really changes. Message thread. */
void setBoolProperty (juce::ValueTree& tree, const juce::Identifier& key, bool value);
void setIntProperty (juce::ValueTree& tree, const juce::Identifier& key, int value);
void setFloatProperty (juce::ValueTree& tree, const juce::Identifier& key, float value);
void setScaleFactor (juce::ValueTree& tree, float scaleFactor);
void setSoloedLayer (juce::ValueTree& tree, int layer);

/** Copies into settingsTree the properties of the child of loadedTree that has settingsTree's type,
    only for keys settingsTree already has. Keys missing from the child keep their values. Does
    nothing when loadedTree is invalid or has no such child. Message thread. */
void copyTreeProperties (juce::ValueTree& settingsTree, const juce::ValueTree& loadedTree);

/** The number a setting holds: a number, or text that is exactly a number (XML gives text). */
std::optional<double> readNumber (const juce::var& value);

/** Replaces a property by its default unless it holds a finite number within [minimum, maximum]
    (integer settings must also be whole numbers); a valid value is stored as a number. Restored
    settings pass through these. Message thread. */
void validateNumberProperty (juce::ValueTree& tree, const juce::Identifier& key, double minimum, double maximum,
                             const juce::var& defaultValue, bool mustBeWhole);

/** Replaces a property by its default unless it holds a bool, "true"/"false", or 0 or 1; a valid
    value is stored as a bool. Message thread. */
void validateBoolProperty (juce::ValueTree& tree, const juce::Identifier& key, bool defaultValue);
} // namespace osmira
