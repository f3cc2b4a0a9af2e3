#pragma once

#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include <juce_data_structures/juce_data_structures.h>

/** Collection files: one compressed value tree `HALVANE_COLLECTION` with the collection's `name`, the
    `instrument` and one complete patch tree per exported patch. */
namespace halvane::ptb::CollectionFile
{
/** Largest collection accepted, compressed or not: a patch takes about 70 kB as a tree, so this
    holds some 1,800 patches, more than any real collection, and still bounds a hostile file. */
constexpr size_t maxFileSize = 128 * 1024 * 1024;

/** Reads a collection file: only a regular file, within maxFileSize, holding a `HALVANE_COLLECTION`
    tree; otherwise the reason, fit to show the user. Any thread except audio. */
halvane::ValueTreeFileReadResult read (const juce::File& file);

/** An empty collection tree with its name and instrument. */
juce::ValueTree create (const juce::String& name, const juce::String& instrument);

/** The text the import page shows for an import result code (MDL_Manager::ImportResult).
    `fileInstrument` and `fileName` are the collection file's `instrument` and `name` (used by codes
    1 and 4). Empty for success (the browser shows its own report) and for unknown codes. */
juce::String getImportResultText (int code, const juce::String& fileInstrument, const juce::String& fileName);

/** As above; for a corrupt file (code 2) `problem`, when given, says what is wrong with it. */
juce::String getImportResultText (int code, const juce::String& fileInstrument, const juce::String& fileName, const juce::String& problem);

} // namespace halvane::ptb::CollectionFile
