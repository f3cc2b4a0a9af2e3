#pragma once

#include "FactoryPatchTable.h"

#include <juce_data_structures/juce_data_structures.h>

class PluginProcessor;

/** Writes the factory collection: each patch of the table is set up on a freshly built processor
    (every parameter at its default, then the table's settings through the parameters themselves) and
    saved by the processor's own patch manager, so every stored value is one the parameter can take
    and the file is what a user's save of that sound would write. Message thread. */
class FactoryPatchWriter
{
public:
    /** The collection every factory patch belongs to. */
    static inline const juce::String collection { "Factory" };
    static inline const juce::String author { "Halvane" };

    /** Removes the patch files ("*.xml") folder holds, then writes one file per patch. Returns false
        at the first patch that cannot be made (unknown parameter, unreadable value, a value another
        setting changed again, a failed write), with the reason in error. */
    static bool writeAll (const std::vector<FactoryPatchTable::Patch>& patches, const juce::File& folder, juce::String& error);

private:
    static bool write (const FactoryPatchTable::Patch& patch, const juce::File& folder, juce::String& error);
    static bool apply (PluginProcessor& processor, const FactoryPatchTable::Patch& patch, juce::String& error);
    static juce::ValueTree createMetadata (const FactoryPatchTable::Patch& patch);
};
