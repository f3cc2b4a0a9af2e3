#include "HV_Shared_Lib/ptb/CollectionFile.h"

#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

namespace halvane::ptb::CollectionFile
{
juce::ValueTree create (const juce::String& name, const juce::String& instrument)
{
    return juce::ValueTree (ids::collectionFile, { { ids::name, name }, { ids::instrument, instrument } });
}

juce::String getImportResultText (int code, const juce::String& fileInstrument, const juce::String& fileName)
{
    switch (code)
    {
        case MDL_Manager::importOtherInstrument:
            return "The imported file belongs to a different instrument: " + fileInstrument;
        case MDL_Manager::importCorrupt:
            return "The imported file is corrupted and cannot be read.";
        case MDL_Manager::importNoUserFolder:
            return "Could not place the imported patches in User Directory.\n"
                   "Please add a valid User Directory location and re-attempt the import.";
        case MDL_Manager::importCollectionExists:
            return "A collection already exists with the name: " + fileName
                 + "\nTo avoid overwriting patches, please rename or remove the existing collection and try importing again.";
        case MDL_Manager::importWriteFailed:
            return "There was a problem importing the file.\n"
                   "Please try again and contact support if the problem persists.";
        default:
            return {};
    }
}

} // namespace halvane::ptb::CollectionFile
