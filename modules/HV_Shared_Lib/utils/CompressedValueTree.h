#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <limits>

namespace halvane
{
/** Largest decompressed size a compressed value-tree file may have. Real files (props, libraries,
    controller maps, collections) stay far below it; the cap keeps a hostile or damaged file from
    exhausting memory. */
constexpr size_t maxValueTreeFileSize = 32 * 1024 * 1024;

/** Deepest nesting a value tree read from outside may have. */
constexpr int maxValueTreeDepth = 64;

/** Bounds for reading a value tree from outside. A reader of one kind of file passes tighter bounds
    than the defaults when its files are known to be small and flat. */
struct ValueTreeReadLimits
{
    size_t maxBytes = maxValueTreeFileSize;              // decompressed size
    int maxDepth = maxValueTreeDepth;                    // the root is at depth 0
    int maxChildren = std::numeric_limits<int>::max();   // per tree
    int maxProperties = std::numeric_limits<int>::max(); // per tree
};

/** Reads a value tree written by juce::ValueTree::writeToStream from memory, validating every count
    and length against the remaining data and the nesting against maxValueTreeDepth. Returns an
    invalid tree when the data does not start with a well-formed tree (bytes after it are ignored,
    as the framework's reader does). Any thread except audio. */
juce::ValueTree readValueTreeSafely (const void* data, size_t numBytes);

/** As above, within the given limits. Any thread except audio. */
juce::ValueTree readValueTreeSafely (const void* data, size_t numBytes, const ValueTreeReadLimits& limits);

/** What reading a compressed value-tree file gave: the tree, or why there is none. */
struct ValueTreeFileReadResult
{
    juce::ValueTree tree;
    juce::String error; // fit to show the user after the file's name; empty when the tree was read

    bool wasRead() const noexcept { return tree.isValid(); }
};

/** Reads a compressed value-tree file (a zlib stream of the framework's binary value-tree format).
    Only a regular file is opened, without waiting, and neither the file nor its decompressed content
    may exceed limits.maxBytes (enforced while reading and inflating, never by asking the size).
    Any thread except audio. */
ValueTreeFileReadResult readCompressedValueTree (const juce::File& file, const ValueTreeReadLimits& limits);

/** Returns the tree stored in a compressed value-tree file, or an invalid tree when the path is
    empty, names a folder, nothing or no regular file, the file or its content is larger than
    maxValueTreeFileSize, or it holds no well-formed tree. Any thread except audio. */
juce::ValueTree loadCompressedValueTree (const juce::File& file);

/** As above, within the given limits. Any thread except audio. */
juce::ValueTree loadCompressedValueTree (const juce::File& file, const ValueTreeReadLimits& limits);

/** Writes a tree as a compressed value-tree file. The data goes to a temporary file in the same
    folder, which then replaces the old file in one rename, so a reader never sees a partial file
    and a failed write leaves the old file intact. Creates the missing parent folders. Returns a
    failure when anything could not be written. Any thread except audio. */
juce::Result saveCompressedValueTree (const juce::ValueTree& tree, const juce::File& file);

} // namespace halvane
