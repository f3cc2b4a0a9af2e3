// Writes the factory "Init.xml": the patch of a freshly built processor, every parameter at its
// default, marked alpha so a fresh install starts from it; with --factory, the factory collection
// from its table (see FactoryPatchTable). Run at build time, so the patches always match the
// parameter layout they were built with.

#include "FactoryPatchWriter.h"
#include "ScopedEmptyHome.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <cstdio>

namespace
{
namespace ids = halvane::ptb::ids;

// Nothing has touched the processor when its state is read, so the state copied into the new patch
// tree holds the defaults.
int writeInitPatch (const juce::File& output)
{
    PluginProcessor processor;
    auto& manager = processor.getPatchManager();

    auto patch = halvane::ptb::PatchFile::createPatchTree (manager.getInstrumentIdentity());
    // A ValueTree is a handle to shared data, so properties set on this child land in patch
    // itself; nullptr means no undo manager records them.
    auto metadata = patch.getChildWithName (ids::metadata);
    metadata.setProperty (ids::name, "Init", nullptr);
    metadata.setProperty (ids::author, "Halvane", nullptr);
    metadata.setProperty (ids::collection, "Factory", nullptr);
    metadata.setProperty (ids::notes, "Every parameter at its default.", nullptr);
    metadata.setProperty (ids::alpha, 1, nullptr);
    // Fills the existing child in place, so it keeps its own type and its position in the patch
    // tree.
    patch.getChildWithName (ids::parameterData).copyPropertiesAndChildrenFrom (manager.getState(), nullptr);

    // An existing folder counts as success. The file is only tried once its folder is there.
    if (! output.getParentDirectory().createDirectory() || ! halvane::ptb::PatchFile::write (patch, output))
    {
        std::fprintf (stderr, "osmira-initpatch: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}

int writeFactoryPatches (const juce::File& table, const juce::File& folder)
{
    juce::String error;
    const auto patches = FactoryPatchTable::load (table, error);

    // The order matters: patches is dereferenced only after it is known to hold a value, and
    // whichever step failed has put its reason in error.
    if (! patches || ! FactoryPatchWriter::writeAll (*patches, folder, error))
    {
        std::fprintf (stderr, "osmira-initpatch: %s: %s\n", table.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto isAbsolute = [] (const char* path) { return juce::File::isAbsolutePath (juce::String::fromUTF8 (path)); };
    const auto file = [] (const char* path) { return juce::File (juce::String::fromUTF8 (path)); };
    // A juce::File must be built from an absolute path, so both modes check theirs before file()
    // runs.
    const bool initPatch = argc == 2 && isAbsolute (argv[1]);
    const bool factory = argc == 4 && juce::String (argv[1]) == "--factory" && isAbsolute (argv[2]) && isAbsolute (argv[3]);

    if (! initPatch && ! factory)
    {
        std::fprintf (stderr, "usage: osmira-initpatch /absolute/path/Init.xml\n"
                              "       osmira-initpatch --factory /absolute/table.json /absolute/patch/folder\n");
        return 2;
    }

    // Locals are destroyed in reverse: the processor goes first, inside the called function, then
    // the temporary home, then JUCE. The home must be set before the processor is built.
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedEmptyHome home (osmira::getDataFolders().getHomeOverrideVariable(), "osmira-initpatch");
    return initPatch ? writeInitPatch (file (argv[1])) : writeFactoryPatches (file (argv[2]), file (argv[3]));
}
