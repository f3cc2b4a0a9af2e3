// Fuzzed image archives (bytes flipped, cut short, bytes inserted) never take the editor's resource
// loader down: every image either loads or is named as damaged, and every image whose bytes came
// through whole still loads. The suite runs 100 archives; OSMIRA_ARCHIVE_FUZZ_CASES=1000 runs more,
// and OSMIRA_ARCHIVE_FUZZ_SEED=<data.cpt5> fuzzes that archive instead of the small one built here.

#include "EditorTestFixture.h"
#include "PngTestImages.h"

#include <cstdlib>
#include <map>
#include <random>

using osmira::testing::Bytes;

namespace
{
// Builds a small archive of images with different sizes and formats, plus one text entry so that
// the loader's text path is fuzzed too.
Bytes builtSeedArchive()
{
    using namespace osmira::testing;
    halvane::hvl::CPTArchiveBuilder builder;
    const auto misc = builder.addDirectory ("misc");

    for (int i = 0; i < 4; ++i)
        builder.addFile ("misc/strip-" + std::to_string (i) + ".png", frameworkPng (40 + 9 * i, 24 + 5 * i, i % 2 == 0, i), misc);

    builder.addFile ("misc/grey.png", makePng (9, 7, 8, 0, 0, rowsOf (9, 7, 1, false, [] (int x, int y, int) { return std::uint8_t (x * y); })), misc);
    builder.addFile ("misc/interlaced.png",
                     makePng (13, 11, 8, 6, 1, rowsOf (13, 11, 4, true, [] (int x, int y, int s) { return std::uint8_t (x * 19 + y * 7 + s); })), misc);
    builder.addFile ("keyboard/config.xml", {'<', 'k', 'e', 'y', 'b', 'o', 'a', 'r', 'd', '/', '>'});
    return builder.build();
}

Bytes seedArchive()
{
    // A path that cannot be read falls through to the built archive.
    if (const auto* path = std::getenv ("OSMIRA_ARCHIVE_FUZZ_SEED"))
    {
        juce::MemoryBlock block;
        if (juce::File (path).loadFileAsData (block))
            return {static_cast<const std::uint8_t*> (block.getData()), static_cast<const std::uint8_t*> (block.getData()) + block.getSize()};
    }
    return builtSeedArchive();
}

int caseCount()
{
    const auto* text = std::getenv ("OSMIRA_ARCHIVE_FUZZ_CASES");
    // Text that is not a number reads as 0 and so runs a single case.
    return text != nullptr ? juce::jmax (1, std::atoi (text)) : 100;
}

// Seeded explicitly, so a run with the same standard library repeats the same mutations and a
// reported round can be reproduced.
class ArchiveMutator
{
public:
    explicit ArchiveMutator (std::uint32_t seed) : random (seed) {}

    /** One to four changes: mostly single flipped bits or bytes, some cuts and insertions. */
    Bytes mutate (Bytes bytes, size_t dataStart)
    {
        // Works on its own copy and stops early once a cut leaves too little after dataStart.
        // Bytes before dataStart are never changed.
        for (int i = pick (1, 4); i > 0 && bytes.size() > dataStart + 1; --i)
        {
            const auto at = size_t (pick (int (dataStart), int (bytes.size()) - 1));

            // Of ten equally likely values, one cuts, one inserts, one overwrites a byte and seven
            // flip a bit.
            switch (pick (0, 9))
            {
                case 0: bytes.resize (at); break;
                // Shifts everything behind it, so later entries no longer sit at their recorded
                // offsets.
                case 1: bytes.insert (bytes.begin() + std::ptrdiff_t (at), size_t (pick (1, 16)), std::uint8_t (pick (0, 255))); break;
                case 2: bytes[at] = std::uint8_t (pick (0, 255)); break;
                // Flips exactly one bit, so the byte is sure to change, whereas the overwrite
                // above can pick the value already there.
                default: bytes[at] ^= std::uint8_t (1 << pick (0, 7)); break;
            }
        }
        return bytes;
    }

private:
    // The distribution requires low <= high, which the max guarantees.
    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, std::max (low, high)) (random); }

    std::mt19937 random;
};

class ArchiveImageFuzz : public osmira::testing::EditorFixture
{
};
} // namespace

TEST_F (ArchiveImageFuzz, NoMutatedArchiveCrashesAndWholeImagesStillLoad)
{
    const auto seed = seedArchive();
    // Kept beside the real archive, because every round overwrites that one.
    const auto seedFile = getArchiveFile().getSiblingFile ("seed.cpt5");
    seedFile.replaceWithData (seed.data(), seed.size());

    // The original images, to know which of a mutated archive's entries came through whole.
    std::map<juce::String, juce::MemoryBlock> originals;
    std::map<juce::String, juce::Rectangle<int>> originalBounds;
    size_t dataStart = seed.size();
    {
        halvane::hvl::CPTFile archive (seedFile.getFullPathName());
        GuiResources resources (seedFile.getFullPathName());
        // The later comparisons need an intact seed, so a supplied archive with damaged images
        // stops here.
        ASSERT_TRUE (resources.getDamagedImages().isEmpty()) << resources.getDamagedImages().joinIntoString (", ");

        for (const auto& entry : archive.getEntries())
        {
            if (entry.isDirectory || ! entry.name.endsWith (".png"))
                continue;
            archive.readEntry (entry.name, originals[entry.name]);
            originalBounds[entry.name] = resources.loadImage (entry.name).getBounds();
            // Ends up as the lowest image offset, so most rounds leave the bytes before the first
            // image alone.
            dataStart = std::min<size_t> (dataStart, entry.offset);
        }
    }
    // Without images dataStart would still be the archive's size, and most rounds would change
    // nothing.
    ASSERT_FALSE (originals.empty());

    ArchiveMutator mutator (20261218);
    const auto cases = caseCount();
    int refused = 0, withDamage = 0, whole = 0, imagesLoaded = 0, imagesDamaged = 0;
    const auto path = getArchiveFile().getFullPathName();

    for (int round = 0; round < cases; ++round)
    {
        // Mostly the images' own bytes; one case in ten anywhere from the header on.
        const auto mutated = mutator.mutate (seed, round % 10 == 0 ? 4096 : dataStart);
        // Also resets the shared sources, so the loader below reads the new bytes rather than the
        // previous round's.
        writeArchiveBytes (mutated);

        GuiResources resources (path);
        if (resources.isArchiveMissing())
        {
            ++refused;
            continue;
        }

        // Opens the archive a second time, independently of the loader, to list the entries as the
        // mutation left them and to read their raw bytes.
        halvane::hvl::CPTFile archive (path);
        for (const auto& entry : archive.getEntries())
        {
            if (entry.isDirectory)
                continue;
            if (! entry.name.endsWith (".png"))
            {
                // The result does not matter; the call only has to survive damaged text.
                resources.loadText (entry.name);
                continue;
            }

            const auto image = resources.loadImage (entry.name);
            image.isValid() ? ++imagesLoaded : ++imagesDamaged;

            juce::MemoryBlock bytes;
            const auto original = originals.find (entry.name);
            // Only an entry that reads back byte for byte equal has to load. A mutated name finds
            // no original and is skipped here; the size is compared, not the pixels.
            if (archive.readEntry (entry.name, bytes) && original != originals.end() && bytes == original->second)
                ASSERT_EQ (image.getBounds(), originalBounds[entry.name]) << "round " << round << ": " << entry.name << " came through whole";
        }

        // Every image either loaded or is named as damaged, never both.
        const auto& damaged = resources.getDamagedImages();
        // A second pass, after every image has been requested once, so the damaged list is
        // complete. Comparing the two flags for inequality demands exactly one of them.
        for (const auto& entry : archive.getEntries())
            if (! entry.isDirectory && entry.name.endsWith (".png") && archive.exists (entry.name))
                ASSERT_NE (resources.loadImage (entry.name).isValid(), damaged.contains (entry.name)) << "round " << round << ": " << entry.name;

        damaged.isEmpty() ? ++whole : ++withDamage;
        // Keeps images from earlier rounds from piling up in the framework's cache over long runs.
        juce::ImageCache::releaseUnusedImages();
    }

    std::cout << cases << " fuzzed archives: " << refused << " refused as a whole, " << withDamage << " opened with damaged images named, "
              << whole << " opened whole; " << imagesLoaded << " images loaded, " << imagesDamaged << " left out, no crash\n";
    // Shows that the mutations reach the images: of 100 archives, at least 51 must open with
    // damage, not be refused or come through whole.
    EXPECT_GT (withDamage, cases / 2);
}
