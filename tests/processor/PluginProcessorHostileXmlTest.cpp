// XML that a hostile file or state brings. A text that declares entities reaches no reader as it
// stands: each refuses it, or reads what is left within a strict bound, and names it. Characters XML
// does not allow are read as U+FFFD, named once in the load's notice and never written back: every
// XML file a save writes is one that another parser (libxml2) accepts.

#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "HV_Shared_Lib/ptb/CollectionFile.h"
#include "HV_Shared_Lib/ptb/LibraryScanner.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/SafeXml.h"
#include "editor/GuiResources.h"
#include "processor/PluginProcessor.h"
#include "processor/PropsFile.h"
#include "utils/DataFolders.h"

#include "../ptb/PatchFixtures.h"
#include "CPTArchiveBuilder.h"
#include "HostileFiles.h"
#include "IndependentXmlParser.h"
#include "TestHome.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

namespace osmira::testing::hostile_xml
{
namespace
{
// A reader still busy after this long is taken for hung, and the test process ends at once.
constexpr int hangLimitMs = 5000;

// What reading one small hostile file may cost at most.
constexpr juce::int64 memoryLimitBytes = 50 * 1024 * 1024;

const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);

/** The framework's binary block around an XML text, as a host hands a state over. */
juce::MemoryBlock stateBlock (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

/** The XML text of a state block. */
juce::String stateText (const juce::MemoryBlock& block)
{
    return block.getSize() > 8 ? juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8) : juce::String();
}

/** The text with the value of the first attribute `name="..."` replaced, as a hostile editor of the
    file would write it. */
juce::String withAttribute (const juce::String& text, const juce::String& name, const juce::String& value)
{
    const auto start = text.indexOf (" " + name + "=\"") + name.length() + 3;
    const auto end = text.indexOfChar (start, '"');
    return text.substring (0, start) + value + text.substring (end);
}

class PluginProcessorHostileXmlTest : public ::testing::Test
{
protected:
    PluginProcessorHostileXmlTest()
    {
        const auto& folders = getDataFolders();
        user = folders.getUserPatchFolder();
        user.createDirectory();
        processor = std::make_unique<PluginProcessor>();
        processor->getUserNotices().takePending();
    }

    ~PluginProcessorHostileXmlTest() override
    {
        processor.reset();
        GuiResources::resetSharedSources();
    }

    osmira::PatchManager& patches() { return processor->getPatchManager(); }

    juce::StringArray takeNotices()
    {
        juce::StringArray messages;

        for (const auto& notice : processor->getUserNotices().takePending())
            messages.add (notice.message);

        return messages;
    }

    juce::String patchText (const juce::String& name)
    {
        return makePatch (name, "User").createXml()->toString();
    }

    ScopedTestHome home;
    juce::File user;
    std::unique_ptr<PluginProcessor> processor;
};

/** One reader of the instrument, given the nested-entity fixture in the form it reads. */
struct Reader
{
    const char* name;
    std::function<void (const juce::String& bomb)> place; // puts the fixture where the reader looks (not timed)
    std::function<juce::String()> read;                  // reads it; returns what the user or the caller is told
    const char* told;                                    // a part of that text, naming the refusal
};

TEST_F (PluginProcessorHostileXmlTest, EveryReaderRefusesNestedEntitiesWithinTheBoundAndSaysSo)
{
    const auto patchFile = user.getChildFile ("Bomb.xml");
    const auto layerBefore = patches().getLayerMetadata (2).createCopy();
    const auto nameBefore = patches().getCurrentPatchName();
    const auto patchBomb = hostile::withNestedEntities (withAttribute (patchText ("Bomb"), "name", hostile::nestedEntityReferences));

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto stateBomb = hostile::withNestedEntities (withAttribute (stateText (saved), "name", hostile::nestedEntityReferences));
    const auto tagged = [] (const char* root) { return hostile::withNestedEntities ("<" + juce::String (root) + " a=\"" + hostile::nestedEntityReferences + "\"/>"); };

    const auto placeArchive = [] (const char* entry, const juce::String& text)
    {
        halvane::hvl::CPTArchiveBuilder builder;
        const auto* bytes = text.toRawUTF8();
        builder.addFile (entry, std::vector<std::uint8_t> (bytes, bytes + text.getNumBytesAsUTF8()));
        const auto image = builder.build();
        const auto archive = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
        archive.getParentDirectory().createDirectory();
        ASSERT_TRUE (archive.replaceWithData (image.data(), image.size()));
        GuiResources::resetSharedSources();
    };

    // What a refused file of the archive gave, then the report for the user that names it.
    const auto refusedAndReported = [] (bool refused)
    {
        const auto report = GuiResources::takeProblemReport();
        return (refused ? "refused: " : "read: ") + (report ? report->message : juce::String());
    };
    const auto writeText = [] (const juce::File& file, const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text)); };

    const Reader readers[] {
        { "patch file", [&] (auto) { writeText (patchFile, patchBomb); },
          [&] { return halvane::ptb::PatchFile::read (patchFile).error; }, "declares entities" },
        { "patch load", [&] (auto) { writeText (patchFile, patchBomb); },
          [&] { return patches().loadPatchFile (patchFile.getFullPathName()) ? patches().getCurrentPatchName() : juce::String ("refused"); },
          "refused" },
        { "library listing", [&] (auto) { writeText (patchFile, patchBomb); },
          [&] { return halvane::ptb::LibraryScanner::readPatchFile (patchFile).problem; }, "declares entities" },
        { "layer load", [&] (auto) { writeText (patchFile, patchBomb); },
          [&] {
              patches().loadLayerFromFile (patchFile.getFullPathName(), 1, 2);
              return patches().getLayerMetadata (2).isEquivalentTo (layerBefore) ? juce::String ("refused") : juce::String ("loaded");
          },
          "refused" },
        { "host state", [] (auto) {},
          [&] {
              const auto block = stateBlock (stateBomb);
              processor->setStateInformation (block.getData(), (int) block.getSize());
              return takeNotices().joinIntoString ("\n") + (patches().getCurrentPatchName() == nameBefore ? "|unchanged" : "|changed");
          },
          "The saved state of this instance declares entities or an external document type, which Osmira never reads. "
          "Osmira keeps the sound it had.|unchanged" },
        { "controller map", [&] (auto) { writeText (user.getChildFile ("Map.hvcc"), tagged ("MIDICC")); },
          [&] { return processor->getMidiCCManager().importMappingFile (user.getChildFile ("Map.hvcc")); }, "Invalid mapping file" },
        { "props file", [&] (auto) { writeText (user.getChildFile ("props.halvane"), tagged ("props")); },
          [&] { return PropsFile (user.getChildFile ("props.halvane")).readOrSetAside().problem; }, "damaged" },
        { "patch library", [&] (auto) { writeText (getPatchMetadataLibraryFile(), tagged ("MD_LIB")); },
          [&] { return halvane::readCompressedValueTree (getPatchMetadataLibraryFile(), {}).error; }, "damaged" },
        { "collection", [&] (auto) { writeText (user.getChildFile ("Set.hvosCol"), tagged ("HALVANE_COLLECTION")); },
          [&] { return halvane::ptb::CollectionFile::read (user.getChildFile ("Set.hvosCol")).error; }, "damaged" },
        { "keyboard layout of the archive", [&] (auto) { placeArchive ("keyboard/config.xml", tagged ("keyboard")); },
          [&] { return refusedAndReported (GuiResources::getFileSource().readXml ("keyboard/config.xml") == nullptr); },
          "refused: One file of the editor is damaged and left out: keyboard/config.xml" },
        { "drawing of the archive", [&] (auto) { placeArchive ("misc/layer-a.svg", tagged ("svg")); },
          [&] { return refusedAndReported (loadGuiDrawable ("misc/layer-a.svg") == nullptr); },
          "refused: One file of the editor is damaged and left out: misc/layer-a.svg" },
    };

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        reader.place ({});
        juce::String told;
        const auto cost = runWithinBounds (juce::String ("reading nested entities: ") + reader.name, hangLimitMs, memoryLimitBytes,
                                           [&] { told = reader.read(); });

        EXPECT_TRUE (told.contains (reader.told)) << told;
        EXPECT_FALSE (told.contains ("lollol")) << "an entity was expanded";
        EXPECT_LT (cost.peakGrowthBytes, memoryLimitBytes);
    }
}

TEST_F (PluginProcessorHostileXmlTest, OutOfRangeCharactersLoadAsReplacementCharactersAreNamedOnceAndQuickSaveToValidXml)
{
    // As a hostile or damaged file holds them: past 32 bits, a surrogate, past U+10FFFF, control
    // characters, and a NUL inside a stored number.
    const auto file = user.getChildFile ("Odd.xml");
    auto text = withAttribute (patchText ("Odd"), "name", "A&#xFFFFFFFF;B&#xD800;C&#x110000;D");
    text = withAttribute (text, "notes", "line&#1;&#x1B;[31m");
    text = text.replace ("value=\"0.7\"", "value=\"0.5&#0;9\"");
    ASSERT_TRUE (file.replaceWithText (text));

    ASSERT_TRUE (patches().loadPatchFile (file.getFullPathName()));
    EXPECT_EQ (patches().getCurrentPatchName(), "A" + replacement + "B" + replacement + "C" + replacement + "D");

    const auto notices = takeNotices();
    ASSERT_EQ (notices.size(), 1) << notices.joinIntoString ("\n");
    EXPECT_TRUE (notices[0].contains ("holds 6 characters that XML does not allow")) << notices[0];
    EXPECT_TRUE (notices[0].contains ("Master Volume")) << "the value with a NUL is not a number: " << notices[0];

    // A quick save writes the file again: another parser reads it, and it holds no reference to the
    // characters that were replaced.
    auto metadata = patches().getCurrentPatch().getChildWithName (ids::metadata).createCopy();
    ASSERT_TRUE (patches().savePatchToFile (metadata, file, false)) << patches().getLastSaveProblem();
    EXPECT_EQ (IndependentXmlParser::checkFile (file), "");
    EXPECT_FALSE (file.loadFileAsString().contains ("&#4194303;"));

    // Loaded again, it is what the player saw, with nothing left to name.
    ASSERT_TRUE (patches().loadPatchFile (file.getFullPathName()));
    EXPECT_EQ (patches().getCurrentPatchName(), "A" + replacement + "B" + replacement + "C" + replacement + "D");
    EXPECT_TRUE (takeNotices().isEmpty());
}

TEST_F (PluginProcessorHostileXmlTest, AHostStateWithCharactersXmlForbidsRestoresThemAsReplacementCharactersOnceNamedAndSavesValidXml)
{
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto hostile = withAttribute (stateText (saved), "name", "Host&#x1B;Name&#xDFFF;");
    const auto block = stateBlock (hostile);
    processor->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (patches().getCurrentPatchName(), "Host" + replacement + "Name" + replacement);
    const auto notices = takeNotices();
    ASSERT_EQ (notices.size(), 1) << notices.joinIntoString ("\n");
    EXPECT_TRUE (notices[0].startsWith ("The saved state of this instance holds 2 characters that XML does not allow")) << notices[0];

    juce::MemoryBlock next;
    processor->getStateInformation (next);
    const auto text = stateText (next);
    EXPECT_EQ (IndependentXmlParser::check (text.toRawUTF8(), text.getNumBytesAsUTF8()), "");
}

TEST_F (PluginProcessorHostileXmlTest, EveryXmlFileASaveWritesIsAcceptedByAnotherParser)
{
    // A name typed or pasted with control characters, in every place a save takes texts from.
    const auto odd = "Odd" + juce::String::charToString (0x1) + juce::String::charToString (0x7) + "Name";
    const auto source = user.getChildFile ("Source.xml");
    ASSERT_TRUE (source.replaceWithText (patchText ("Source")));
    ASSERT_TRUE (patches().loadPatchFile (source.getFullPathName()));

    auto metadataNamed = [&] (const juce::String& name)
    {
        auto metadata = patches().getCurrentPatch().getChildWithName (ids::metadata).createCopy();
        metadata.setProperty (ids::name, name, nullptr);
        metadata.setProperty (ids::notes, odd, nullptr);
        metadata.setProperty (ids::author, odd, nullptr);
        return metadata;
    };

    auto* library = patches().getLibrary();
    ASSERT_NE (library, nullptr);

    // A collection file is a binary tree: it may hold any character and any name.
    auto collectionPatch = makePatch ("Imported", "Elsewhere");
    collectionPatch.getChildWithName (ids::metadata).setProperty (ids::notes, odd, nullptr);
    collectionPatch.getChildWithName (ids::metadata).setProperty ("odd:name", "x", nullptr);
    auto collection = halvane::ptb::CollectionFile::create ("Elsewhere", "Osmira");
    collection.appendChild (collectionPatch, nullptr);
    const auto collectionFile = user.getSiblingFile ("Elsewhere.hvosCol");
    ASSERT_TRUE (halvane::saveCompressedValueTree (collection, collectionFile).wasOk());

    const struct
    {
        const char* save;
        std::function<juce::File()> write; // makes the save; returns the file it wrote
    } saves[] {
        { "save as", [&] {
              EXPECT_TRUE (patches().savePatch (metadataNamed ("Saved"), user.getFullPathName(), false)) << patches().getLastSaveProblem();
              return user.getChildFile ("Saved.xml");
          } },
        { "quick save", [&] {
              EXPECT_TRUE (patches().savePatchToFile (metadataNamed ("Saved"), user.getChildFile ("Saved.xml"), false));
              return user.getChildFile ("Saved.xml");
          } },
        { "rename", [&] {
              EXPECT_TRUE (patches().renamePatch (metadataNamed ("Renamed"), user.getFullPathName(), user.getChildFile ("Saved.xml").getFullPathName()));
              return user.getChildFile ("Renamed.xml");
          } },
        { "move to a collection", [&] {
              juce::ValueTree entry ("Patch", { { ids::path, user.getChildFile ("Renamed.xml").getFullPathName() }, { ids::name, "Renamed" },
                                                { ids::collection, odd } });
              EXPECT_TRUE (patches().movePatchToCollection (entry, user.getFullPathName()));
              return user.getChildFile ("Renamed.xml");
          } },
        { "favourite mark", [&] {
              const auto file = user.getChildFile ("Renamed.xml");
              auto tree = halvane::ptb::PatchFile::toTree (*library->loadTreeFromFile (file));
              tree.getChildWithName (ids::metadata).setProperty (ids::favourite, "1", nullptr);
              EXPECT_TRUE (library->saveTreeToFile (tree, file));
              return file;
          } },
        { "collection import", [&] {
              int imported = 0, invalid = 0, duplicates = 0, failed = 0;
              library->importPatches (nullptr, collectionFile, imported, invalid, duplicates, failed);
              EXPECT_EQ (imported, 1);
              return user.getChildFile ("Imported.xml");
          } },
    };

    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.save);
        const auto file = save.write();
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (IndependentXmlParser::checkFile (file), "");
    }

    // The host state is XML too.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto text = stateText (state);
    EXPECT_TRUE (text.contains ("Odd&#65533;&#65533;Name")) << text.substring (0, 400);
    EXPECT_EQ (IndependentXmlParser::check (text.toRawUTF8(), text.getNumBytesAsUTF8()), "");
}
} // namespace
} // namespace osmira::testing::hostile_xml
