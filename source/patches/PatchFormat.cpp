/*
 * Supplies the fixed names that tie patches, both library files and exported collections to this
 * instrument.
 */
#include "patches/PatchFormat.h"

#include "utils/DataFolders.h"

namespace osmira
{
const halvane::ptb::InstrumentIdentity& getInstrumentIdentity()
{
    // Built on the first call; the returned reference stays valid until program exit.
    static const halvane::ptb::InstrumentIdentity identity { "Osmira", "1.0" };
    return identity;
}

juce::File getPatchMetadataLibraryFile() { return getDataFolders().getUserDataFolder().getChildFile ("PTB_md_lib.halvane"); }

juce::File getLayerLibraryFile() { return getDataFolders().getUserDataFolder().getChildFile ("PTB_lmd_lib.halvane"); }

juce::String getCollectionFileExtension() { return ".hvosCol"; }
} // namespace osmira
