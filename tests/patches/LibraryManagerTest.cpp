/*
 * Tests how the library manager lists the patches of a folder and their layers, stores both lists,
 * and marks which patch layer was picked for which layer of the instrument. The fixture writes
 * small patch files into a test home, and each library it makes works on the same two library
 * files, so making another one stands for the next start of the program. A rescan reads the patch
 * files, while loadLibrary reads what an earlier library stored. Entries are ValueTree handles, so
 * a test that holds one sees later changes to it.
 */
#include "patches/LibraryManager.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "TestHome.h"
#include "../ptb/PatchFixtures.h"
#include "patches/PatchFormat.h"

#include <gtest/gtest.h>

namespace
{
/** A patch file with the given layer ids, each layer holding one parameter. */
juce::File writeLayeredPatch (const juce::File& folder, const juce::String& fileName, const juce::String& name,
                              const juce::String& collection, std::initializer_list<int> layerIds)
{
    auto patch = halvane::ptb::PatchFile::createPatchTree (osmira::getInstrumentIdentity());
    auto metadata = patch.getChildWithName ("metadata");
    metadata.setProperty ("name", name, nullptr);
    metadata.setProperty ("collection", collection, nullptr);

    // Ids are taken as given, also ones beyond the two layers the instrument has, so that tests
    // can check what the library leaves out. The parameter value follows the id: layer 2 holds
    // 0.2.
    for (const int id : layerIds)
    {
        juce::ValueTree layer ("parameter_layer", { { "id", id }, { "category", "Bass" }, { "empty", false } });
        layer.appendChild (juce::ValueTree ("PARAM", { { "id", "Osc1Freq" }, { "value", 0.1 * id } }), nullptr);
        patch.getChildWithName ("parameter_data").appendChild (layer, nullptr);
    }

    const auto file = folder.getChildFile (fileName + ".xml");
    // EXPECT instead of ASSERT, because an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE (halvane::ptb::PatchFile::write (patch, file));
    return file;
}

// Keeps one path for each call, repeats included, so the size tells how often listeners were told
// and the content about which patch.
struct EntryRecorder : halvane::ptb::MDL_Manager::Listener
{
    void libraryEntryChanged (juce::ValueTree& entry) override { changed.add (entry["path"].toString()); }
    juce::StringArray changed;
};

// The members depend on their order: the test home comes first because both folders are derived
// from it. The directories and the undo manager belong to the fixture and so outlive the libraries
// made in a test body.
class LibraryManagerTest : public ::testing::Test
{
protected:
    LibraryManagerTest()
    {
        folder.createDirectory();
        directories.add (folder);
    }

    // Nothing is read yet. The caller decides between a rescan and loadLibrary.
    std::unique_ptr<osmira::LibraryManager> makeLibrary()
    {
        auto library = std::make_unique<osmira::LibraryManager> (data.getChildFile ("PTB_md_lib.halvane"), data.getChildFile ("PTB_lmd_lib.halvane"),
                                                                 undo, osmira::getInstrumentIdentity());
        library->setDirectories (&directories);
        return library;
    }

    // Finished when it returns, so tests look at both lists straight afterwards.
    void rescan (osmira::LibraryManager& library)
    {
        juce::Array<juce::File> files;
        std::function<bool (juce::File)> skip;
        library.rescanFromPatchFiles (nullptr, files, skip);
    }

    osmira::testing::ScopedTestHome home;
    juce::File folder = home.getFolder().getChildFile ("Patches");
    juce::File data = home.getFolder().getChildFile ("Data");
    juce::Array<juce::File> directories;
    juce::UndoManager undo;
};
} // namespace

TEST_F (LibraryManagerTest, APatchWithLayersOneAndTwoGivesTwoEntriesAndOtherLayersNone)
{
    // Three files give three entries: two from this one, whose layer 3 is left out, none from the
    // patch without a collection, and one from the unnamed patch, which holds only layer 2.
    const auto file = writeLayeredPatch (folder, "Two Layers", "Deep Bass", "Factory", { 1, 2, 3 });
    writeLayeredPatch (folder, "No Collection", "Loose", "", { 1, 2 });
    const auto unnamed = writeLayeredPatch (folder, "File Name 2.1", "", "User", { 2 });

    auto library = makeLibrary();
    rescan (*library);
    const auto& layers = library->getLayerLibrary();

    ASSERT_EQ (layers.getNumChildren(), 3);
    // Collected in library order, so comparing the ids with 1 and 2 below also proves the order.
    juce::Array<juce::ValueTree> ofFile;
    for (const auto& entry : layers)
        if (entry["path"].toString() == file.getFullPathName())
            ofFile.add (entry);

    ASSERT_EQ (ofFile.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const auto& entry = ofFile.getReference (i);
        EXPECT_EQ (entry.getType().toString(), "layer_metadata");
        EXPECT_EQ ((int) entry["id"], i + 1) << "told apart by their id, in layer order";
        EXPECT_EQ (entry["source_name"].toString(), "Deep Bass");
        EXPECT_EQ (entry["ListData"].toString(), "Deep Bass");
        EXPECT_EQ (entry["collection"].toString(), "Factory");
        EXPECT_EQ (entry["category"].toString(), "Bass");
        EXPECT_FALSE ((bool) entry["empty"]);
        EXPECT_EQ (entry.getPropertyName (0).toString(), "id") << "the layer's own properties come first";
    }

    const auto unnamedEntry = layers.getChildWithProperty ("path", unnamed.getFullPathName());
    EXPECT_EQ (unnamedEntry["source_name"].toString(), "File Name 2.1") << "an unnamed patch is named after its file";
    EXPECT_EQ ((int) unnamedEntry["id"], 2);

    // A missing file and a folder both give an invalid tree instead of an empty list.
    EXPECT_FALSE (osmira::LibraryManager::buildLayerEntries (folder.getChildFile ("missing.xml").getFullPathName(), {}).isValid());
    EXPECT_FALSE (osmira::LibraryManager::buildLayerEntries (folder.getFullPathName(), {}).isValid());
    // The same file has only two entries in the library, so leaving out layer 3 is the work of the
    // filter the library passes, not of this function.
    EXPECT_EQ (osmira::LibraryManager::buildLayerEntries (file.getFullPathName(), {}).getNumChildren(), 3) << "no filter: every layer";
}

TEST_F (LibraryManagerTest, LayerLibraryIsStoredAndDropsLayersOfDeletedFilesAtTheNextLoad)
{
    const auto kept = writeLayeredPatch (folder, "Kept", "Kept", "Factory", { 1, 2 });
    const auto gone = writeLayeredPatch (folder, "Gone", "Gone", "Factory", { 1, 2 });

    {
        // The library is destroyed at the end of this block, before its file is read below.
        auto library = makeLibrary();
        rescan (*library);
        ASSERT_EQ (library->getLayerLibrary().getNumChildren(), 4);
    }

    // Reads the stored file without a library manager, so it shows what is on disk and not what a
    // manager makes of it.
    const auto stored = halvane::loadCompressedValueTree (data.getChildFile ("PTB_lmd_lib.halvane"));
    ASSERT_EQ (stored.getType().toString(), "layers_metadata");
    EXPECT_EQ (stored.getNumChildren(), 4);

    // Deleted between two starts. The stored list still names its two layers, and the load itself
    // has to drop them without a rescan.
    ASSERT_TRUE (gone.deleteFile());
    auto library = makeLibrary();
    library->loadLibrary();
    ASSERT_EQ (library->getLayerLibrary().getNumChildren(), 2);
    for (const auto& entry : library->getLayerLibrary())
        EXPECT_EQ (entry["path"].toString(), kept.getFullPathName());
    // The list of patches drops the deleted file too, so both lists keep naming the same patches.
    EXPECT_EQ (library->getLibrary().getNumChildren(), 1);
}

// The arguments of setLayerSelection are the instrument's layer, the patch path, the layer within
// the patch, and whether to announce the pick. The marks follow from them: picking patch layer 2
// for layer 1 sets selected_patch_layer_id_1 to 2 and load_layer_id to 1.
TEST_F (LibraryManagerTest, PickingALayerMarksTheEntryNotifiesOnceAndClearsThePreviousSource)
{
    const auto first = writeLayeredPatch (folder, "First", "First", "Factory", { 1, 2 }).getFullPathName();
    const auto second = writeLayeredPatch (folder, "Second", "Second", "Factory", { 1, 2 }).getFullPathName();
    auto library = makeLibrary();
    rescan (*library);
    EntryRecorder recorder;
    library->addListener (&recorder);

    // Sets a mark on the first patch, so that the next pick has an earlier one to clear.
    library->setLayerSelection (1, first, 1, false);
    EXPECT_TRUE (recorder.changed.isEmpty()) << "a silent mark loads nothing";

    library->setLayerSelection (1, second, 2, true);
    auto entry = library->getLibrary().getChildWithProperty ("path", second);
    const auto previous = library->getLibrary().getChildWithProperty ("path", first);
    EXPECT_EQ ((int) entry["selected_patch_layer_id_1"], 2);
    EXPECT_EQ ((int) entry["load_layer_id"], 1);
    EXPECT_EQ (recorder.changed, juce::StringArray { second });
    EXPECT_FALSE (previous.hasProperty ("selected_patch_layer_id_1"));
    EXPECT_FALSE (previous.hasProperty ("load_layer_id"));
    // Two ValueTrees are equal only when they are the same node, so this finds the entry itself
    // and not one that looks like it.
    EXPECT_EQ (library->findEntrySelectedInLayer (1), entry);
    EXPECT_FALSE (library->findEntrySelectedInLayer (2).isValid());

    // Writing an unchanged value to a ValueTree tells no listener, so a repeated pick needs more
    // than setting the same marks again.
    library->setLayerSelection (1, second, 2, true);
    EXPECT_EQ (recorder.changed.size(), 2) << "picking the same layer again loads it again";

    // The mark that shows where layer 1 came from outlives the request to load it.
    library->setSelected (second, false);
    EXPECT_FALSE (entry.hasProperty ("load_layer_id")) << "a whole-patch selection is no layer pick";
    EXPECT_EQ ((int) entry["selected_patch_layer_id_1"], 2);

    library->setLayerSelection (1, folder.getChildFile ("Unknown.xml").getFullPathName(), 1, true);
    EXPECT_FALSE (library->findEntrySelectedInLayer (1).isValid()) << "an unknown path only clears the old marks";
    EXPECT_EQ (recorder.changed.size(), 2);
    // The recorder is declared after the library and is destroyed before it, so it has to be taken
    // off the list first.
    library->removeListener (&recorder);
}

TEST_F (LibraryManagerTest, OnlySelectionAndLayerPicksAnnounceAnEntry)
{
    const auto path = writeLayeredPatch (folder, "Quiet", "Quiet", "Factory", { 1, 2 }).getFullPathName();
    auto library = makeLibrary();
    rescan (*library);
    EntryRecorder recorder;
    library->addListener (&recorder);

    auto entry = library->getLibrary().getChildWithProperty ("path", path);
    entry.setProperty ("alpha", 1, nullptr);
    entry.setProperty ("favourite", 1, nullptr);
    // A value that looks like a switched-on flag must not make an ordinary property count as a
    // selection.
    entry.setProperty ("name", "1", nullptr);
    // The mark of a layer's source is silent by itself; load_layer_id, set below, is what
    // announces a pick.
    entry.setProperty ("selected_patch_layer_id_2", 1, nullptr);
    EXPECT_TRUE (recorder.changed.isEmpty());

    entry.setProperty ("load_layer_id", 2, nullptr);
    entry.setProperty ("selected", true, nullptr);
    // One announcement for each of the two properties.
    EXPECT_EQ (recorder.changed.size(), 2);
    library->removeListener (&recorder);
}

TEST_F (LibraryManagerTest, AQuitDuringAListingKeepsTheLayersOfThePatchesItListedAndTheNextStartAddsTheRest)
{
    for (int i = 0; i < 8; ++i)
        writeLayeredPatch (folder, "P" + juce::String (i), "P" + juce::String (i), "User", { 1, 2 })
            .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    // Both libraries always list the same patches, each patch with its two layers.
    const auto expectLayersOfEveryListedPatch = [] (osmira::LibraryManager& library, int patches)
    {
        // An ASSERT in here leaves only this lambda, so the test goes on to its next step after a
        // failure.
        ASSERT_EQ (library.getLibrary().getNumChildren(), patches);
        ASSERT_EQ (library.getLayerLibrary().getNumChildren(), 2 * patches);

        for (const auto& entry : library.getLibrary())
            for (const int id : { 1, 2 })
            {
                // Has to be exactly one: 0 is a layer lost when the listing stopped, 2 is one
                // listed again by the next start.
                int found = 0;
                for (const auto& layer : library.getLayerLibrary())
                    found += layer["path"] == entry["path"] && (int) layer["id"] == id ? 1 : 0;
                EXPECT_EQ (found, 1) << entry["path"].toString() << " layer " << id;
            }
    };

    {
        auto library = makeLibrary();
        // The hour cannot pass during the test, so the count of 3 alone sets the pace, and three
        // patches are what the next start finds.
        library->setListingPace ({ 3, juce::RelativeTime::hours (1.0) });
        EXPECT_TRUE (osmira::testing::updateAndQuitAfter (*library, 1).stopped);
    }

    // A new library that only loads shows what the stopped one had stored.
    auto next = makeLibrary();
    next->loadLibrary();
    expectLayersOfEveryListedPatch (*next, 3);

    // Runs to the end this time: 3 patches known and 5 read make the 8 in the folder.
    const auto update = osmira::testing::updateAndQuitAfter (*next, 0);
    EXPECT_EQ (update.readPaths.size(), 5) << "only the patches not listed before";
    expectLayersOfEveryListedPatch (*next, 8);

    // A third library proves that the finished listing reached the disk and is not just held in
    // memory.
    auto stored = makeLibrary();
    stored->loadLibrary();
    expectLayersOfEveryListedPatch (*stored, 8);
}
