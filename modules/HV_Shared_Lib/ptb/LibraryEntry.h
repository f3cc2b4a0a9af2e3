#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>

/** The entries of the metadata library (`Patch` children of `MD_LIB`): how one is built from a patch,
    which patches are rejected, and how tag lists are split. Pure functions; any thread but audio. */
namespace halvane::ptb::LibraryEntry
{
/** The validity test: true (reject) when the tree is invalid, lacks `metadata` or `parameter_data`,
    or its metadata fails isInvalidMetadata(). */
bool isInvalidPatch (const juce::ValueTree& patch, const juce::String& path);

/** True (reject) when the metadata lacks name, author or collection, has an empty collection, lacks
    notes, category, favourite, instrument, types or timbres, or when `path` is not empty and names
    no existing file. Values other than the collection are not tested. */
bool isInvalidMetadata (const juce::ValueTree& metadata, const juce::String& path);

/** A `Patch` entry: a copy of the patch's metadata properties and children, `path`, and the tag
    lists split into numbered properties (timbres first, then types). */
juce::ValueTree create (const juce::ValueTree& patch, const juce::String& path);

/** The same from the metadata alone. */
juce::ValueTree createFromMetadata (const juce::ValueTree& metadata, const juce::String& path);

/** Splits a comma-separated tag text into id0, id1, ... on the entry and removes `id` itself.
    The text is trimmed; items empty as read are dropped; the others are trimmed, and one that became
    empty by trimming keeps its number unused ("Bass, ,Lead" gives id0 and id2). */
void splitTagList (juce::ValueTree& entry, const juce::String& text, const juce::Identifier& id);

/** A key that is equal for two metadata trees exactly when their name and collection texts are. */
std::string makeNameAndCollectionKey (const juce::ValueTree& metadata);

} // namespace halvane::ptb::LibraryEntry
