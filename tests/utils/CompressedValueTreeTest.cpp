/*
 * Saves value trees to compressed files, loads them back, and feeds the reader damaged or hostile
 * data. A sample tree with many property types goes through two layers: JUCE's binary tree format
 * and the zlib stream around it. Some tests call readValueTreeSafely on the plain binary, others
 * go through the file functions, which add decompression and file handling. Helpers build each
 * layer separately, so a test can damage one and leave the other whole. Failed loads are expected
 * to give an invalid tree.
 */
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Covers int, bool, double, non-ASCII text, a 64-bit integer, a nested array and binary data, plus
// children with repeated types, so that a round trip exercises the different value encodings.
juce::ValueTree makeSampleTree()
{
    juce::ValueTree root ("props");
    juce::ValueTree settings ("userSettings");
    settings.setProperty ("ptbFontSize", 3, nullptr);
    settings.setProperty ("extendedMode", false, nullptr);
    settings.setProperty ("scaleFactor", 0.75, nullptr);
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e would be read as part of \x9f.
    settings.setProperty ("name", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e"), nullptr);
    // The cast comes before the shift because 1 << 40 does not fit a 32-bit int. The value also
    // needs more than 32 bits in the file.
    settings.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    settings.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.5 } }, nullptr);
    // The explicit length of 3 matters, since the block holds a zero byte in the middle.
    settings.setProperty ("blob", juce::MemoryBlock ("\x01\x00\x02", 3), nullptr);
    root.appendChild (settings, nullptr);

    juce::ValueTree map ("MIDICC");
    for (int cc = 0; cc < 5; ++cc)
        map.appendChild (juce::ValueTree ("MAPPING", { { "id", "Osc1Freq" }, { "cc", cc } }), nullptr);
    root.appendChild (map, nullptr);
    return root;
}

juce::MemoryBlock toBinary (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock compress (const void* data, size_t size)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope destroys the compressor before the block is taken. Its destructor
        // flushes the remaining data, and without that the stream would be cut short.
        juce::GZIPCompressorOutputStream zlib (out);
        zlib.write (data, size);
    }
    return out.getMemoryBlock();
}

class CompressedValueTreeTest : public ::testing::Test
{
protected:
    osmira::testing::ScopedTestHome home;
    // The Data folder does not exist at the start. Saving has to create it, while tests that write
    // the file directly create it themselves.
    juce::File file = home.getFolder().getChildFile ("Data/props.halvane");
};
} // namespace

TEST_F (CompressedValueTreeTest, RoundTripsATreeAndCreatesMissingFolders)
{
    const auto tree = makeSampleTree();

    ASSERT_TRUE (halvane::saveCompressedValueTree (tree, file).wasOk());
    ASSERT_TRUE (file.existsAsFile());

    const auto loaded = halvane::loadCompressedValueTree (file);
    EXPECT_TRUE (loaded.isEquivalentTo (tree)) << loaded.toXmlString();
}

TEST_F (CompressedValueTreeTest, FileIsAZlibStreamOfTheFrameworkBinaryFormat)
{
    const auto tree = makeSampleTree();
    ASSERT_TRUE (halvane::saveCompressedValueTree (tree, file).wasOk());

    juce::FileInputStream in (file);
    ASSERT_TRUE (in.openedOk());
    // Reads the file with JUCE's own classes, so a matching error in the save and load functions
    // cannot hide a change of format. The false leaves ownership of the stream with this test.
    juce::GZIPDecompressorInputStream zlib (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    EXPECT_TRUE (juce::ValueTree::readFromStream (zlib).isEquivalentTo (tree));
}

TEST_F (CompressedValueTreeTest, SafeReaderAgreesWithTheFrameworkReaderOnValidData)
{
    const auto tree = makeSampleTree();
    const auto binary = toBinary (tree);

    EXPECT_TRUE (halvane::readValueTreeSafely (binary.getData(), binary.getSize()).isEquivalentTo (tree));
    EXPECT_TRUE (juce::ValueTree::readFromData (binary.getData(), binary.getSize()).isEquivalentTo (tree));
}

TEST_F (CompressedValueTreeTest, ReplacesAnExistingFileAndLeavesNoTemporaryFiles)
{
    ASSERT_TRUE (halvane::saveCompressedValueTree (juce::ValueTree ("first"), file).wasOk());
    ASSERT_TRUE (halvane::saveCompressedValueTree (makeSampleTree(), file).wasOk());

    EXPECT_TRUE (halvane::loadCompressedValueTree (file).isEquivalentTo (makeSampleTree()));
    // Folders are counted as well as files, so the one entry allowed is props.halvane itself and
    // any leftover temporary would make it two.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (CompressedValueTreeTest, MissingEmptyOrFolderPathsGiveAnInvalidTree)
{
    EXPECT_FALSE (halvane::loadCompressedValueTree (juce::File()).isValid());
    EXPECT_FALSE (halvane::loadCompressedValueTree (file).isValid());
    EXPECT_FALSE (halvane::loadCompressedValueTree (home.getFolder()).isValid());

    // Until here the path did not exist. Now it is a file of zero bytes, which holds no zlib
    // stream.
    ASSERT_TRUE (file.create().wasOk());
    EXPECT_FALSE (halvane::loadCompressedValueTree (file).isValid());
}

TEST_F (CompressedValueTreeTest, SavingOntoAFolderOrEmptyPathFailsAndKeepsTheFolder)
{
    // Puts a folder at the very path the save wants to replace.
    ASSERT_TRUE (file.createDirectory().wasOk());
    EXPECT_TRUE (halvane::saveCompressedValueTree (makeSampleTree(), file).failed());
    EXPECT_TRUE (file.isDirectory());
    EXPECT_TRUE (halvane::saveCompressedValueTree (makeSampleTree(), juce::File()).failed());
}

TEST_F (CompressedValueTreeTest, AFailedWriteLeavesTheOldFileIntact)
{
    ASSERT_TRUE (halvane::saveCompressedValueTree (makeSampleTree(), file).wasOk());
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE (folder.setReadOnly (true));

    const auto result = halvane::saveCompressedValueTree (juce::ValueTree ("other"), file);
    // Made writable again before the skip and the check, so that either way out leaves a folder
    // that can be changed.
    folder.setReadOnly (false);

    // A save that worked means the read-only flag was not enforced, as for root, and there is no
    // failed write to examine.
    if (result.wasOk())
        GTEST_SKIP() << "running with permissions that ignore read-only folders";

    EXPECT_TRUE (halvane::loadCompressedValueTree (file).isEquivalentTo (makeSampleTree()));
}

TEST_F (CompressedValueTreeTest, RefusesHugeCountsDeepNestingAndDecompressionBombs)
{
    // A child count of two billion in a few bytes.
    juce::MemoryOutputStream hugeCount;
    hugeCount.writeString ("props");
    hugeCount.writeCompressedInt (0);
    // A tree is stored as its type name, a property count, the properties, a child count and the
    // children. This one promises 2147483647 children and ends, so a reader that reserved space by
    // the count alone would ask for a huge block.
    hugeCount.writeCompressedInt (std::numeric_limits<int>::max());
    EXPECT_FALSE (halvane::readValueTreeSafely (hugeCount.getData(), hugeCount.getDataSize()).isValid());

    // An array with a huge element count.
    juce::MemoryOutputStream hugeArray;
    hugeArray.writeString ("props");
    hugeArray.writeCompressedInt (1);
    hugeArray.writeString ("list");
    // The value's size in bytes: one for the type marker and five for the count, which is written
    // as a length byte and four data bytes. The size is therefore honest and only the element
    // count lies.
    hugeArray.writeCompressedInt (6);
    hugeArray.writeByte (7);
    hugeArray.writeCompressedInt (std::numeric_limits<int>::max());
    hugeArray.writeCompressedInt (0);
    EXPECT_FALSE (halvane::readValueTreeSafely (hugeArray.getData(), hugeArray.getDataSize()).isValid());

    // Nesting far deeper than any real file.
    juce::MemoryOutputStream deep;
    // Each level is a node without properties that announces one child, in five bytes: two for the
    // name, one for the 0 and two for the 1. About 500 KB thus describes 100000 levels, and a
    // reader that recursed without a limit could exhaust the stack.
    for (int level = 0; level < 100000; ++level)
    {
        deep.writeString ("n");
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (1);
    }
    EXPECT_FALSE (halvane::readValueTreeSafely (deep.getData(), deep.getDataSize()).isValid());

    // A small file that decompresses beyond the size cap.
    juce::MemoryBlock zeros (halvane::maxValueTreeFileSize + 1024, true);
    const auto bomb = compress (zeros.getData(), zeros.getSize());
    // Zeros compress so well that the file stays under 1 MiB. Its real size shows only while it is
    // being decompressed.
    ASSERT_LT (bomb.getSize(), (size_t) 1 << 20);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (bomb.getData(), bomb.getSize()));
    EXPECT_FALSE (halvane::loadCompressedValueTree (file).isValid());
}

TEST_F (CompressedValueTreeTest, TighterLimitsRefuseWhatTheyExclude)
{
    // A root with two children, one of them holding a grandchild; three properties on the root.
    juce::ValueTree root ("root", { { "a", 1 }, { "b", 2 }, { "c", 3 } });
    juce::ValueTree child ("child");
    child.appendChild (juce::ValueTree ("grandchild"), nullptr);
    root.appendChild (child, nullptr);
    root.appendChild (juce::ValueTree ("child"), nullptr);
    const auto binary = toBinary (root);

    // The root counts as depth 1, its children as 2 and the grandchild as 3. The first case sets
    // every limit to exactly what the tree needs, and each later one lowers a single limit by one,
    // so a refusal points at that limit.
    auto limitsWith = [] (size_t bytes, int depth, int children, int properties)
    {
        halvane::ValueTreeReadLimits limits;
        limits.maxBytes = bytes;
        limits.maxDepth = depth;
        limits.maxChildren = children;
        limits.maxProperties = properties;
        return limits;
    };

    const struct
    {
        halvane::ValueTreeReadLimits limits;
        bool accepted;
    } cases[] = {
        { limitsWith (binary.getSize(), 3, 2, 3), true },      // exactly enough
        { limitsWith (binary.getSize() - 1, 3, 2, 3), false }, // one byte too many
        { limitsWith (binary.getSize(), 2, 2, 3), false },     // the grandchild is too deep
        { limitsWith (binary.getSize(), 3, 1, 3), false },     // two children
        { limitsWith (binary.getSize(), 3, 2, 2), false },     // three properties
    };

    for (const auto& c : cases)
        EXPECT_EQ (halvane::readValueTreeSafely (binary.getData(), binary.getSize(), c.limits).isValid(), c.accepted)
            << c.limits.maxBytes << " " << c.limits.maxDepth << " " << c.limits.maxChildren << " " << c.limits.maxProperties;

    ASSERT_TRUE (halvane::saveCompressedValueTree (root, file).wasOk());
    // binary.getSize() is the uncompressed size, so the byte limit for files applies to what comes
    // out of the zlib stream.
    EXPECT_TRUE (halvane::loadCompressedValueTree (file, limitsWith (binary.getSize(), 3, 2, 3)).isValid());
    EXPECT_FALSE (halvane::loadCompressedValueTree (file, limitsWith (binary.getSize() - 1, 3, 2, 3)).isValid());
}

// Mutated and truncated versions of a real file must never crash; whatever comes back is a tree
// whose every count was backed by data.
TEST_F (CompressedValueTreeTest, SurvivesMutatedInput)
{
    const auto binary = toBinary (makeSampleTree());
    // A fixed seed gives the same mutations on each run, so a failing round can be reproduced.
    std::mt19937 random (1234);

    for (int round = 0; round < 3000; ++round)
    {
        // Each round starts from a fresh copy, so damage does not pile up.
        juce::MemoryBlock mutated (binary);
        const auto numFlips = 1 + random() % 8;

        for (unsigned flip = 0; flip < numFlips; ++flip)
            mutated[(int) (random() % mutated.getSize())] = (char) (random() & 0xff);

        // The remainder is always below the current size, so this shortens the data every time,
        // possibly to nothing.
        if (round % 3 == 0)
            mutated.setSize (random() % mutated.getSize());

        const auto tree = halvane::readValueTreeSafely (mutated.getData(), mutated.getSize());
        if (tree.isValid())
        {
            // Every child takes at least one byte, so a tree with more children than input bytes
            // would have been built from a count without data.
            EXPECT_LE (tree.getNumChildren(), (int) mutated.getSize());
        }

        // Through the file path as well, with the compressed bytes mutated.
        if (round % 10 == 0)
        {
            auto compressed = compress (binary.getData(), binary.getSize());
            compressed[(int) (random() % compressed.getSize())] = (char) (random() & 0xff);
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithData (compressed.getData(), compressed.getSize()));
            // The result is ignored on purpose. Either outcome is allowed, and the test only needs
            // the call to return.
            halvane::loadCompressedValueTree (file);
        }
    }
}

TEST_F (CompressedValueTreeTest, RandomBytesGiveAnInvalidTreeOrAValidOne)
{
    std::mt19937 random (99);

    for (int round = 0; round < 2000; ++round)
    {
        // Sizes run from 0 to 199 bytes, so empty input occurs too.
        juce::MemoryBlock data (random() % 200);
        for (size_t i = 0; i < data.getSize(); ++i)
            data[(int) i] = (char) (random() & 0xff);

        const auto tree = halvane::readValueTreeSafely (data.getData(), data.getSize());
        if (tree.isValid())
        {
            // Validity is left open, but a tree reported as valid must at least have a type name.
            EXPECT_FALSE (tree.getType().toString().isEmpty());
        }
    }
}
