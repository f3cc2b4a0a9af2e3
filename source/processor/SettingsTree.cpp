/*
 * Writes settings into value trees and repairs those that were loaded. copyTreeProperties merges
 * stored values without checking their kind or range, so the validate functions have to run after
 * it. Each of them checks one key in place, using readNumber to turn numbers and numeric text into
 * a double, and falls back to the given default.
 */
#include "SettingsTree.h"

#include <cmath>
#include <optional>

namespace osmira
{
void setBoolProperty (juce::ValueTree& tree, const juce::Identifier& key, bool value)
{
    tree.setProperty (key, value, nullptr);
}

void setIntProperty (juce::ValueTree& tree, const juce::Identifier& key, int value)
{
    tree.setProperty (key, value, nullptr);
}

void setFloatProperty (juce::ValueTree& tree, const juce::Identifier& key, float value)
{
    tree.setProperty (key, (double) value, nullptr);
}

void setScaleFactor (juce::ValueTree& tree, float scaleFactor)
{
    setFloatProperty (tree, "scaleFactor", scaleFactor);
}

void setSoloedLayer (juce::ValueTree& tree, int layer)
{
    setIntProperty (tree, "soloedLayer", layer);
}

void copyTreeProperties (juce::ValueTree& settingsTree, const juce::ValueTree& loadedTree)
{
    if (! loadedTree.isValid())
        return;

    // With no matching child this is an invalid tree with zero properties, so the loop below does
    // not run.
    const auto stored = loadedTree.getChildWithName (settingsTree.getType());

    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);

        if (settingsTree.hasProperty (name))
            settingsTree.setProperty (name, stored.getProperty (name), nullptr);
    }
}

std::optional<double> readNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return (double) value;

    if (value.isString())
    {
        // Values restored from XML arrive as text; accept only text that really is a number.
        const auto text = value.toString().trim();

        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return std::nullopt;

        const auto parsed = text.getDoubleValue();
        // Zero is also what a failed parse gives, so it counts only when the text has no digit
        // from 1 to 9: "0.00" passes, ".e5" does not.
        if (parsed == 0.0 && ! text.containsOnly ("0+-.eE"))
            return std::nullopt;

        return parsed;
    }

    return std::nullopt;
}

void validateNumberProperty (juce::ValueTree& tree, const juce::Identifier& key, double minimum, double maximum,
                             const juce::var& defaultValue, bool mustBeWhole)
{
    const auto number = readNumber (tree.getProperty (key));

    // Values that fail are not clamped or rounded: with a range of 0 to 5, both 7 and a
    // whole-number setting of 2.5 take the default.
    if (number && std::isfinite (*number) && *number >= minimum && *number <= maximum
        && (! mustBeWhole || *number == std::floor (*number)))
    {
        // The cast relies on the caller's range lying within int.
        if (mustBeWhole)
            tree.setProperty (key, (int) *number, nullptr);
        else
            tree.setProperty (key, *number, nullptr);
        return;
    }

    tree.setProperty (key, defaultValue, nullptr);
}

void validateBoolProperty (juce::ValueTree& tree, const juce::Identifier& key, bool defaultValue)
{
    const auto& value = tree.getProperty (key);

    if (value.isBool())
        return;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("false"))
        {
            tree.setProperty (key, text.equalsIgnoreCase ("true"), nullptr);
            return;
        }
    }

    // Text such as "1" gets here as well and becomes true, while 2 falls through to the default.
    if (const auto number = readNumber (value); number && (*number == 0.0 || *number == 1.0))
    {
        tree.setProperty (key, *number != 0.0, nullptr);
        return;
    }

    tree.setProperty (key, defaultValue, nullptr);
}
} // namespace osmira
