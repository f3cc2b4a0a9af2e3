#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Collection files: one compressed value tree `HALVANE_COLLECTION` with the collection's `name`, the
    `instrument` and one complete patch tree per exported patch. */
namespace halvane::ptb::CollectionFile
{
/** An empty collection tree with its name and instrument. */
juce::ValueTree create (const juce::String& name, const juce::String& instrument);

/** The text the import page shows for an import result code (MDL_Manager::ImportResult).
    `fileInstrument` and `fileName` are the collection file's `instrument` and `name` (used by codes
    1 and 4). Empty for success (the browser shows its own report) and for unknown codes. */
juce::String getImportResultText (int code, const juce::String& fileInstrument, const juce::String& fileName);

} // namespace halvane::ptb::CollectionFile
