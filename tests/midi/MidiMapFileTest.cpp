/*
 * Checks how MIDI map files are read, written, listed, copied and named. To test refusals, a tree
 * from makeMapTree or built by hand goes through serialise and compress to writeBytes, so a test
 * can spoil the data at one stage and then expect MidiMapFile::read to return an invalid tree. The
 * fixture supplies a map folder under a scoped test home to the tests that write to disk. Fixed
 * tables cover known bad input, a seeded random loop covers mutated bytes, and the last test
 * covers special files, for which the reader must also return in time.
 */
#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "HostileFiles.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using halvane::MidiMapFile;

// Takes both values as var so that a test can store a value of the wrong type: ("Pan", "7") keeps
// a text and ("Pan", 7.5) a double, which an int parameter could not carry.
juce::ValueTree makeMapping (const juce::var& id, const juce::var& cc)
{
    juce::ValueTree mapping ("MAPPING");
    mapping.setProperty ("id", id, nullptr);
    mapping.setProperty ("cc", cc, nullptr);
    return mapping;
}

/** A map as this system writes it: "instrument", "learn", "param", "name", then the mappings. */
juce::ValueTree makeMapTree (std::initializer_list<std::pair<const char*, int>> mappings, const juce::String& instrument = "Osmira")
{
    juce::ValueTree map ("MIDICC");
    map.setProperty ("instrument", instrument, nullptr);
    map.setProperty ("learn", false, nullptr);
    map.setProperty ("param", "MasterVolume", nullptr);
    map.setProperty ("name", "Keys", nullptr);
    // An empty list gives a map without mappings. Tests start from that to append children which
    // the pairs of this signature cannot express, such as a controller stored as text.
    for (const auto& [id, cc] : mappings)
        map.appendChild (makeMapping (id, cc), nullptr);
    return map;
}

// Gives the uncompressed binary form. It records the type of a property along with its value, so
// the reader can still tell the int 7, the double 7.0 and the text "7" apart.
juce::MemoryBlock serialise (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock compress (const juce::MemoryBlock& raw)
{
    juce::MemoryOutputStream out;
    {
        // The compressor finishes its stream in its destructor, so it has to go out of scope
        // before the bytes are taken from out. Without the inner block the end of the data would
        // be missing.
        juce::GZIPCompressorOutputStream zlib (out);
        zlib.write (raw.getData(), raw.getSize());
    }
    return out.getMemoryBlock();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed write
// therefore ends this helper and marks the test as failed, but the caller carries on.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

void writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    writeBytes (file, compress (serialise (tree)));
}

// Googletest builds a new fixture for each test, so files written by one test are not seen through
// the folder of another object.
struct MidiMapFileTest : ::testing::Test
{
    // Must stay above folder: members are initialised in the order of declaration, and folder
    // takes its path from home.
    osmira::testing::ScopedTestHome home;
    juce::File folder { home.getFolder().getChildFile ("CC") };

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
};
} // namespace

TEST_F (MidiMapFileTest, AMapWrittenByThisSystemReadsBackWithItsMappings)
{
    const auto file = folder.getChildFile ("Keys.hvcc");
    // The mappings include 0 and 127, the two ends of the controller range, so an off-by-one in
    // the range check would show up here.
    const auto map = makeMapTree ({ { "FilterCutoff", 74 }, { "MasterVolume", 7 }, { "Pan", 0 }, { "Reso", 127 } });
    ASSERT_TRUE (MidiMapFile::write (map, file).wasOk());

    const auto read = MidiMapFile::read (file, "Osmira");
    ASSERT_TRUE (read.isValid());
    // The comparison covers the tree type, the properties and the children in their order, so the
    // instrument and the other map properties must survive as well as the mappings.
    EXPECT_TRUE (read.isEquivalentTo (map));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";
}

TEST_F (MidiMapFileTest, TheExtensionIsAcceptedInAnyLetterCaseAndRequired)
{
    for (const auto* name : { "Live.HVCC", "mixed.HvCc", "plain.hvcc" })
    {
        writeTree (folder.getChildFile (name), makeMapTree ({ { "Pan", 10 } }));
        EXPECT_TRUE (MidiMapFile::read (folder.getChildFile (name), "Osmira").isValid()) << name;
    }

    // The content is the same as that accepted above, so the name is what causes the refusal. In
    // "map.hvcc.bak" the extension is .bak, and "hvcc" has no dot and therefore no extension.
    for (const auto* name : { "map.xml", "map.hvcc.bak", "hvcc" })
    {
        writeTree (folder.getChildFile (name), makeMapTree ({ { "Pan", 10 } }));
        EXPECT_FALSE (MidiMapFile::read (folder.getChildFile (name), "Osmira").isValid()) << name;
    }

    EXPECT_FALSE (MidiMapFile::read (folder.getChildFile ("missing.hvcc"), "Osmira").isValid());
    EXPECT_FALSE (MidiMapFile::read (juce::File(), "Osmira").isValid());
}

TEST_F (MidiMapFileTest, MapsOfAnotherInstrumentAndMalformedMapsAreRefused)
{
    // ValueTree is a handle to shared data, so appending to the by-value parameter changes the
    // caller's tree too. The cases below stay independent because each call passes a newly made
    // map.
    auto withChild = [] (juce::ValueTree map, juce::ValueTree child)
    {
        map.appendChild (child, nullptr);
        return map;
    };
    auto mappingWithChild = makeMapping ("Pan", 3);
    mappingWithChild.appendChild (juce::ValueTree ("MAPPING"), nullptr);
    juce::ValueTree noInstrument ("MIDICC");
    // Has the right instrument and a valid mapping, which leaves the tree type as the reason to
    // refuse it.
    juce::ValueTree wrongType ("LAYOUT");
    wrongType.setProperty ("instrument", "Osmira", nullptr);
    wrongType.appendChild (makeMapping ("Pan", 3), nullptr);

    const struct
    {
        const char* what;
        juce::ValueTree tree;
    } cases[] = {
        { "instrument in another letter case", makeMapTree ({ { "Pan", 3 } }, "osmira") },
        { "another instrument", makeMapTree ({ { "Pan", 3 } }, "Other") },
        { "no instrument", noInstrument },
        { "another tree type", wrongType },
        { "controller above 127", makeMapTree ({ { "Pan", 128 } }) },
        { "negative controller", makeMapTree ({ { "Pan", -1 } }) },
        { "controller as text", withChild (makeMapTree ({}), makeMapping ("Pan", "7")) },
        { "controller with a fraction", withChild (makeMapTree ({}), makeMapping ("Pan", 7.5)) },
        { "no controller", withChild (makeMapTree ({}), makeMapping ("Pan", juce::var())) },
        { "empty id", withChild (makeMapTree ({}), makeMapping ("", 7)) },
        { "id as a number", withChild (makeMapTree ({}), makeMapping (12, 7)) },
        { "child of another type", withChild (makeMapTree ({}), juce::ValueTree ("SOMETHING")) },
        { "nested mapping", withChild (makeMapTree ({}), mappingWithChild) },
    };

    // One file is overwritten for each case, so the name and folder stay the same and a result
    // depends on the content alone.
    const auto file = folder.getChildFile ("Bad.hvcc");
    for (const auto& c : cases)
    {
        writeTree (file, c.tree);
        EXPECT_FALSE (MidiMapFile::read (file, "Osmira").isValid()) << c.what;
    }

    // The counterpart to the 7.5 case: a double is accepted when it has no fraction, so the reader
    // may not simply insist on an int.
    writeTree (file, withChild (makeMapTree ({}), makeMapping ("Pan", 7.0)));
    EXPECT_TRUE (MidiMapFile::read (file, "Osmira").isValid()) << "a whole number stored as a double is a controller";
}

TEST_F (MidiMapFileTest, CorruptAndOversizedFilesAreRefused)
{
    const auto valid = compress (serialise (makeMapTree ({ { "Pan", 3 }, { "FilterCutoff", 74 } })));
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    // 37 is odd, so over 256 bytes the formula yields each byte value once, starting 11, 48, 85.
    // The content is the same in each run.
    juce::MemoryBlock garbage (256);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 37 + 11);

    // Tiny on disk, megabytes once decompressed.
    auto bomb = makeMapTree ({ { "Pan", 3 } });
    bomb.setProperty ("padding", juce::String::repeatedString ("x", 4 * 1024 * 1024), nullptr);

    juce::ValueTree tooMany ("MIDICC");
    tooMany.setProperty ("instrument", "Osmira", nullptr);
    // The loop runs up to and including maxMappings, which gives one mapping too many. The ids P0,
    // P1 and so on are distinct, and i % 128 keeps the controllers in range (i = 130 gives 2), so
    // the count is what breaks the limit.
    for (int i = 0; i <= MidiMapFile::maxMappings; ++i)
        tooMany.appendChild (makeMapping ("P" + juce::String (i), i % 128), nullptr);

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty file", {} },
        { "not compressed", serialise (makeMapTree ({ { "Pan", 3 } })) },
        { "truncated stream", truncated },
        { "garbage", garbage },
        { "compressed garbage", compress (garbage) },
        { "decompresses past the size limit", compress (serialise (bomb)) },
        { "more mappings than any instrument has parameters", compress (serialise (tooMany)) },
    };

    const auto file = folder.getChildFile ("Corrupt.hvcc");
    for (const auto& c : cases)
    {
        writeBytes (file, c.bytes);
        EXPECT_FALSE (MidiMapFile::read (file, "Osmira").isValid()) << c.what;
    }
}

// The list holds files directly in the folder whose extension matches in any letter case. A folder
// named like a map is left out and not searched, so neither sub.hvcc nor the deep.hvcc in it may
// appear.
TEST_F (MidiMapFileTest, MapFilesAreListedByPathWithoutRegardToLetterCase)
{
    for (const auto* name : { "b.hvcc", "Live.HVCC", "A.hvcc", "c.hvcc", "notes.txt", "c.hvcc.tmp" })
        writeTree (folder.getChildFile (name), makeMapTree ({}));
    ASSERT_TRUE (folder.getChildFile ("sub.hvcc").createDirectory().wasOk());
    writeTree (folder.getChildFile ("sub.hvcc").getChildFile ("deep.hvcc"), makeMapTree ({}));

    juce::StringArray names;
    for (const auto& file : MidiMapFile::findMapFiles (folder))
        names.add (file.getFileName());

    // A comparison by character code would put "Live.HVCC" before "b.hvcc", since capitals sort
    // before small letters. Ignoring case puts it last.
    EXPECT_EQ (names, juce::StringArray ({ "A.hvcc", "b.hvcc", "c.hvcc", "Live.HVCC" }));
    EXPECT_TRUE (MidiMapFile::findMapFiles (folder.getChildFile ("missing")).isEmpty());
}

TEST_F (MidiMapFileTest, AFreeNameNumbersTheStemInBrackets)
{
    // Only the file name of the wanted path counts: its folder need not exist, and the free name
    // is sought in the folder passed first. Numbering starts at 2, so with "Set.hvcc" and "Set
    // (2).hvcc" taken the next is "Set (3).hvcc".
    const auto wanted = juce::File ("/elsewhere/Set.hvcc");
    EXPECT_EQ (MidiMapFile::findFreeName (folder, wanted).getFileName(), "Set.hvcc");
    writeTree (folder.getChildFile ("Set.hvcc"), makeMapTree ({}));
    writeTree (folder.getChildFile ("Set (2).hvcc"), makeMapTree ({}));
    EXPECT_EQ (MidiMapFile::findFreeName (folder, wanted).getFileName(), "Set (3).hvcc");
}

// An extension already there keeps its spelling, as in "Live.HVCC". Another dot in the name does
// not count as one, so "My.Keys" gets the extension appended instead of losing ".Keys". The paths
// are only built here; the test writes no files.
TEST (MidiMapFileNames, TheExtensionIsAddedOnlyWhenMissing)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const struct
    {
        const char* given;
        const char* expected;
    } cases[] = { { "My Keys", "My Keys.hvcc" }, { "Live.HVCC", "Live.HVCC" }, { "My.Keys", "My.Keys.hvcc" }, { "a.hvcc", "a.hvcc" } };

    for (const auto& c : cases)
        EXPECT_EQ (MidiMapFile::withMapExtension (folder.getChildFile (c.given)).getFileName(), juce::String (c.expected)) << c.given;
}

TEST (MidiMapFileFolder, TheMapFolderIsCCInTheFactoryData)
{
    const halvane::SpecialFolders folders ("Maker", "Product");
    EXPECT_EQ (halvane::getMidiMapFolder (folders), folders.getFactoryFolder().getChildFile ("CC"));
}

/** Mutated map files, both in the compressed bytes and in the tree inside, never crash the reader,
    and whatever it accepts is a valid map. */
TEST_F (MidiMapFileTest, MutatedMapFilesNeverCrashTheReader)
{
    const auto original = makeMapTree ({ { "FilterCutoff", 74 }, { "MasterVolume", 7 }, { "Pan", 10 }, { "LfoAmount", 1 } });
    const auto raw = serialise (original);
    const auto compressed = compress (raw);
    const auto file = folder.getChildFile ("Fuzz.hvcc");
    // The fixed seed makes the sequence of mutations repeatable, so a failure can be reproduced by
    // running the test again.
    juce::Random random (20261217);

    // Applies one to four edits to a copy, so mutations do not pile up from one round to the next.
    // An edit overwrites a byte, flips one bit, cuts the tail, inserts a byte or sets a byte to
    // 0x7f or 0xff.
    auto mutate = [&random] (const juce::MemoryBlock& source)
    {
        auto bytes = source;
        const auto edits = 1 + random.nextInt (4);
        // The size is checked before each edit because a cut at position 0 empties the block, and
        // nextInt needs a range above zero.
        for (int e = 0; e < edits && bytes.getSize() > 0; ++e)
        {
            const auto at = (size_t) random.nextInt ((int) bytes.getSize());
            switch (random.nextInt (5))
            {
                case 0: bytes[at] = (char) random.nextInt (256); break;
                case 1: bytes[at] = (char) (bytes[at] ^ (1 << random.nextInt (8))); break;
                case 2: bytes.setSize (at); break;
                case 3: { const char b = (char) random.nextInt (256); bytes.insert (&b, 1, at); break; }
                default: bytes[at] = (char) (random.nextBool() ? 0x7f : 0xff); break; // large counts
            }
        }
        return bytes;
    };

    // Counted so that the loop cannot pass without testing anything: a reader that refused
    // everything would leave 0, and one that accepted everything would reach 3000.
    int accepted = 0;
    for (int i = 0; i < 3000; ++i)
    {
        // Two thirds mutate the tree inside a well-formed stream, the rest the stream itself.
        writeBytes (file, i % 3 != 0 ? compress (mutate (raw)) : mutate (compressed));
        const auto map = MidiMapFile::read (file, "Osmira");
        if (map.isValid())
        {
            ++accepted;
            EXPECT_TRUE (MidiMapFile::isValidMap (map, "Osmira"));
        }
    }

    EXPECT_GT (accepted, 0) << "some mutations (inside a text, say) leave a valid map";
    EXPECT_LT (accepted, 3000);
}

namespace
{
namespace hostile = osmira::testing::hostile;
}

// Odd files named like maps in the map folder: the scan and the reader return at once, refuse them
// and leave every file as it was; the good map beside them is still read.
TEST_F (MidiMapFileTest, SpecialFilesNamedLikeMapsAreRefusedAtOnce)
{
    const auto good = folder.getChildFile ("Good.hvcc");
    writeTree (good, makeMap ({ { "MasterVolume", 7 } }));

    // The file name comes from the description of the kind. A slash in it is replaced, or it would
    // be read as a path into a subfolder. The copy check below builds the same name again to find
    // the file.
    for (const auto kind : hostile::allSpecials)
        ASSERT_TRUE (hostile::make (kind, folder.getChildFile (juce::String (hostile::describe (kind)).replaceCharacter ('/', '_') + ".hvcc")))
            << hostile::describe (kind);

    {
        // Writes three times maxFileSize, well past the limit. The block closes the stream, so the
        // data is on disk before the fingerprint is taken.
        juce::FileOutputStream huge (folder.getChildFile ("huge.hvcc"));
        for (int i = 0; i < 3; ++i)
            huge.writeRepeatedByte (0x78, MidiMapFile::maxFileSize);
    }

    const auto before = hostile::fingerprint (folder);
    auto readable = std::make_shared<int> (0);

    // The lambda owns a copy of the folder path and a share of the counter rather than references
    // to the test's locals, so both live as long as the lambda does.
    ASSERT_TRUE (hostile::finishesWithin ([folder = folder, readable] {
        for (const auto& file : MidiMapFile::findMapFiles (folder))
            *readable += MidiMapFile::read (file, "Osmira").isValid() ? 1 : 0;
    })) << "a map read hung";

    EXPECT_EQ (*readable, 1);
    EXPECT_EQ (hostile::fingerprint (folder), before);

    // Copying one as an import would is refused the same way.
    for (const auto kind : { hostile::Special::fifo, hostile::Special::linkToZero, hostile::Special::folder })
    {
        const auto source = folder.getChildFile (juce::String (hostile::describe (kind)).replaceCharacter ('/', '_') + ".hvcc");
        // Starts as true, so the false expected below can only come from the result of copy.
        auto copied = std::make_shared<bool> (true);
        const auto target = home.getFolder().getChildFile ("copy.hvcc");
        ASSERT_TRUE (hostile::finishesWithin ([source, target, copied] { *copied = MidiMapFile::copy (source, target); }));
        EXPECT_FALSE (*copied) << hostile::describe (kind);
        EXPECT_FALSE (target.exists());
    }
}
