/*
 * Turns the manifest's JSON text into checked entries, so that the rendering code can rely on
 * positive sizes and whole steps. Loading a file reads its text and hands it to the parser, which
 * validates each element of "entries" in turn and keeps their order. The first problem found ends
 * the parse with an exception. Fonts, layouts and keyboard geometry are kept as raw vars and
 * checked by the code that uses them.
 */
#include "ArtManifest.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <stdexcept>

namespace osmira::artgen
{
namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}

// A positive fallback makes the key optional; 0 makes it required. Fractions are cut off before
// the range check, so 2.7 gives 2 and 0.5 is refused.
int readPositiveInt (const juce::var& object, const char* key, const juce::String& entryName, int fallback)
{
    const auto& value = object[key];
    if (value.isVoid())
    {
        if (fallback > 0)
            return fallback;
        fail ("entry " + entryName + ": missing \"" + key + "\"");
    }
    if (!(value.isInt() || value.isInt64() || value.isDouble()) || static_cast<int> (value) <= 0)
        fail ("entry " + entryName + ": \"" + key + "\" must be a positive number");
    return static_cast<int> (value);
}

ArtEntry readEntry (const juce::var& object)
{
    ArtEntry entry;
    entry.name = object["name"].toString();
    // The name becomes a path below the output folder, so a leading slash or ".." is refused.
    if (entry.name.isEmpty() || entry.name.startsWithChar ('/') || entry.name.contains (".."))
        fail ("an entry has no usable \"name\"");

    entry.frames = readPositiveInt (object, "frames", entry.name, 1);
    entry.frameWidth = readPositiveInt (object, "frameWidth", entry.name, 0);
    entry.frameHeight = readPositiveInt (object, "frameHeight", entry.name, 0);
    entry.interleave = readPositiveInt (object, "interleave", entry.name, 1);
    // Each step needs all its variants: 12 frames with interleave 2 make 6 steps, 7 frames would
    // leave half a step.
    if (entry.frames % entry.interleave != 0)
        fail ("entry " + entry.name + ": \"frames\" is not a multiple of \"interleave\"");

    const auto orientation = object.getProperty ("orientation", "vertical").toString();
    if (orientation != "vertical" && orientation != "horizontal")
        fail ("entry " + entry.name + ": \"orientation\" must be \"vertical\" or \"horizontal\"");
    entry.horizontal = orientation == "horizontal";

    entry.opaque = static_cast<bool> (object.getProperty ("opaque", false));
    entry.painter = object["painter"].toString();
    if (entry.painter.isEmpty())
        fail ("entry " + entry.name + ": missing \"painter\"");
    entry.options = object["options"];
    return entry;
}
} // namespace

ArtManifest ArtManifest::parse (const juce::String& jsonText)
{
    juce::var root;
    const auto result = juce::JSON::parse (jsonText, root);
    if (result.failed())
        fail ("manifest is not valid JSON: " + result.getErrorMessage());

    const auto* list = root["entries"].getArray();
    if (list == nullptr)
        fail ("manifest has no \"entries\" array");

    ArtManifest manifest;
    manifest.fonts = root["fonts"];
    manifest.layouts = root["layouts"];
    manifest.keyboard = root["keyboard"];
    juce::StringArray names;
    for (const auto& object : *list)
    {
        auto entry = readEntry (object);
        // Two entries of one name would write the same file. The comparison is case-sensitive.
        if (names.contains (entry.name))
            fail ("entry " + entry.name + " is listed twice");
        names.add (entry.name);
        manifest.entries.push_back (std::move (entry));
    }
    return manifest;
}

ArtManifest ArtManifest::load (const juce::File& file)
{
    const auto read = halvane::readRegularFile (file, maximumInputBytes);
    if (!read.wasRead())
        fail ("no manifest at " + file.getFullPathName() + " (" + read.error + ")");
    return parse (read.data.toString());
}

juce::var ArtManifest::getLayout (const juce::String& name) const
{
    // An Identifier must not be built from an empty string, hence the early return.
    if (name.isEmpty())
        return {};
    return layouts[juce::Identifier (name)];
}
} // namespace osmira::artgen
