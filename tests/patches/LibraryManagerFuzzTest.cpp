/*
 * Damages a valid layer library and a valid patch file at random and feeds the results to the
 * library code. One seed patch with two layers is written and scanned once, and the bytes of both
 * files are kept in memory. Each round then damages a fresh copy of those bytes, writes it to disk
 * and reads it back. A damaged file may well give no entries at all; what is checked is that the
 * entries which do come back are usable.
 */
#include "patches/LibraryManager.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "TestHome.h"
#include "patches/PatchFormat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace
{
/** Flips, overwrites, inserts or cuts a few bytes. */
juce::MemoryBlock mutate (const juce::MemoryBlock& original, std::mt19937& random)
{
    // Works on a copy, so the rounds do not add up and each starts from the intact file.
    std::vector<char> bytes (static_cast<const char*> (original.getData()), static_cast<const char*> (original.getData()) + original.getSize());
    std::uniform_int_distribution<int> kind (0, 3), count (1, 8), byte (0, 255);

    // One to eight edits. The emptiness check has to come first, because the range of positions
    // below would wrap round for a size of 0.
    for (int n = count (random); --n >= 0 && ! bytes.empty();)
    {
        const auto at = std::uniform_int_distribution<size_t> (0, bytes.size() - 1) (random);

        switch (kind (random))
        {
            // Flips a single bit: with bit 1 chosen, 0x41 becomes 0x43.
            case 0: bytes[at] = (char) (bytes[at] ^ (1 << (byte (random) % 8))); break;
            case 1: bytes[at] = (char) byte (random); break;
            case 2: bytes.insert (bytes.begin() + (std::ptrdiff_t) at, (char) byte (random)); break;
            // Drops everything from this position on. Position 0 leaves an empty file and ends the
            // edits.
            default: bytes.resize (at); break;
        }
    }

    return { bytes.data(), bytes.size() };
}

// Replaces the whole file, also with nothing. The stream closes on return, so the bytes are
// written out before the caller reads the file.
void writeRaw (const juce::File& file, const juce::MemoryBlock& data)
{
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data.getData()), (std::streamsize) data.getSize());
}
} // namespace

TEST (LibraryManagerFuzz, MutatedLayerLibrariesAndPatchFilesNeverCrashAndKeepOnlyUsableEntries)
{
    osmira::testing::ScopedTestHome home;
    const auto folder = home.getFolder().getChildFile ("Patches");
    const auto data = home.getFolder().getChildFile ("Data");
    ASSERT_TRUE (folder.createDirectory());

    auto patch = halvane::ptb::PatchFile::createPatchTree (osmira::getInstrumentIdentity());
    patch.getChildWithName ("metadata").setProperty ("name", "Seed", nullptr);
    patch.getChildWithName ("metadata").setProperty ("collection", "Factory", nullptr);
    for (int id = 1; id <= 2; ++id)
    {
        juce::ValueTree layer ("parameter_layer", { { "id", id }, { "category", "Lead" } });
        layer.appendChild (juce::ValueTree ("PARAM", { { "id", "Osc1Freq" }, { "value", 0.5 } }), nullptr);
        patch.getChildWithName ("parameter_data").appendChild (layer, nullptr);
    }
    const auto patchFile = folder.getChildFile ("Seed.xml");
    ASSERT_TRUE (halvane::ptb::PatchFile::write (patch, patchFile));

    // Handed to the libraries by address, so it is declared before them and outlives them.
    juce::Array<juce::File> directories { folder };
    juce::UndoManager undo;
    const auto makeLibrary = [&]
    {
        auto library = std::make_unique<osmira::LibraryManager> (data.getChildFile ("PTB_md_lib.halvane"), data.getChildFile ("PTB_lmd_lib.halvane"),
                                                                 undo, osmira::getInstrumentIdentity());
        library->setDirectories (&directories);
        return library;
    };

    {
        auto library = makeLibrary();
        juce::Array<juce::File> files;
        std::function<bool (juce::File)> skip;
        // This scan produces the layer library file that the rounds damage. The library goes out
        // of scope before the file is read.
        library->rescanFromPatchFiles (nullptr, files, skip);
        ASSERT_EQ (library->getLayerLibrary().getNumChildren(), 2);
    }

    const auto layerFile = data.getChildFile ("PTB_lmd_lib.halvane");
    juce::MemoryBlock layerBytes, patchBytes;
    ASSERT_TRUE (layerFile.loadFileAsData (layerBytes));
    ASSERT_TRUE (patchFile.loadFileAsData (patchBytes));

    // A fixed seed repeats the same damage on each run of a build, so the round number in a
    // failure leads back to its bytes.
    std::mt19937 random (20261217);

    for (int round = 0; round < 150; ++round)
    {
        writeRaw (layerFile, mutate (layerBytes, random));
        // A new library each round, so no entry can be left over from the round before.
        auto library = makeLibrary();
        library->loadLibrary();

        for (const auto& entry : library->getLayerLibrary())
        {
            EXPECT_TRUE (juce::File (entry["path"].toString()).existsAsFile()) << round;
            EXPECT_TRUE (entry["collection"].toString().isNotEmpty()) << round;
        }
    }

    const auto mutatedPatch = folder.getChildFile ("Mutated.xml");
    for (int round = 0; round < 150; ++round)
    {
        writeRaw (mutatedPatch, mutate (patchBytes, random));
        const auto entries = osmira::LibraryManager::buildLayerEntries (mutatedPatch.getFullPathName(), {});

        // When the damaged file gives no entries the loop does not run, and surviving that is all
        // the round asks.
        for (const auto& entry : entries)
            EXPECT_EQ (entry["path"].toString(), mutatedPatch.getFullPathName()) << round;
    }
}
