// Writes the factory "Init.xml": the patch of a freshly built processor, every parameter at its
// default, marked alpha so a fresh install starts from it. Run at build time, so the patch always
// matches the parameter layout it was built with.

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <cstdio>
#include <cstdlib>

namespace
{
namespace ids = halvane::ptb::ids;

/** An empty home for the processor, so no patch or setting of the build machine's user leaks in. */
class ScopedEmptyHome
{
public:
    explicit ScopedEmptyHome (const juce::String& variable)
        : name (variable),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("osmira-initpatch", {}, false))
    {
        folder.createDirectory();
        setenv (name.toRawUTF8(), folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedEmptyHome()
    {
        unsetenv (name.toRawUTF8());
        folder.deleteRecursively();
    }

private:
    juce::String name;
    juce::File folder;
};

int run (const juce::File& output)
{
    const ScopedEmptyHome home (osmira::getDataFolders().getHomeOverrideVariable());
    PluginProcessor processor;
    auto& manager = processor.getPatchManager();

    auto patch = halvane::ptb::PatchFile::createPatchTree (manager.getInstrumentIdentity());
    auto metadata = patch.getChildWithName (ids::metadata);
    metadata.setProperty (ids::name, "Init", nullptr);
    metadata.setProperty (ids::author, "Halvane", nullptr);
    metadata.setProperty (ids::collection, "Factory", nullptr);
    metadata.setProperty (ids::notes, "Every parameter at its default.", nullptr);
    metadata.setProperty (ids::alpha, 1, nullptr);
    patch.getChildWithName (ids::parameterData).copyPropertiesAndChildrenFrom (manager.getState(), nullptr);

    if (! output.getParentDirectory().createDirectory() || ! halvane::ptb::PatchFile::write (patch, output))
    {
        std::fprintf (stderr, "osmira-initpatch: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2 || ! juce::File::isAbsolutePath (argv[1]))
    {
        std::fprintf (stderr, "usage: osmira-initpatch /absolute/path/Init.xml\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::File (juce::String::fromUTF8 (argv[1])));
}
