/*
 * Reads and creates the tree of a collection file and words the outcome of an import for the user.
 * read() hands back either a tree of the expected type or a reason. That reason is phrased to fit
 * into the longer getImportResultText(), which appends it to the general message.
 */
#include "HV_Shared_Lib/ptb/CollectionFile.h"

#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

namespace halvane::ptb::CollectionFile
{
halvane::ValueTreeFileReadResult read (const juce::File& file)
{
    halvane::ValueTreeReadLimits limits;
    limits.maxBytes = maxFileSize;
    auto result = halvane::readCompressedValueTree (file, limits);

    // The type is checked only after a successful read, so an earlier failure keeps its own
    // reason. A readable tree of another type is replaced by an empty one, so callers cannot use
    // it by mistake.
    if (result.wasRead() && result.tree.getType() != ids::collectionFile)
        result = { {}, "it is not a collection (it holds <" + result.tree.getType().toString() + ">)" };

    return result;
}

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
        // Success and unknown codes give an empty text, which tells the caller there is nothing to
        // show.
        default:
            return {};
    }
}

juce::String getImportResultText (int code, const juce::String& fileInstrument, const juce::String& fileName, const juce::String& problem)
{
    const auto text = getImportResultText (code, fileInstrument, fileName);
    // Only the corrupt code takes the detail; with any other code `problem` is ignored.
    return code == MDL_Manager::importCorrupt && problem.isNotEmpty() ? text + "\n(The file: " + problem + ".)" : text;
}

} // namespace halvane::ptb::CollectionFile
