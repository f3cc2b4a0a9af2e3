/*
 * Turns patch metadata into flat library entries and rejects patches that cannot be listed.
 * Building an entry does not validate: callers run the tests first, as a tree without metadata
 * would still give an entry holding just its path. Both steps work on the metadata alone, so a
 * patch's parameters are only checked for presence.
 */
#include "HV_Shared_Lib/ptb/LibraryEntry.h"

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

namespace halvane::ptb::LibraryEntry
{
namespace
{
    bool namesMissingFile (const juce::String& path)
    {
        if (path.isEmpty())
            return false;

        // The absolute test comes first because juce::File expects an absolute path.
        return ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile();
    }
} // namespace

bool isInvalidPatch (const juce::ValueTree& patch, const juce::String& path)
{
    if (! patch.isValid())
        return true;

    const auto metadata = patch.getChildWithName (ids::metadata);

    if (! metadata.isValid() || ! patch.getChildWithName (ids::parameterData).isValid())
        return true;

    return isInvalidMetadata (metadata, path);
}

bool isInvalidMetadata (const juce::ValueTree& metadata, const juce::String& path)
{
    for (const auto& required : { ids::name, ids::author, ids::collection })
        if (! metadata.hasProperty (required))
            return true;

    if (metadata[ids::collection].toString().isEmpty())
        return true;

    for (const auto& required : { ids::notes, ids::category, ids::favourite, ids::instrument, ids::types, ids::timbres })
        if (! metadata.hasProperty (required))
            return true;

    return namesMissingFile (path);
}

juce::ValueTree create (const juce::ValueTree& patch, const juce::String& path)
{
    return createFromMetadata (patch.getChildWithName (ids::metadata), path);
}

juce::ValueTree createFromMetadata (const juce::ValueTree& metadata, const juce::String& path)
{
    juce::ValueTree entry (ids::libraryEntry);

    if (metadata.isValid())
        entry.copyPropertiesAndChildrenFrom (metadata, nullptr);

    // Set after the copy, so a path property in the metadata cannot replace the file's real one.
    entry.setProperty (ids::path, path, nullptr);
    splitTagList (entry, metadata[ids::timbres].toString(), ids::timbres);
    splitTagList (entry, metadata[ids::types].toString(), ids::types);
    return entry;
}

void splitTagList (juce::ValueTree& entry, const juce::String& text, const juce::Identifier& id)
{
    const auto list = text.trim();
    int index = 0;
    int start = 0;

    // For "Bass,,Lead" the items start at 0, 5 and 6; the middle one is empty and takes no number,
    // giving id0 and id1. A trailing comma yields one last empty item, dropped the same way.
    while (start <= list.length() && list.isNotEmpty())
    {
        auto end = list.indexOfChar (start, ',');

        if (end < 0)
            end = list.length();

        const auto item = list.substring (start, end);

        if (item.isNotEmpty())
        {
            const auto trimmed = item.trim();

            if (trimmed.isNotEmpty())
                entry.setProperty (id.toString() + juce::String (index), trimmed, nullptr);

            ++index;
        }

        start = end + 1;
    }

    // Done even for an empty text, so an entry never keeps the unsplit list.
    entry.removeProperty (id, nullptr);
}

std::string makeNameAndCollectionKey (const juce::ValueTree& metadata)
{
    // Texts never hold a NUL character, so it separates the two parts unambiguously.
    auto key = metadata[ids::name].toString().toStdString();
    // Without a separator, name "AB" in collection "C" and name "A" in collection "BC" would share
    // a key.
    key.push_back ('\0');
    key += metadata[ids::collection].toString().toStdString();
    return key;
}

} // namespace halvane::ptb::LibraryEntry
