#pragma once

#include <juce_core/juce_core.h>

/** Tree types and property names of patch files, the metadata library and collection files.
    They are stored in files, so they never change. */
namespace halvane::ptb::ids
{
// Patch file
inline const juce::Identifier patch { "patch" };
inline const juce::Identifier metadata { "metadata" };
inline const juce::Identifier parameterData { "parameter_data" };

// Metadata, in the order of a new patch
inline const juce::Identifier name { "name" };
inline const juce::Identifier author { "author" };
inline const juce::Identifier collection { "collection" };
inline const juce::Identifier notes { "notes" };
inline const juce::Identifier category { "category" };
inline const juce::Identifier types { "types" };
inline const juce::Identifier timbres { "timbres" };
inline const juce::Identifier favourite { "favourite" };
inline const juce::Identifier instrument { "instrument" };
inline const juce::Identifier instrumentVersion { "instrument-version" };

// Further metadata
inline const juce::Identifier alpha { "alpha" };
inline const juce::Identifier path { "path" };

// Metadata library
inline const juce::Identifier library { "MD_LIB" };
inline const juce::Identifier libraryEntry { "Patch" };
inline const juce::Identifier selected { "selected" };
/** In the library file only: the time (milliseconds since 1970) of the folder listing the entries
    were built from; files not changed since then need not be read again. */
inline const juce::Identifier currentUpTo { "current_up_to" };

// Collection file
inline const juce::Identifier collectionFile { "HALVANE_COLLECTION" };
} // namespace halvane::ptb::ids
