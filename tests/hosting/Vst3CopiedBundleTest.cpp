// A player installs the VST3 by copying its bundle anywhere and loads it in a fresh home: the
// bundle brings its own factory data (Contents/Resources) and the plug-in finds it from where its
// module was loaded.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace
{
/** Sets environment variables for the object's lifetime (this test runs in a process of its own). */
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        // In reverse, so a variable set twice gets its first value back.
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
            if (const auto& [name, value] = *it; value.has_value())
                setenv (name.toRawUTF8(), value->toRawUTF8(), 1);
            else
                unsetenv (name.toRawUTF8());
    }

    void set (const juce::String& name, const juce::String& value)
    {
        remember (name);
        setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    }

    void unset (const juce::String& name)
    {
        remember (name);
        unsetenv (name.toRawUTF8());
    }

private:
    void remember (const juce::String& name)
    {
        const char* value = std::getenv (name.toRawUTF8());
        previous.emplace_back (name, value != nullptr ? std::optional<juce::String> (value) : std::nullopt);
    }

    std::vector<std::pair<juce::String, std::optional<juce::String>>> previous;
};

/** The entries of the library file the plug-in wrote: a zlib stream of a binary value tree. */
juce::ValueTree readLibraryFile (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::GZIPDecompressorInputStream zlib (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return juce::ValueTree::readFromStream (zlib);
}
} // namespace

TEST (Vst3CopiedBundle, FindsTheFactoryDataItCarriesWhereverItWasCopied)
{
    const juce::File built (OSMIRA_VST3_BUNDLE);
    const auto resources = built.getChildFile ("Contents/Resources");
    ASSERT_TRUE (resources.getChildFile ("data.cpt5").existsAsFile()) << "the build puts the factory data into the bundle";
    ASSERT_TRUE (resources.getChildFile ("Patches/Init.xml").existsAsFile());
    const auto numFactoryPatches = resources.getChildFile ("Patches/Factory").findChildFiles (juce::File::findFiles, false, "*.xml").size();
    ASSERT_GT (numFactoryPatches, 0);

    const juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    ASSERT_TRUE (root.createDirectory());
    const auto copied = root.getChildFile ("somewhere else/Osmira.vst3");
    ASSERT_TRUE (copied.getParentDirectory().createDirectory());
    ASSERT_TRUE (built.copyDirectoryTo (copied));

    // A player's fresh home: no override, nothing installed in the data folders.
    const auto home = root.getChildFile ("home");
    ScopedEnvironment environment;
    environment.unset ("OSMIRA_HOME");
    environment.set ("HOME", home.getFullPathName());
    environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
    environment.set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
    environment.set ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName());
    const auto libraryFile = home.getChildFile (".config/Halvane/Osmira/Data/PTB_md_lib.halvane");

    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, copied.getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);

        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;

        // The first start lists the factory patches in the background once the message loop runs;
        // a hung listing ends the test at its time-out.
        while (readLibraryFile (libraryFile).getNumChildren() <= numFactoryPatches)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // Its first start listed the factory patches in the library, from inside the copied bundle.
    const auto library = readLibraryFile (libraryFile);
    ASSERT_TRUE (library.isValid());
    const auto copiedPatches = copied.getChildFile ("Contents/Resources/Patches");
    int factoryCollectionEntries = 0;

    for (const auto& entry : library)
    {
        const juce::File path (entry["path"].toString());
        EXPECT_TRUE (path.isAChildOf (copiedPatches)) << path.getFullPathName();
        factoryCollectionEntries += path.getParentDirectory().getFileName() == "Factory" ? 1 : 0;
    }

    EXPECT_TRUE (library.getChildWithProperty ("path", copiedPatches.getChildFile ("Init.xml").getFullPathName()).isValid());
    EXPECT_EQ (factoryCollectionEntries, numFactoryPatches) << "the whole Factory collection is listed";
}
