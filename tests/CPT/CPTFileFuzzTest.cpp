// Hostile-input test of the archive reader: mutated archives must give an exception or a
// readable archive, never a crash, a huge allocation or an endless loop.

#include "ArchiveTestHelpers.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"
#include "HV_Shared_Lib/CPT/hvlCPTFileInput.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>

using halvane::hvl::CPTArchiveBuilder;
using halvane::hvl::CPTFile;
using namespace osmira::testing;

namespace
{
// The largest single operator-new request made while tracking is on. The fuzzed files are a
// few kilobytes, so anything near a megabyte means a length from the file was trusted.
std::atomic<bool> trackingAllocations { false };
std::atomic<size_t> largestAllocation { 0 };

void noteAllocation (size_t size)
{
    if (trackingAllocations.load (std::memory_order_relaxed))
    {
        auto largest = largestAllocation.load (std::memory_order_relaxed);

        while (size > largest && ! largestAllocation.compare_exchange_weak (largest, size))
        {
        }
    }
}
} // namespace

// Not inlined, so the compiler never pairs a caller's new with the free() inside delete and
// warns about a mismatch that the replacement itself rules out.
[[gnu::noinline]] void* operator new (size_t size)
{
    noteAllocation (size);

    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

[[gnu::noinline]] void* operator new[] (size_t size) { return operator new (size); }
[[gnu::noinline]] void operator delete (void* memory) noexcept { std::free (memory); }
[[gnu::noinline]] void operator delete[] (void* memory) noexcept { std::free (memory); }
[[gnu::noinline]] void operator delete (void* memory, size_t) noexcept { std::free (memory); }
[[gnu::noinline]] void operator delete[] (void* memory, size_t) noexcept { std::free (memory); }

namespace
{
std::vector<std::uint8_t> seedArchive()
{
    CPTArchiveBuilder builder;
    builder.setInformation ("fuzz seed");
    const auto images = builder.addDirectory ("images");
    std::vector<std::uint8_t> large (5000);

    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t> (i * 13);

    builder.addFile ("images/large.png", large, images);
    builder.addFile ("images/small.png", bytesOf ("small"), images);
    const auto keyboard = builder.addDirectory ("keyboard");
    builder.addFile ("keyboard/config.xml", bytesOf ("<keyboard>\n  <key/>\n</keyboard>\n"), keyboard);
    builder.addFile ("empty", {});
    return builder.build();
}

class Mutator
{
public:
    explicit Mutator (std::uint32_t seed) : random (seed) {}

    std::vector<std::uint8_t> mutate (std::vector<std::uint8_t> bytes)
    {
        const auto count = pick (1, 6);

        for (int i = 0; i < count && ! bytes.empty(); ++i)
        {
            switch (pick (0, 4))
            {
                case 0: // a random byte anywhere
                    bytes[size_t (pick (0, int (bytes.size()) - 1))] = static_cast<std::uint8_t> (pick (0, 255));
                    break;
                case 1: // a random byte in the header or index
                    bytes[headerPosition (bytes, 1)] = static_cast<std::uint8_t> (pick (0, 255));
                    break;
                case 2: // a suspicious 32-bit value over a header or index field
                {
                    if (bytes.size() < 4)
                        break;

                    const std::uint32_t values[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 4096, std::uint32_t (bytes.size()),
                                                     std::uint32_t (bytes.size()) + 1, 0xfffff000 };
                    putUInt32 (bytes, headerPosition (bytes, 4), values[pick (0, int (std::size (values)) - 1)]);
                    break;
                }
                case 3: // cut the file
                    bytes.resize (size_t (pick (0, int (bytes.size()) - 1)));
                    break;
                default: // garbage appended
                    bytes.resize (bytes.size() + size_t (pick (1, 5000)), static_cast<std::uint8_t> (pick (0, 255)));
                    break;
            }
        }

        return bytes;
    }

private:
    /** A position from the magic on, through the header and the first entries (anywhere in a short file). */
    size_t headerPosition (const std::vector<std::uint8_t>& bytes, int width)
    {
        const auto last = int (bytes.size()) - width;
        return size_t (pick (std::min (4096, last), std::min (last, 4096 + 300)));
    }

    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, std::max (low, high)) (random); }

    std::mt19937 random;
};

/** Uses every operation on every entry of an archive that opened. */
void exercise (CPTFile& archive, bool extract)
{
    for (const auto& entry : archive.getEntries())
    {
        archive.exists (entry.name);
        archive.isDirectory (entry.name);
        std::vector<juce::String> names;
        archive.listDirectory (entry.name, names);
        ASSERT_LE (names.size(), archive.getEntries().size());

        juce::MemoryBlock contents;
        archive.readEntry (entry.name, contents);

        std::unique_ptr<halvane::hvl::Input> input (archive.openFile (entry.name));
        const auto& entries = archive.getEntries();
        const auto& named = *std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.name == entry.name; });

        // An entry reaching past the end of the file is never opened.
        if (! named.isWithinFile)
        {
            ASSERT_EQ (input, nullptr);
            continue;
        }

        ASSERT_NE (input, nullptr);
        char buffer[700];
        int reads = 0;

        while (! input->isExhausted())
        {
            input->read (buffer, int (sizeof (buffer)));
            ASSERT_LT (++reads, entry.size / int (sizeof (buffer)) + 2) << "endless read loop";
        }

        input->seek (0, 0);
        reads = 0;

        while (! input->isExhausted())
        {
            input->readLine (buffer, sizeof (buffer));
            ASSERT_LT (++reads, entry.size + 2) << "endless line loop";
        }

        if (extract)
            archive.extractToTempFile (entry.name);
    }
}
} // namespace

TEST (CPTFileFuzz, MutatedArchivesAreRefusedOrReadSafely)
{
    const auto seed = seedArchive();
    Mutator mutator (20261217);
    const ArchiveOnDisk disk (seed);
    int opened = 0, refused = 0;

    largestAllocation = 0;
    trackingAllocations = true;

    for (int round = 0; round < 3000; ++round)
    {
        disk.write (mutator.mutate (seed));

        try
        {
            CPTFile archive (disk.getPath());
            ++opened;
            exercise (archive, round % 100 == 0);
        }
        catch (const halvane::hvl::Exception&)
        {
            ++refused;
        }

        if (::testing::Test::HasFatalFailure())
            break;
    }

    trackingAllocations = false;

    EXPECT_LT (largestAllocation.load(), size_t (1) << 20);
    // Both outcomes must really occur, or the mutations test nothing.
    EXPECT_GT (opened, 100);
    EXPECT_GT (refused, 100);
}
