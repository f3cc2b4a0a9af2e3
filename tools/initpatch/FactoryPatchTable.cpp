/*
 * Reads the patch table from JSON text into plain structs, checking its form but not whether
 * parameter ids or values exist. A file's text goes through the same parser as text given
 * directly; each array item is then checked on its own, and its tag lists by a shared helper. The
 * first problem ends the whole load with a reason in the error string, so a caller gets either
 * every patch or none.
 */
#include "FactoryPatchTable.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <cmath>

std::optional<std::vector<FactoryPatchTable::Patch>> FactoryPatchTable::load (const juce::File& table, juce::String& error)
{
    constexpr size_t maximumTableBytes = 16 * 1024 * 1024;
    const auto read = halvane::readRegularFile (table, maximumTableBytes);

    if (! read.wasRead())
    {
        error = read.error;
        return std::nullopt;
    }

    return parse (read.data.toString(), error);
}

std::optional<std::vector<FactoryPatchTable::Patch>> FactoryPatchTable::parse (const juce::String& json, juce::String& error)
{
    juce::var root;
    const auto result = juce::JSON::parse (json, root);

    if (result.failed() || ! root.isArray())
    {
        error = result.failed() ? "not JSON: " + result.getErrorMessage() : juce::String ("the table is not a JSON array");
        return std::nullopt;
    }

    std::vector<Patch> patches;
    juce::StringArray names;

    for (int index = 0; index < root.size(); ++index)
    {
        auto patch = parsePatch (root[index], index, error);
        if (! patch)
            return std::nullopt;

        // The comparison ignores case, so "Fat Bass" and "FAT BASS" clash. Names were trimmed when
        // parsed, so spaces around them do not tell two apart either.
        if (names.contains (patch->name, true))
        {
            error = "the name \"" + patch->name + "\" is used twice";
            return std::nullopt;
        }

        names.add (patch->name);
        patches.push_back (std::move (*patch));
    }

    return patches;
}

std::optional<FactoryPatchTable::Patch> FactoryPatchTable::parsePatch (const juce::var& item, int index, juce::String& error)
{
    // Counted from 1 for the message, since a patch without a usable name can only be found by its
    // place in the table.
    const auto where = "patch " + juce::String (index + 1);
    auto* object = item.getDynamicObject();

    if (object == nullptr)
    {
        error = where + " is not an object";
        return std::nullopt;
    }

    Patch patch;
    // A missing property reads as an empty text, so absent and blank names both end at the check
    // below.
    patch.name = object->getProperty ("name").toString().trim();
    patch.category = object->getProperty ("category").toString().trim();
    patch.notes = object->getProperty ("notes").toString();
    patch.phrase = object->getProperty ("phrase").toString().trim();

    if (patch.name.isEmpty() || patch.category.isEmpty())
    {
        error = where + " needs a name and a category";
        return std::nullopt;
    }

    // The lists are required: a missing one is not an array and fails like an empty one.
    if (! readTags (object->getProperty ("types"), patch.types) || ! readTags (object->getProperty ("timbres"), patch.timbres))
    {
        error = patch.name + ": types and timbres are lists of 1 to " + juce::String (maximumTags) + " texts without commas";
        return std::nullopt;
    }

    if (object->hasProperty ("tailSeconds"))
    {
        const auto tail = object->getProperty ("tailSeconds");
        // The type is checked first because a var would quietly convert a text or a boolean to a
        // number. Anything but a number becomes 0 and is refused by the next test.
        patch.tailSeconds = tail.isDouble() || tail.isInt() || tail.isInt64() ? (double) tail : 0.0;

        // Written as a negated comparison so that NaN fails too.
        if (! (patch.tailSeconds > 0.0))
        {
            error = patch.name + ": \"tailSeconds\" is not a positive number of seconds";
            return std::nullopt;
        }
    }

    if (object->hasProperty ("transpose"))
    {
        const auto transpose = object->getProperty ("transpose");
        // Both ends are allowed: 48 and -48 pass, 48.5 does not.
        if (! (transpose.isDouble() || transpose.isInt() || transpose.isInt64()) || std::abs ((double) transpose) > 48.0)
        {
            error = patch.name + ": \"transpose\" is not a number of semitones";
            return std::nullopt;
        }
        patch.transpose = (double) transpose;
    }

    auto* settings = object->getProperty ("settings").getDynamicObject();
    if (settings == nullptr)
    {
        error = patch.name + ": \"settings\" is not an object";
        return std::nullopt;
    }

    // The property set keeps the order of the JSON text, and the vector carries it on to where the
    // settings are applied.
    for (const auto& [id, value] : settings->getProperties())
    {
        // A bare number is refused even where it would be clear: 420 fails, "420" passes on as
        // text.
        if (! value.isString())
        {
            error = patch.name + ": the value of " + id.toString() + " is not a text";
            return std::nullopt;
        }

        patch.settings.emplace_back (id.toString(), value.toString());
    }

    return patch;
}

// Adds tags as it goes, so after a false return the list may hold the first few; the caller then
// drops the whole patch.
bool FactoryPatchTable::readTags (const juce::var& list, juce::StringArray& tags)
{
    if (! list.isArray() || list.size() < 1 || list.size() > maximumTags)
        return false;

    for (int i = 0; i < list.size(); ++i)
    {
        // The patch file joins the tags with commas.
        const auto tag = list[i].toString().trim();
        if (! list[i].isString() || tag.isEmpty() || tag.containsChar (','))
            return false;

        tags.add (tag);
    }

    return true;
}
